// Creating every missing folder of an absolute path.
#pragma once

#include <windows.h>

// With bReport, each failure is shown in a message box owned by hOwner.
// The current drive and folder are left as they were.
bool MakePath(HWND hOwner, const char *pszPath, bool bReport);

// Whether anything, or a folder, stands at the path.
bool PathExists(const char *pszPath);
bool FolderExists(const char *pszPath);
