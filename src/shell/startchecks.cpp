// The checks of start-up that come before the installer changes anything.
#include "startchecks.h"

#include <initializer_list>

#include "../common/access_rights.h"
#include "../common/sessionlog.h"
#include "msgbox.h"
#include "settings.h"

bool RefuseForeignFolders()
{
    InstallSettingsRecord &s = InstallSettings;
    if (s.runMode != RunFirstStage && s.runMode != RunStartInstall)
        return true;
    for (const char *pszFolder : {s.szThisComputersDir, s.szFaxmailDir}) {
        char szOwner[256], szWhy[320];
        FolderTrust trust = CheckFolderTrust(pszFolder, szOwner, sizeof szOwner);
        if (trust == FolderMissing || trust == FolderTrusted)
            continue;
        if (trust == FolderIsLink)
            StrCopyN(szWhy, "is a link to another place", sizeof szWhy);
        else
            FormatN(szWhy, sizeof szWhy,
                    "belongs to %s, not to the administrators of this computer", szOwner);
        s.nExitCode = EXIT_FAILED;
        // Not even the session log goes into it: it is in that folder.
        if (!s.bSilent)
            ShowMessageF(nullptr, CAPTION_INSTALL, MB_OK | MB_ICONERROR,
                         "The folder\n%s\n%s.\n\nSomeone may have put files into it that the "
                         "installation would use with administrator rights, so %s is not "
                         "installed into it. Ask an administrator to delete the folder, then "
                         "start the installation again.\n\nNothing has been changed.",
                         pszFolder, szWhy, PRODUCT_NAME);
        return false;
    }
    return true;
}

bool RefuseWithoutAdministrator(bool bAdministrator)
{
    InstallSettingsRecord &s = InstallSettings;
    if (bAdministrator || s.runMode == RunModemTester)
        return true;
    bool bUninstall = s.runMode == RunUnInstall || s.runMode == RunUnInstall2;
    char szText[1024];
    FormatN(szText, sizeof szText,
            "%s can only be %s by an administrator of this computer.\n\nYou are not logged on "
            "as an administrator, or the program was started without administrator rights (on "
            "Windows Vista and later: right-click it and choose [Run as administrator]).\n\n"
            "Nothing has been changed.",
            PRODUCT_NAME, bUninstall ? "UnInstalled" : "installed");
    WriteSessionLog(1, 1, "Not an administrator: nothing is changed.\r\n%s", szText);
    s.nExitCode = EXIT_FAILED;
    if (!s.bSilent)
        ShowMessage(nullptr, szText, bUninstall ? CAPTION_PRODUCT : CAPTION_INSTALL,
                    MB_OK | MB_ICONERROR);
    return false;
}
