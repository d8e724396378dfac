// Creating every missing folder of an absolute path.
#include "makepath.h"

#include "../shell/msgbox.h"
#include "access_rights.h"
#include "strutil.h"
#include "texts.h"

#include <cstring>

namespace
{

// Folders are only made within this length, leaving room below the last one
// for the file names the installer puts there.
constexpr size_t WALK_LIMIT = 235;

void Report(HWND hOwner, bool bReport, const char *pszFormat, const char *pszPath)
{
    if (bReport)
        ShowMessageF(hOwner, CAPTION_PRODUCT, MB_OK | MB_ICONERROR, pszFormat, pszPath);
}

} // namespace

bool MakePath(HWND hOwner, const char *pszPath, bool bReport)
{
    char szPath[MAX_PATH];
    StrCopyN(szPath, pszPath, sizeof szPath);
    szPath[0] = AsciiUpper(szPath[0]);
    if (szPath[0] < 'A' || szPath[0] > 'Z') {
        Report(hOwner, bReport, TextOf(TXT_THE_PATH_YOU_SPECIFIED), szPath);
        return false;
    }
    char szSaved[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof szSaved, szSaved);
    TrimEndBackslash(szPath);

    bool bOk = true;
    size_t nLen = strlen(szPath);
    for (size_t i = 1; i <= nLen && i <= WALK_LIMIT; i++) {
        if (szPath[i] != '\\' && szPath[i] != '\0')
            continue;
        if (szPath[i - 1] == ':')
            continue;
        char c = szPath[i];
        szPath[i] = '\0';
        // The installer's own folders get their rights (and a new one is
        // recorded while an installation runs); one of them that is a link
        // to another place is never used.
        bool bRights = MakeFolderWithRights(szPath);
        // Existence is judged by entering the folder: a file of that name fails.
        bOk = bRights && SetCurrentDirectoryA(szPath) != FALSE;
        if (!bOk)
            Report(hOwner, bReport, TextOf(TXT_COULD_NOT), szPath);
        szPath[i] = c;
        if (!bOk)
            break;
    }
    // A last folder beyond the walk was not made: that is no success.
    if (bOk && nLen > WALK_LIMIT) {
        Report(hOwner, bReport, TextOf(TXT_COULD_NOT), szPath);
        bOk = false;
    }
    SetCurrentDirectoryA(szSaved);
    return bOk;
}
