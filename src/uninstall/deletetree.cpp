// Deleting the installation folder with everything in it.
#include "uninstall.h"

#include <cstring>

#include "../common/strutil.h"

namespace
{
constexpr size_t NAME_SIZE = 264;
}

// A junction or symbolic link, the folder itself or one inside the tree, is
// removed as a link: its target, which may be anywhere, is never entered.
int DeleteTree(const char *pszPath, TreeFailure *pFailure)
{
    // The first failure is the one reported; the caller clears the record.
    auto fail = [pFailure](const char *pszWhere, DWORD dwError) {
        if (pFailure && !pFailure->szPath[0]) {
            StrCopyN(pFailure->szPath, pszWhere, sizeof pFailure->szPath);
            pFailure->dwError = dwError;
        }
        return 0;
    };
    DWORD dwAttr = GetFileAttributesA(pszPath);
    if (dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_REPARSE_POINT) &&
        strchr(pszPath, '\\'))
        return RemoveDirectoryA(pszPath) ? 1 : fail(pszPath, GetLastError());
    char szPattern[NAME_SIZE];
    if (FormatN(szPattern, sizeof szPattern, "%s\\*.*", pszPath) < 0)
        return fail(pszPath, ERROR_FILENAME_EXCED_RANGE);
    WIN32_FIND_DATAA fd;
    HANDLE hFind = FindFirstFileA(szPattern, &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return fail(pszPath, GetLastError());
    if (!strchr(pszPath, '\\')) {
        FindClose(hFind);
        return 1;
    }
    bool bOk = true;
    do {
        char szName[NAME_SIZE];
        // A name that does not fit is never shortened into another one.
        if (FormatN(szName, sizeof szName, "%s\\%s", pszPath, fd.cFileName) < 0) {
            bOk = fail(szName, ERROR_FILENAME_EXCED_RANGE);
        } else if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            bOk = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryA(szName)
                                                                   : DeleteFileA(szName);
            if (!bOk)
                fail(szName, GetLastError());
        } else if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            bOk = DeleteFileA(szName) || fail(szName, GetLastError());
        } else if (fd.cFileName[0] != '.') {
            bOk = DeleteTree(szName, pFailure) == 1;
        }
    } while (bOk && FindNextFileA(hFind, &fd));
    FindClose(hFind);
    if (!bOk)
        return 0;
    return RemoveDirectoryA(pszPath) ? 1 : fail(pszPath, GetLastError());
}
