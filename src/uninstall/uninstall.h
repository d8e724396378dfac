// The uninstall: the "UnInstall" relaunch from a copy outside the
// installation folder, and the "UnInstall2" removal.
#pragma once

#include <windows.h>

#include "../common/product.h"

// The quiet uninstall's second process posts its exit code (wParam) to the
// first one's main window, which ends with it; the second process removes
// the first one's program file once it has ended.
constexpr UINT WM_UNINSTALL_RESULT = WM_APP + 2;

void RelaunchUninstall(HWND hMainWnd);
void RunUninstall(HWND hMainWnd);
// 1 when the service VelmoraSrv was deleted.
int DeleteFaxService(HWND hOwner);
// Where DeleteTree stopped: the entry it could not delete and why.
struct TreeFailure {
    char szPath[264];
    DWORD dwError;
};
// Called with each entry's full name before the walk opens it (tests use it
// to change the tree at that moment, as an attacker could).
struct TreeWalkHook {
    void (*pfnBeforeEntry)(const char *pszPath, void *pContext);
    void *pContext;
};
// 1 when the folder and everything in it were deleted; else 0, with the
// first entry that could not be deleted in *pFailure when one is given
// (cleared by the caller). Nothing is deleted through a link: a junction or
// symbolic link, the folder itself or one met inside it (also one swapped in
// during the walk), is removed as a link or left, never entered.
int DeleteTree(const char *pszPath, TreeFailure *pFailure = nullptr,
               const TreeWalkHook *pHook = nullptr);
// The same, passing over the file pszKeep (and so leaving the folders it is
// in): 1 when everything else was deleted.
int DeleteTreeExcept(const char *pszPath, const char *pszKeep, TreeFailure *pFailure = nullptr);
