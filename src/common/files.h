// Paths, existence tests and the replacement of a file by a new copy: the one
// place every writer of the installer takes them from.
#pragma once

#include <windows.h>

#include <cstddef>

// Folder, backslash and name into pszPath.
void JoinPath(char *pszPath, size_t nCapacity, const char *pszFolder, const char *pszName);
// The system folder without a trailing backslash.
void GetSystemFolder(char *pszPath, size_t nCapacity);

// Whether anything, a folder, or a plain file stands at the path.
bool PathExists(const char *pszPath);
bool FolderExists(const char *pszPath);
bool FileExists(const char *pszPath);

// The temporary files of the writers: the same folder and name with the
// extension replaced (or, without one, added). Each writer has its own, so
// that two writers of one file never share a temporary file.
#define TEMP_CONFIG ".TMP"  // configuration writer; also the session log
#define TEMP_INF ".$$$"     // printer INF editor
#define TEMP_PAYLOAD ".NEW" // payload files
#define TEMP_BACKUP ".OLD"  // the file being replaced, on Windows 9x
void TempPathFor(const char *pszPath, const char *pszExtension, char *pszTemp, size_t nCapacity);

// Puts the complete new copy pszNew in place of pszPath by renaming, so that
// at every moment the name holds either the old or the new file: in one step
// where Windows can, else (Windows 9x) by ReplaceByBackup. A read-only file
// is not replaced (ERROR_ACCESS_DENIED), as Windows NT refuses it too.
// Returns ERROR_SUCCESS, or the error of the call that failed; pszNew then
// stays and pszPath is the old file.
DWORD ReplaceFileWith(const char *pszNew, const char *pszPath);
// The Windows 9x way: the old file is moved aside, the new one takes its
// name, and the old one comes back when that fails.
DWORD ReplaceByBackup(const char *pszNew, const char *pszPath);
