// Creating every missing folder of an absolute path.
#pragma once

#include <windows.h>

#include "files.h"

// With bReport, each failure is shown in a message box owned by hOwner.
// The current drive and folder are left as they were.
bool MakePath(HWND hOwner, const char *pszPath, bool bReport);
