// The uninstall: the "UnInstall" relaunch from a copy outside the
// installation folder, and the "UnInstall2" removal.
#pragma once

#include <windows.h>

// The quiet uninstall's second process posts its exit code (wParam) to the
// first one's main window, which ends with it; the second process removes
// the first one's program file once it has ended.
constexpr UINT WM_UNINSTALL_RESULT = WM_APP + 2;

void RelaunchUninstall(HWND hMainWnd);
void RunUninstall(HWND hMainWnd);
// 1 when the service VelmoraSrv was deleted.
int DeleteFaxService(HWND hOwner);
// 1 when the folder and everything in it were deleted.
int DeleteTree(const char *pszPath);
// The same, passing over the file pszKeep (and so leaving the folders it is
// in): 1 when everything else was deleted.
int DeleteTreeExcept(const char *pszPath, const char *pszKeep);
