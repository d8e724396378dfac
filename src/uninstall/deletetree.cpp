// Deleting the installation folder with everything in it, never through a
// link.
//
// Where Windows has links (reparse points: 2000 and later), each entry is
// opened without following one, checked to be the entry the listing named,
// and deleted through what was opened; the folders being walked stay open
// without sharing their deletion, so none of them can be swapped for a
// junction while the walk is inside. A link met anywhere is removed as a
// link, or left when Windows opens what it leads to instead; its target is
// never entered. Older Windows have no links: there entries go by name.
#include "uninstall.h"

#include <cstring>

#include "../common/strutil.h"
#include "../common/sysdll.h"

namespace
{

constexpr size_t NAME_SIZE = 264;

// ntdll's deletion through a handle (every NT); the final path of a handle
// (Vista and later), which shows where an open really led.
struct IoStatus {
    union {
        LONG nStatus;
        void *pPointer;
    };
    ULONG_PTR nInformation;
};
typedef LONG(WINAPI *SetInformationFileFn)(HANDLE, IoStatus *, void *, ULONG, ULONG);
typedef ULONG(WINAPI *StatusToErrorFn)(LONG);
typedef DWORD(WINAPI *FinalPathFn)(HANDLE, LPSTR, DWORD, DWORD);
constexpr ULONG FILE_DISPOSITION_INFO_CLASS = 13;

struct TreeWalk {
    const char *pszKeep;
    TreeFailure *pFailure;
    const TreeWalkHook *pHook;
    bool bHandles; // reparse points exist: entries go through handles
    SetInformationFileFn pfnSetInformation;
    StatusToErrorFn pfnStatusToError;
    FinalPathFn pfnFinalPath;
};

// The first failure is the one reported; the caller clears the record.
int Fail(TreeFailure *pFailure, const char *pszWhere, DWORD dwError)
{
    if (pFailure && !pFailure->szPath[0]) {
        StrCopyN(pFailure->szPath, pszWhere, sizeof pFailure->szPath);
        pFailure->dwError = dwError;
    }
    return 0;
}

// The entry itself, a link never followed; kept from being renamed or
// deleted by others while it is open.
HANDLE OpenEntry(const char *pszPath)
{
    return CreateFileA(pszPath, DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Deletes what the handle holds, when it is closed; an error number.
DWORD DeleteOpened(const TreeWalk &walk, HANDLE hEntry)
{
    BOOLEAN bDelete = TRUE;
    IoStatus io = {};
    LONG nStatus =
        walk.pfnSetInformation(hEntry, &io, &bDelete, sizeof bDelete, FILE_DISPOSITION_INFO_CLASS);
    return nStatus >= 0 ? ERROR_SUCCESS : walk.pfnStatusToError(nStatus);
}

// Where the open led, "" when Windows does not tell.
void FinalPath(const TreeWalk &walk, HANDLE h, char *pszPath, size_t nCapacity)
{
    DWORD dwLength = walk.pfnFinalPath ? walk.pfnFinalPath(h, pszPath, DWORD(nCapacity), 0) : 0;
    if (!dwLength || dwLength >= nCapacity)
        pszPath[0] = '\0';
}

int WalkFolder(const TreeWalk &walk, const char *pszPath, const char *pszFinal, bool *pbKept);

// Whether the open of an entry listed with dwListed attributes led
// somewhere else than to the entry in the folder whose open led to
// pszFolderFinal: a link that Windows followed after all (Wine does), or one
// swapped in since the listing.
bool LeadsElsewhere(const TreeWalk &walk, HANDLE hEntry, const char *pszName, DWORD dwListed,
                    const char *pszFolderFinal, char *pszFinal, size_t nCapacity)
{
    FinalPath(walk, hEntry, pszFinal, nCapacity);
    if (dwListed & FILE_ATTRIBUTE_REPARSE_POINT)
        return true;
    const char *pszLeaf = strrchr(pszName, '\\');
    size_t nFolder = strlen(pszFolderFinal);
    return nFolder && pszFinal[0] &&
           !(StrStartsNoCase(pszFinal, pszFolderFinal) && pszFinal[nFolder] == '\\' &&
             StrEqualNoCase(pszFinal + nFolder + 1, pszLeaf ? pszLeaf + 1 : pszName));
}

int DeleteOpenedEntry(const TreeWalk &walk, HANDLE hEntry, const char *pszName, DWORD dwListed,
                      const char *pszFolderFinal, bool *pbKept)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(hEntry, &info))
        return Fail(walk.pFailure, pszName, GetLastError());
    char szFinal[NAME_SIZE + 8] = "";
    DWORD dwError;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        dwError = DeleteOpened(walk, hEntry); // the link itself
    } else if (LeadsElsewhere(walk, hEntry, pszName, dwListed, pszFolderFinal, szFinal,
                              sizeof szFinal)) {
        dwError = ERROR_CANT_ACCESS_FILE; // left as it is
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (WalkFolder(walk, pszName, szFinal, pbKept) != 1)
            return 0;
        if (*pbKept)
            return 1;
        dwError = DeleteOpened(walk, hEntry);
    } else {
        dwError = DeleteOpened(walk, hEntry);
    }
    return dwError == ERROR_SUCCESS ? 1 : Fail(walk.pFailure, pszName, dwError);
}

// One entry, listed with dwListed attributes, of the folder whose open led
// to pszFolderFinal ("" where Windows does not tell).
int DeleteEntry(const TreeWalk &walk, const char *pszName, DWORD dwListed,
                const char *pszFolderFinal, bool *pbKept)
{
    if (walk.pHook && walk.pHook->pfnBeforeEntry)
        walk.pHook->pfnBeforeEntry(pszName, walk.pHook->pContext);
    if (walk.bHandles) {
        HANDLE hEntry = OpenEntry(pszName);
        if (hEntry == INVALID_HANDLE_VALUE)
            return Fail(walk.pFailure, pszName, GetLastError());
        int nResult = DeleteOpenedEntry(walk, hEntry, pszName, dwListed, pszFolderFinal, pbKept);
        CloseHandle(hEntry);
        return nResult;
    }
    BOOL bDeleted;
    if (dwListed & FILE_ATTRIBUTE_REPARSE_POINT)
        bDeleted = (dwListed & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryA(pszName)
                                                         : DeleteFileA(pszName);
    else if (!(dwListed & FILE_ATTRIBUTE_DIRECTORY))
        bDeleted = DeleteFileA(pszName);
    else if (WalkFolder(walk, pszName, "", pbKept) != 1)
        return 0;
    else
        bDeleted = *pbKept || RemoveDirectoryA(pszName);
    return bDeleted ? 1 : Fail(walk.pFailure, pszName, GetLastError());
}

// Everything in the folder; the folder itself is the caller's.
int WalkFolder(const TreeWalk &walk, const char *pszPath, const char *pszFinal, bool *pbKept)
{
    char szPattern[NAME_SIZE];
    if (FormatN(szPattern, sizeof szPattern, "%s\\*.*", pszPath) < 0)
        return Fail(walk.pFailure, pszPath, ERROR_FILENAME_EXCED_RANGE);
    WIN32_FIND_DATAA fd;
    HANDLE hFind = FindFirstFileA(szPattern, &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return Fail(walk.pFailure, pszPath, GetLastError());
    bool bOk = true;
    do {
        char szName[NAME_SIZE];
        bool bFolder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                       !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
        // A name that does not fit is never shortened into another one.
        if (FormatN(szName, sizeof szName, "%s\\%s", pszPath, fd.cFileName) < 0) {
            bOk = Fail(walk.pFailure, szName, ERROR_FILENAME_EXCED_RANGE);
        } else if (walk.pszKeep && StrEqualNoCase(szName, walk.pszKeep)) {
            *pbKept = true;
        } else if (bFolder && fd.cFileName[0] == '.') {
            // "." and "..", and folders whose name begins with a dot, stay.
        } else {
            bool bKeptBelow = false;
            bOk = DeleteEntry(walk, szName, fd.dwFileAttributes, pszFinal, &bKeptBelow) == 1;
            *pbKept = *pbKept || bKeptBelow;
        }
    } while (bOk && FindNextFileA(hFind, &fd));
    FindClose(hFind);
    return bOk ? 1 : 0;
}

int DeleteTreeWalk(const char *pszPath, const char *pszKeep, TreeFailure *pFailure,
                   const TreeWalkHook *pHook)
{
    TreeWalk walk = {pszKeep, pFailure, pHook, false, nullptr, nullptr, nullptr};
    walk.pfnSetInformation =
        LoadedFunction<SetInformationFileFn>("ntdll.dll", "NtSetInformationFile");
    walk.pfnStatusToError = LoadedFunction<StatusToErrorFn>("ntdll.dll", "RtlNtStatusToDosError");
    walk.pfnFinalPath = LoadedFunction<FinalPathFn>("kernel32.dll", "GetFinalPathNameByHandleA");
    DWORD dwVersion = GetVersion();
    walk.bHandles = !(dwVersion & 0x80000000) && LOBYTE(LOWORD(dwVersion)) >= 5 &&
                    walk.pfnSetInformation && walk.pfnStatusToError;

    DWORD dwAttr = GetFileAttributesA(pszPath);
    if (!strchr(pszPath, '\\'))
        return dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_DIRECTORY)
                   ? 1
                   : Fail(pFailure, pszPath, ERROR_PATH_NOT_FOUND);
    if (dwAttr == INVALID_FILE_ATTRIBUTES)
        return Fail(pFailure, pszPath, GetLastError());
    if (!(dwAttr & FILE_ATTRIBUTE_DIRECTORY))
        return Fail(pFailure, pszPath, ERROR_DIRECTORY);
    // The folder itself goes like every entry in it.
    bool bKept = false;
    return DeleteEntry(walk, pszPath, dwAttr, "", &bKept);
}

} // namespace

int DeleteTree(const char *pszPath, TreeFailure *pFailure, const TreeWalkHook *pHook)
{
    return DeleteTreeWalk(pszPath, nullptr, pFailure, pHook);
}

int DeleteTreeExcept(const char *pszPath, const char *pszKeep, TreeFailure *pFailure)
{
    return DeleteTreeWalk(pszPath, pszKeep, pFailure, nullptr);
}
