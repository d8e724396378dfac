// Paths, existence tests and file replacement.
#include "files.h"

#include <cstring>

#include "journal.h"
#include "sessionlog.h"
#include "strutil.h"
#include "texts.h"

// Puts exactly one backslash between the parts, so a folder that already ends in one yields two;
// GetSystemFolder trims its result for that reason.
void JoinPath(char *pszPath, size_t nCapacity, const char *pszFolder, const char *pszName)
{
    FormatN(pszPath, nCapacity, "%s\\%s", pszFolder, pszName);
}

void GetSystemFolder(char *pszPath, size_t nCapacity)
{
    char szDir[MAX_PATH] = "";
    GetSystemDirectoryA(szDir, sizeof szDir);
    TrimEndBackslash(szDir);
    StrCopyN(pszPath, szDir, nCapacity);
}

// Any failure of the query counts as nothing there. Links, folders and files alike count as
// present, which is what a search for an unused name needs.
bool PathExists(const char *pszPath)
{
    return GetFileAttributesA(pszPath) != INVALID_FILE_ATTRIBUTES;
}

bool FolderExists(const char *pszPath)
{
    DWORD dwAttr = GetFileAttributesA(pszPath);
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so without the first
    // test a missing path would pass as a folder.
    return dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const char *pszPath)
{
    DWORD dwAttr = GetFileAttributesA(pszPath);
    return dwAttr != INVALID_FILE_ATTRIBUTES && !(dwAttr & FILE_ATTRIBUTE_DIRECTORY);
}

void TempPathFor(const char *pszPath, const char *pszExtension, char *pszTemp, size_t nCapacity)
{
    StrCopyN(pszTemp, pszPath, nCapacity);
    // Only a dot in the file name itself starts the extension.
    char *pszName = strrchr(pszTemp, '\\');
    // With ".TMP", C:\APP\SETUP.INI becomes C:\APP\SETUP.TMP. In C:\APP.1\README the search starts
    // at the last backslash, finds no dot and leaves the folder's dot alone, so the extension is
    // added: C:\APP.1\README.TMP.
    if (char *pszDot = strrchr(pszName ? pszName : pszTemp, '.'))
        *pszDot = '\0';
    StrCatN(pszTemp, pszExtension, nCapacity);
}

// The whole name is kept, so A.DLL and A.EXE get A.DLL.OLD and A.EXE.OLD rather than competing for
// one A.OLD. False means either that the name does not fit or that all 100 candidates are taken;
// the name is only looked up here, not reserved.
bool FreshBackupPath(const char *pszPath, char *pszBackup, size_t nCapacity)
{
    for (int n = 0; n < 100; n++) {
        int nLength = n ? FormatN(pszBackup, nCapacity, "%s.OLD%i", pszPath, n)
                        : FormatN(pszBackup, nCapacity, "%s.OLD", pszPath);
        if (nLength < 0)
            return false;
        if (!PathExists(pszBackup))
            return true;
    }
    return false;
}

bool IsLockError(DWORD dwError)
{
    return dwError == ERROR_SHARING_VIOLATION || dwError == ERROR_LOCK_VIOLATION;
}

void LogLockWait(const char *pszPath, DWORD dwWaitMs)
{
    LogText(TXT_S_IS_HELD_BY, pszPath, static_cast<unsigned long>(dwWaitMs));
}

namespace
{

typedef BOOL(WINAPI *MoveFileExFn)(LPCSTR, LPCSTR, DWORD);

// Windows 9x lacks it (it fails there with "not implemented").
MoveFileExFn MoveEx()
{
    static auto s_pfn = reinterpret_cast<MoveFileExFn>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("kernel32"), "MoveFileExA")));
    return s_pfn;
}

// One try at a rename, returning its error number. Without flags a system that lacks MoveFileEx
// falls back to MoveFileA. With flags there is no fallback, since MoveFileA cannot replace an
// existing file; the caller gets ERROR_CALL_NOT_IMPLEMENTED and picks another way.
DWORD MoveOnce(const char *pszFrom, const char *pszTo, DWORD dwFlags)
{
    if (MoveEx()) {
        // Write-through makes the call return only after the move has reached the disk.
        if (MoveEx()(pszFrom, pszTo, dwFlags | MOVEFILE_WRITE_THROUGH))
            return ERROR_SUCCESS;
        DWORD dwError = GetLastError();
        if (dwError != ERROR_CALL_NOT_IMPLEMENTED || dwFlags)
            return dwError;
    } else if (dwFlags) {
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
    return MoveFileA(pszFrom, pszTo) ? ERROR_SUCCESS : GetLastError();
}

// The Windows 9x way, for files no journal covers: the old file is moved
// aside to a backup of its own, the new one takes its name, and the old one
// comes back when that fails.
DWORD ReplaceByBackup(const char *pszNew, const char *pszPath, DWORD dwWaitMs)
{
    char szOld[MAX_PATH];
    if (!FreshBackupPath(pszPath, szOld, sizeof szOld))
        return ERROR_FILENAME_EXCED_RANGE;
    // Nothing has changed yet when this first move fails, so the error can be returned without any
    // repair.
    if (DWORD dwError = MoveFileWaiting(pszPath, szOld, dwWaitMs))
        return dwError;
    if (DWORD dwError = MoveFileWaiting(pszNew, pszPath, dwWaitMs)) {
        MoveFileA(szOld, pszPath);
        return dwError;
    }
    // DeleteFile refuses a read-only file, so the attribute goes first. The replacement has
    // succeeded by now; a backup that cannot be deleted does not turn it into a failure.
    SetFileAttributesA(szOld, FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(szOld);
    return ERROR_SUCCESS;
}

// In one step where Windows can; ERROR_CALL_NOT_IMPLEMENTED on Windows 9x.
DWORD ReplaceInOneStep(const char *pszNew, const char *pszPath, DWORD dwWaitMs)
{
    return WaitOutLocks(pszPath, dwWaitMs,
                        [&] { return MoveOnce(pszNew, pszPath, MOVEFILE_REPLACE_EXISTING); });
}

} // namespace

DWORD MoveFileWaiting(const char *pszFrom, const char *pszTo, DWORD dwWaitMs)
{
    // The move is tried with no flags, so an existing pszTo makes it fail instead of being
    // overwritten.
    return WaitOutLocks(pszFrom, dwWaitMs, [&] { return MoveOnce(pszFrom, pszTo, 0); });
}

DWORD DeleteFileWaiting(const char *pszPath, DWORD dwWaitMs)
{
    return WaitOutLocks(pszPath, dwWaitMs,
                        [&] { return DeleteFileA(pszPath) ? ERROR_SUCCESS : GetLastError(); });
}

HANDLE CreateNewFile(const char *pszPath, DWORD dwAccess, DWORD *pdwError)
{
    *pdwError = JournalClearForNewFile(pszPath);
    if (*pdwError != ERROR_SUCCESS)
        return INVALID_HANDLE_VALUE;
    // CREATE_NEW fails if something has taken the name since the journal cleared it, so an
    // existing file is not opened or truncated.
    HANDLE h = CreateFileA(pszPath, dwAccess, FILE_SHARE_READ, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    *pdwError = h == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    return h;
}

DWORD ReplaceFileWith(const char *pszNew, const char *pszPath, DWORD dwWaitMs)
{
    DWORD dwAttr = GetFileAttributesA(pszPath);
    // A missing file must be told apart first: its attribute value has the read-only bit set too
    // and would be refused as read-only.
    if (dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_READONLY))
        return ERROR_ACCESS_DENIED;
    char szBackup[MAX_PATH] = "";
    bool bMoved = false;
    if (DWORD dwError = JournalMoveAside(pszPath, szBackup, sizeof szBackup, &bMoved, dwWaitMs))
        return dwError;
    // The name is free either because the journal has just moved the old file aside or because
    // there was none; a plain rename then does. bMoved tells the two apart if that rename fails.
    if (!PathExists(pszPath)) {
        DWORD dwError = MoveFileWaiting(pszNew, pszPath, dwWaitMs);
        // The old file back at once; the journal would do it later.
        if (dwError && bMoved)
            MoveFileA(szBackup, pszPath);
        return dwError;
    }
    // A file recorded before (or none recorded at all) is replaced at once.
    DWORD dwError = ReplaceInOneStep(pszNew, pszPath, dwWaitMs);
    if (dwError != ERROR_CALL_NOT_IMPLEMENTED)
        return dwError;
    // Without a journal no earlier backup exists, so ReplaceByBackup makes one for the length of
    // the swap. With one, the old file is deleted first because the plain rename cannot overwrite.
    if (!JournalActive())
        return ReplaceByBackup(pszNew, pszPath, dwWaitMs);
    if ((dwError = DeleteFileWaiting(pszPath, dwWaitMs)) != ERROR_SUCCESS)
        return dwError;
    return MoveFileWaiting(pszNew, pszPath, dwWaitMs);
}

// Takes the same steps as ReplaceFileWith but writes no record, so a rollback does not undo this
// replacement.
DWORD ReplaceFileUnrecorded(const char *pszNew, const char *pszPath)
{
    if (!PathExists(pszPath))
        return MoveFileWaiting(pszNew, pszPath);
    DWORD dwError = ReplaceInOneStep(pszNew, pszPath, LOCK_WAIT_MS);
    return dwError == ERROR_CALL_NOT_IMPLEMENTED ? ReplaceByBackup(pszNew, pszPath, LOCK_WAIT_MS)
                                                 : dwError;
}
