// Completing an installation after a successful install run, and the
// uninstall of the "UnInstall" and "UnInstall2" modes.
#pragma once

#include <windows.h>

// Runs after dialog 210 ended with OK; closes the main window.
void FinishInstallation(HWND hMainWnd);
// The "UnInstall" relaunch, run by the main window's opening.
void RelaunchUninstall(HWND hMainWnd);
// The uninstall proper (ID_START_UNINSTALL).
void RunUninstall(HWND hMainWnd);
