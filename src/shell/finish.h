// Completing an installation after a successful install run, and the
// uninstall of the "UnInstall" and "UnInstall2" modes.
#pragma once

#include <windows.h>

// Runs after dialog 210 ended with OK and closes the main window: 1. 0,
// with the window still open, when the last configuration keys could not be
// written: the installation is not complete, and the caller aborts it.
int FinishInstallation(HWND hMainWnd);
// Restarts Windows; 1 when Windows accepted the request.
int RebootComputer();
// The uninstall relaunch and the uninstall proper live with the uninstall.
#include "../uninstall/uninstall.h"
