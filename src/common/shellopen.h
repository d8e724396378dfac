// Opening a document or program through the shell. shell32.dll is loaded
// from the system folder when first needed, never imported: Wine's shell
// brings DLLs with it at start-up that later search the program's folder.
#pragma once

#include <windows.h>

// ShellExecute's "open": its result, above 32 when the shell opened it;
// ERROR_PROC_NOT_FOUND when this Windows has no such shell.
INT_PTR ShellOpen(HWND hOwner, const char *pszFile, const char *pszParameters,
                  const char *pszFolder, int nShow);
