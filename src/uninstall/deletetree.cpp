// Deleting the installation folder with everything in it, never through a
// link.
//
// Where Windows has links (reparse points: 2000 and later) the walk goes by
// handles: each folder is listed through the handle it was opened with, each
// entry is opened relative to that handle without following a link, checked
// to be the entry listed, and deleted through what was opened. The folders
// being walked stay open without sharing their deletion, so none of them can
// be renamed or swapped for a junction while the walk is inside. A link met
// anywhere is removed as a link, or left when Windows opens what it leads to
// instead (Wine does); its target is never entered. Older Windows have no
// links: there entries go by name.
#include "uninstall.h"

#include <cstring>

#include "../common/strutil.h"
#include "../common/sysdll.h"

namespace
{

constexpr size_t NAME_SIZE = 264;
constexpr size_t FINAL_SIZE = 2 * MAX_PATH;

// The native calls of every NT, declared here as the headers of the oldest
// target lack them; the final path of a handle (Vista and later) shows
// where an open really led.
struct IoStatus {
    union {
        LONG nStatus;
        void *pPointer;
    };
    ULONG_PTR nInformation;
};
struct CountedName {
    USHORT nLength, nMaximum;
    const WCHAR *pwsz;
};
struct ObjectAttributes {
    ULONG nLength;
    HANDLE hRoot;
    const CountedName *pName;
    ULONG nAttributes;
    void *pSecurity, *pQuality;
};
// FILE_DIRECTORY_INFORMATION, one entry of a listing.
struct DirectoryEntry {
    ULONG nNext, nIndex;
    LARGE_INTEGER aTimes[4], nEnd, nAllocation;
    ULONG dwAttributes, nNameBytes;
    WCHAR wszName[1];
};
typedef LONG(WINAPI *CreateFileFn)(HANDLE *, ACCESS_MASK, const ObjectAttributes *, IoStatus *,
                                   LARGE_INTEGER *, ULONG, ULONG, ULONG, ULONG, void *, ULONG);
typedef LONG(WINAPI *QueryDirectoryFn)(HANDLE, HANDLE, void *, void *, IoStatus *, void *, ULONG,
                                       ULONG, BOOLEAN, const CountedName *, BOOLEAN);
typedef LONG(WINAPI *SetInformationFileFn)(HANDLE, IoStatus *, void *, ULONG, ULONG);
typedef ULONG(WINAPI *StatusToErrorFn)(LONG);
typedef DWORD(WINAPI *FinalPathFn)(HANDLE, LPWSTR, DWORD, DWORD);
constexpr ULONG DIRECTORY_INFORMATION = 1, DISPOSITION_INFORMATION = 13;
constexpr ULONG OBJECT_CASE_INSENSITIVE = 0x40, OPEN_EXISTING_ONLY = 1;
constexpr ULONG OPTIONS = 0x20 | 0x4000 | 0x200000; // synchronous, for backup, the link itself
constexpr ACCESS_MASK ENTRY_ACCESS =
    DELETE | FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY | SYNCHRONIZE;
constexpr LONG NO_MORE_FILES = LONG(0x80000006);

struct TreeWalk {
    const char *pszKeep;
    TreeFailure *pFailure;
    const TreeWalkHook *pHook;
    bool bHandles; // reparse points exist: entries go through handles
    CreateFileFn pfnCreate;
    QueryDirectoryFn pfnQuery;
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

void BeforeEntry(const TreeWalk &walk, const char *pszName)
{
    if (walk.pHook && walk.pHook->pfnBeforeEntry)
        walk.pHook->pfnBeforeEntry(pszName, walk.pHook->pContext);
}

// ---- Windows 9x and NT 4: by name ----

int DeleteByName(const TreeWalk &walk, const char *pszName, DWORD dwListed, bool *pbKept);

int WalkByName(const TreeWalk &walk, const char *pszPath, bool *pbKept)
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
        // A name that does not fit is never shortened into another one.
        if (FormatN(szName, sizeof szName, "%s\\%s", pszPath, fd.cFileName) < 0)
            bOk = Fail(walk.pFailure, szName, ERROR_FILENAME_EXCED_RANGE);
        else if (walk.pszKeep && StrEqualNoCase(szName, walk.pszKeep))
            *pbKept = true;
        else if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || fd.cFileName[0] != '.')
            bOk = DeleteByName(walk, szName, fd.dwFileAttributes, pbKept) == 1;
        // "." and "..", and folders whose name begins with a dot, stay.
    } while (bOk && FindNextFileA(hFind, &fd));
    FindClose(hFind);
    return bOk ? 1 : 0;
}

int DeleteByName(const TreeWalk &walk, const char *pszName, DWORD dwListed, bool *pbKept)
{
    BeforeEntry(walk, pszName);
    BOOL bDeleted;
    bool bKeptBelow = false;
    if (dwListed & FILE_ATTRIBUTE_REPARSE_POINT)
        bDeleted = (dwListed & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryA(pszName)
                                                         : DeleteFileA(pszName);
    else if (!(dwListed & FILE_ATTRIBUTE_DIRECTORY))
        bDeleted = DeleteFileA(pszName);
    else if (WalkByName(walk, pszName, &bKeptBelow) != 1)
        return 0;
    else
        bDeleted = bKeptBelow || RemoveDirectoryA(pszName);
    *pbKept = *pbKept || bKeptBelow;
    return bDeleted ? 1 : Fail(walk.pFailure, pszName, GetLastError());
}

// ---- Windows 2000 and later: by handles ----

// Deletes what the handle holds when it is closed; an error number.
DWORD DeleteThrough(const TreeWalk &walk, HANDLE hEntry)
{
    BOOLEAN bDelete = TRUE;
    IoStatus io = {};
    LONG nStatus =
        walk.pfnSetInformation(hEntry, &io, &bDelete, sizeof bDelete, DISPOSITION_INFORMATION);
    return nStatus >= 0 ? ERROR_SUCCESS : walk.pfnStatusToError(nStatus);
}

// Where the open led, empty when Windows does not tell.
void FinalPath(const TreeWalk &walk, HANDLE h, WCHAR *pwszPath)
{
    DWORD dwLength = walk.pfnFinalPath ? walk.pfnFinalPath(h, pwszPath, FINAL_SIZE, 0) : 0;
    if (!dwLength || dwLength >= FINAL_SIZE)
        pwszPath[0] = 0;
}

bool SameText(const WCHAR *pwszA, const WCHAR *pwszB, size_t nLength)
{
    for (size_t i = 0; i < nLength; i++)
        if (pwszA[i] != pwszB[i])
            return false;
    return true;
}

// Whether an open led elsewhere than to the entry pwszLeaf of the folder
// whose open led to pwszFolderFinal ("": not known, as for the tree's own
// folder): a link that Windows followed after all, or one swapped in since
// the listing, whose listing said it was a link.
bool LeadsElsewhere(const WCHAR *pwszFinal, const WCHAR *pwszFolderFinal, const WCHAR *pwszLeaf,
                    DWORD dwListed)
{
    if (dwListed & FILE_ATTRIBUTE_REPARSE_POINT)
        return true;
    size_t nFolder = 0, nLeaf = 0, nFinal = 0;
    while (pwszFolderFinal[nFolder])
        nFolder++;
    while (pwszLeaf[nLeaf])
        nLeaf++;
    while (pwszFinal[nFinal])
        nFinal++;
    if (!nFolder || !nFinal)
        return false;
    return nFinal != nFolder + 1 + nLeaf || !SameText(pwszFinal, pwszFolderFinal, nFolder) ||
           pwszFinal[nFolder] != L'\\' || !SameText(pwszFinal + nFolder + 1, pwszLeaf, nLeaf);
}

int DeleteOpened(const TreeWalk &walk, HANDLE hEntry, const char *pszName, const WCHAR *pwszLeaf,
                 DWORD dwListed, const WCHAR *pwszFolderFinal, bool *pbKept);

// Everything in the open folder hFolder (named pszFolder); the folder
// itself is the caller's.
int WalkOpened(const TreeWalk &walk, HANDLE hFolder, const char *pszFolder, const WCHAR *pwszFinal,
               bool *pbKept)
{
    alignas(8) BYTE abList[4096];
    for (BOOLEAN bRestart = TRUE;; bRestart = FALSE) {
        IoStatus io = {};
        LONG nStatus = walk.pfnQuery(hFolder, nullptr, nullptr, nullptr, &io, abList, sizeof abList,
                                     DIRECTORY_INFORMATION, FALSE, nullptr, bRestart);
        if (nStatus == NO_MORE_FILES)
            return 1;
        if (nStatus < 0)
            return Fail(walk.pFailure, pszFolder, walk.pfnStatusToError(nStatus));
        for (ULONG nOffset = 0;;) {
            const DirectoryEntry *pEntry =
                reinterpret_cast<const DirectoryEntry *>(abList + nOffset);
            WCHAR wszLeaf[MAX_PATH];
            ULONG nChars = pEntry->nNameBytes / sizeof(WCHAR);
            char szLeaf[MAX_PATH], szName[NAME_SIZE];
            bool bDots = nChars && pEntry->wszName[0] == L'.';
            bool bFolder = (pEntry->dwAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                           !(pEntry->dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
            int nLeaf = nChars < MAX_PATH
                            ? WideCharToMultiByte(CP_ACP, 0, pEntry->wszName, int(nChars), szLeaf,
                                                  sizeof szLeaf - 1, nullptr, nullptr)
                            : 0;
            szLeaf[nLeaf] = '\0';
            // A name that does not fit is never shortened into another one.
            if (!nLeaf || FormatN(szName, sizeof szName, "%s\\%s", pszFolder, szLeaf) < 0)
                return Fail(walk.pFailure, pszFolder, ERROR_FILENAME_EXCED_RANGE);
            memcpy(wszLeaf, pEntry->wszName, nChars * sizeof(WCHAR));
            wszLeaf[nChars] = 0;
            if (walk.pszKeep && StrEqualNoCase(szName, walk.pszKeep)) {
                *pbKept = true;
            } else if (!(bFolder && bDots)) { // "." and "..", and dot folders, stay
                BeforeEntry(walk, szName);
                CountedName name = {USHORT(nChars * sizeof(WCHAR)), USHORT(nChars * sizeof(WCHAR)),
                                    wszLeaf};
                ObjectAttributes oa = {sizeof oa, hFolder, &name, OBJECT_CASE_INSENSITIVE,
                                       nullptr,   nullptr};
                HANDLE hEntry = nullptr;
                nStatus = walk.pfnCreate(&hEntry, ENTRY_ACCESS, &oa, &io, nullptr, 0,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING_ONLY,
                                         OPTIONS, nullptr, 0);
                if (nStatus < 0)
                    return Fail(walk.pFailure, szName, walk.pfnStatusToError(nStatus));
                bool bKeptBelow = false;
                int nResult = DeleteOpened(walk, hEntry, szName, wszLeaf, pEntry->dwAttributes,
                                           pwszFinal, &bKeptBelow);
                CloseHandle(hEntry);
                *pbKept = *pbKept || bKeptBelow;
                if (nResult != 1)
                    return 0;
            }
            if (!pEntry->nNext)
                break;
            nOffset += pEntry->nNext;
        }
    }
}

int DeleteOpened(const TreeWalk &walk, HANDLE hEntry, const char *pszName, const WCHAR *pwszLeaf,
                 DWORD dwListed, const WCHAR *pwszFolderFinal, bool *pbKept)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(hEntry, &info))
        return Fail(walk.pFailure, pszName, GetLastError());
    WCHAR wszFinal[FINAL_SIZE];
    FinalPath(walk, hEntry, wszFinal);
    DWORD dwError;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        dwError = DeleteThrough(walk, hEntry); // the link itself
    } else if (LeadsElsewhere(wszFinal, pwszFolderFinal, pwszLeaf, dwListed)) {
        dwError = ERROR_CANT_ACCESS_FILE; // left as it is
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (WalkOpened(walk, hEntry, pszName, wszFinal, pbKept) != 1)
            return 0;
        if (*pbKept)
            return 1;
        dwError = DeleteThrough(walk, hEntry);
    } else {
        dwError = DeleteThrough(walk, hEntry);
    }
    return dwError == ERROR_SUCCESS ? 1 : Fail(walk.pFailure, pszName, dwError);
}

int DeleteTreeWalk(const char *pszPath, const char *pszKeep, TreeFailure *pFailure,
                   const TreeWalkHook *pHook)
{
    TreeWalk walk = {pszKeep, pFailure, pHook, false, nullptr, nullptr, nullptr, nullptr, nullptr};
    walk.pfnCreate = LoadedFunction<CreateFileFn>("ntdll.dll", "NtCreateFile");
    walk.pfnQuery = LoadedFunction<QueryDirectoryFn>("ntdll.dll", "NtQueryDirectoryFile");
    walk.pfnSetInformation =
        LoadedFunction<SetInformationFileFn>("ntdll.dll", "NtSetInformationFile");
    walk.pfnStatusToError = LoadedFunction<StatusToErrorFn>("ntdll.dll", "RtlNtStatusToDosError");
    walk.pfnFinalPath = LoadedFunction<FinalPathFn>("kernel32.dll", "GetFinalPathNameByHandleW");
    DWORD dwVersion = GetVersion();
    walk.bHandles = !(dwVersion & 0x80000000) && LOBYTE(LOWORD(dwVersion)) >= 5 && walk.pfnCreate &&
                    walk.pfnQuery && walk.pfnSetInformation && walk.pfnStatusToError;

    DWORD dwAttr = GetFileAttributesA(pszPath);
    if (!strchr(pszPath, '\\'))
        return dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_DIRECTORY)
                   ? 1
                   : Fail(pFailure, pszPath, ERROR_PATH_NOT_FOUND);
    if (dwAttr == INVALID_FILE_ATTRIBUTES)
        return Fail(pFailure, pszPath, GetLastError());
    if (!(dwAttr & FILE_ATTRIBUTE_DIRECTORY))
        return Fail(pFailure, pszPath, ERROR_DIRECTORY);
    bool bKept = false;
    if (!walk.bHandles)
        return DeleteByName(walk, pszPath, dwAttr, &bKept);
    // The folder itself is opened and goes like every entry in it.
    BeforeEntry(walk, pszPath);
    HANDLE hTree = CreateFileA(pszPath, ENTRY_ACCESS, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (hTree == INVALID_HANDLE_VALUE)
        return Fail(pFailure, pszPath, GetLastError());
    int nResult = DeleteOpened(walk, hTree, pszPath, L"", dwAttr, L"", &bKept);
    CloseHandle(hTree);
    return nResult;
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
