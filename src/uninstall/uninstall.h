// The uninstall: the "UnInstall" relaunch from a copy outside the
// installation folder, and the "UnInstall2" removal.
#pragma once

#include <windows.h>

void RelaunchUninstall(HWND hMainWnd);
void RunUninstall(HWND hMainWnd);
// 1 when the service VelmoraSrv was deleted.
int DeleteFaxService(HWND hOwner);
// 1 when the folder and everything in it were deleted.
int DeleteTree(const char *pszPath);
