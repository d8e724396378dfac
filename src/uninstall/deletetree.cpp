// Deleting the installation folder with everything in it.
#include "uninstall.h"

#include <cstring>

#include "../common/strutil.h"

namespace
{

constexpr size_t NAME_SIZE = 264;

// The first failure is the one reported; the caller clears the record.
int Fail(TreeFailure *pFailure, const char *pszWhere, DWORD dwError)
{
    if (pFailure && !pFailure->szPath[0]) {
        StrCopyN(pFailure->szPath, pszWhere, sizeof pFailure->szPath);
        pFailure->dwError = dwError;
    }
    return 0;
}

// A junction or symbolic link, the folder itself or one inside the tree, is
// removed as a link: its target, which may be anywhere, is never entered.
int DeleteTreeWalk(const char *pszPath, const char *pszKeep, bool *pbKept, TreeFailure *pFailure)
{
    DWORD dwAttr = GetFileAttributesA(pszPath);
    if (dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_REPARSE_POINT) &&
        strchr(pszPath, '\\'))
        return RemoveDirectoryA(pszPath) ? 1 : Fail(pFailure, pszPath, GetLastError());
    char szPattern[NAME_SIZE];
    if (FormatN(szPattern, sizeof szPattern, "%s\\*.*", pszPath) < 0)
        return Fail(pFailure, pszPath, ERROR_FILENAME_EXCED_RANGE);
    WIN32_FIND_DATAA fd;
    HANDLE hFind = FindFirstFileA(szPattern, &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return Fail(pFailure, pszPath, GetLastError());
    if (!strchr(pszPath, '\\')) {
        FindClose(hFind);
        return 1;
    }
    bool bOk = true, bKeptHere = false;
    do {
        char szName[NAME_SIZE];
        // A name that does not fit is never shortened into another one.
        if (FormatN(szName, sizeof szName, "%s\\%s", pszPath, fd.cFileName) < 0) {
            bOk = Fail(pFailure, szName, ERROR_FILENAME_EXCED_RANGE);
        } else if (pszKeep && StrEqualNoCase(szName, pszKeep)) {
            bKeptHere = true;
        } else if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            bOk = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryA(szName)
                                                                   : DeleteFileA(szName);
            if (!bOk)
                Fail(pFailure, szName, GetLastError());
        } else if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            bOk = DeleteFileA(szName) || Fail(pFailure, szName, GetLastError());
        } else if (fd.cFileName[0] != '.') {
            bool bKeptBelow = false;
            bOk = DeleteTreeWalk(szName, pszKeep, &bKeptBelow, pFailure) == 1;
            bKeptHere = bKeptHere || bKeptBelow;
        }
    } while (bOk && FindNextFileA(hFind, &fd));
    FindClose(hFind);
    if (!bOk)
        return 0;
    if (bKeptHere) {
        *pbKept = true;
        return 1;
    }
    return RemoveDirectoryA(pszPath) ? 1 : Fail(pFailure, pszPath, GetLastError());
}

} // namespace

int DeleteTree(const char *pszPath, TreeFailure *pFailure)
{
    bool bKept = false;
    return DeleteTreeWalk(pszPath, nullptr, &bKept, pFailure);
}

int DeleteTreeExcept(const char *pszPath, const char *pszKeep, TreeFailure *pFailure)
{
    bool bKept = false;
    return DeleteTreeWalk(pszPath, pszKeep, &bKept, pFailure);
}
