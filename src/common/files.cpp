// Paths, existence tests and file replacement.
#include "files.h"

#include <cstring>

#include "strutil.h"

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

bool PathExists(const char *pszPath)
{
    return GetFileAttributesA(pszPath) != INVALID_FILE_ATTRIBUTES;
}

bool FolderExists(const char *pszPath)
{
    DWORD dwAttr = GetFileAttributesA(pszPath);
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
    if (char *pszDot = strrchr(pszName ? pszName : pszTemp, '.'))
        *pszDot = '\0';
    StrCatN(pszTemp, pszExtension, nCapacity);
}

DWORD ReplaceFileWith(const char *pszNew, const char *pszPath)
{
    DWORD dwAttr = GetFileAttributesA(pszPath);
    if (dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_READONLY))
        return ERROR_ACCESS_DENIED;
    // Windows 9x lacks the one-step call (it fails there with "not
    // implemented"), so it is looked up and its failure tells which way to go.
    typedef BOOL(WINAPI * MoveFileExFn)(LPCSTR, LPCSTR, DWORD);
    static auto s_pfnMoveEx = reinterpret_cast<MoveFileExFn>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("kernel32"), "MoveFileExA")));
    if (s_pfnMoveEx) {
        if (s_pfnMoveEx(pszNew, pszPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return ERROR_SUCCESS;
        DWORD dwError = GetLastError();
        if (dwError != ERROR_CALL_NOT_IMPLEMENTED)
            return dwError;
    }
    return ReplaceByBackup(pszNew, pszPath);
}

DWORD ReplaceByBackup(const char *pszNew, const char *pszPath)
{
    if (!PathExists(pszPath))
        return MoveFileA(pszNew, pszPath) ? ERROR_SUCCESS : GetLastError();
    char szOld[MAX_PATH];
    TempPathFor(pszPath, TEMP_BACKUP, szOld, sizeof szOld);
    SetFileAttributesA(szOld, FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(szOld);
    if (!MoveFileA(pszPath, szOld))
        return GetLastError();
    if (!MoveFileA(pszNew, pszPath)) {
        DWORD dwError = GetLastError();
        MoveFileA(szOld, pszPath);
        return dwError;
    }
    DeleteFileA(szOld);
    return ERROR_SUCCESS;
}
