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
#define TEMP_PAYLOAD ".NEW" // payload files and the installer's own copy
void TempPathFor(const char *pszPath, const char *pszExtension, char *pszTemp, size_t nCapacity);
// A name for the backup of a file, beside it, that nothing has: the file's
// whole name and ".OLD", else ".OLD1" to ".OLD99". Each file has its own.
bool FreshBackupPath(const char *pszPath, char *pszBackup, size_t nCapacity);

// A file held for a moment by another program (a virus scanner, a backup
// tool) is waited for this long before a step gives up on it.
constexpr DWORD LOCK_WAIT_MS = 3000;
// Whether an error is such a hold: a sharing or lock violation.
bool IsLockError(DWORD dwError);
// Logs, once per wait, that a step waits for a file another program holds.
void LogLockWait(const char *pszPath, DWORD dwWaitMs);
// Runs fnTry (which returns an error number) again while it fails because
// the file is held, for up to dwWaitMs; returns the last try's error.
template <typename Try> DWORD WaitOutLocks(const char *pszPath, DWORD dwWaitMs, Try fnTry)
{
    DWORD dwStart = GetTickCount();
    for (bool bLogged = false;; bLogged = true) {
        DWORD dwError = fnTry();
        if (!IsLockError(dwError) || GetTickCount() - dwStart >= dwWaitMs)
            return dwError;
        if (!bLogged)
            LogLockWait(pszPath, dwWaitMs);
        // A plain sleep: dispatching here could start another writer that
        // waits for this one.
        Sleep(100);
    }
}
// Rename and delete, repeated while the file is held.
DWORD MoveFileWaiting(const char *pszFrom, const char *pszTo, DWORD dwWaitMs = LOCK_WAIT_MS);
DWORD DeleteFileWaiting(const char *pszPath, DWORD dwWaitMs = LOCK_WAIT_MS);

// Creates a temporary file new: a leftover at the path is moved aside first
// (recorded in the journal; never followed if it is a link), and the file
// is never opened when it exists. Null handle value and *pdwError on failure.
HANDLE CreateNewFile(const char *pszPath, DWORD dwAccess, DWORD *pdwError);

// Puts the complete new copy pszNew in place of pszPath by renaming, so that
// at every moment the name holds either the old or the new file. The old
// file is moved aside to a backup of its own and recorded in the journal,
// which puts it back if the installation does not complete; a file the
// installation has recorded already is replaced in one step (or, on Windows
// 9x, which lacks that call, deleted and then replaced: its first content is
// safe in the backup). A read-only file is not replaced
// (ERROR_ACCESS_DENIED), as Windows NT refuses it too. A held file is
// waited for up to dwWaitMs. Returns ERROR_SUCCESS, or the error of the call
// that failed; pszNew then stays and pszPath is the old file.
DWORD ReplaceFileWith(const char *pszNew, const char *pszPath, DWORD dwWaitMs = LOCK_WAIT_MS);
// The same for files the journal does not concern (the session log): the
// old file goes once the new one is in place.
DWORD ReplaceFileUnrecorded(const char *pszNew, const char *pszPath);
