// Completing an installation after a successful install run, and the
// uninstall of the "UnInstall" and "UnInstall2" modes.
#pragma once

#include <windows.h>

// Runs after dialog 210 ended with OK; closes the main window. A step it
// cannot go on from undoes the installation and says so.
void FinishInstallation(HWND hMainWnd);
// Restarts Windows; 1 when Windows accepted the request.
int RebootComputer();
// The uninstall relaunch and the uninstall proper live with the uninstall.
#include "../uninstall/uninstall.h"
