// Deleting the installation folder with everything in it.
#include "uninstall.h"

#include <cstring>

#include "../common/strutil.h"

namespace
{

constexpr size_t NAME_SIZE = 264;

// A junction or symbolic link inside the tree is removed as a link: its
// target, which may be anywhere, is never entered.
int DeleteTreeWalk(const char *pszPath, const char *pszKeep, bool *pbKept)
{
    char szPattern[NAME_SIZE];
    if (FormatN(szPattern, sizeof szPattern, "%s\\*.*", pszPath) < 0)
        return 0;
    WIN32_FIND_DATAA fd;
    HANDLE hFind = FindFirstFileA(szPattern, &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return 0;
    if (!strchr(pszPath, '\\')) {
        FindClose(hFind);
        return 1;
    }
    bool bOk = true, bKeptHere = false;
    do {
        char szName[NAME_SIZE];
        // A name that does not fit is never shortened into another one.
        if (FormatN(szName, sizeof szName, "%s\\%s", pszPath, fd.cFileName) < 0) {
            bOk = false;
        } else if (pszKeep && StrEqualNoCase(szName, pszKeep)) {
            bKeptHere = true;
        } else if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            bOk = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryA(szName)
                                                                   : DeleteFileA(szName);
        } else if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            bOk = DeleteFileA(szName) != FALSE;
        } else if (fd.cFileName[0] != '.') {
            bool bKeptBelow = false;
            bOk = DeleteTreeWalk(szName, pszKeep, &bKeptBelow) == 1;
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
    return RemoveDirectoryA(pszPath) ? 1 : 0;
}

} // namespace

int DeleteTree(const char *pszPath)
{
    bool bKept = false;
    return DeleteTreeWalk(pszPath, nullptr, &bKept);
}

int DeleteTreeExcept(const char *pszPath, const char *pszKeep)
{
    bool bKept = false;
    return DeleteTreeWalk(pszPath, pszKeep, &bKept);
}
