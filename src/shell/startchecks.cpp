// The checks of start-up that come before the installer changes anything.
#include "startchecks.h"

#include <initializer_list>

#include "../common/access_rights.h"
#include "../common/sessionlog.h"
#include "msgbox.h"
#include "settings.h"
#include "../common/texts.h"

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
            StrCopyN(szWhy, TextOf(TXT_IS_A_LINK_TO), sizeof szWhy);
        else
            FormatN(szWhy, sizeof szWhy, TextOf(TXT_BELONGS_TO_S_NOT), szOwner);
        s.nExitCode = EXIT_FAILED;
        // Not even the session log goes into it: it is in that folder.
        if (!s.bSilent)
            ShowMessageF(nullptr, CAPTION_INSTALL, MB_OK | MB_ICONERROR, TextOf(TXT_THE_FOLDER_S_S),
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
    FormatN(szText, sizeof szText, TextOf(TXT_S_CAN_ONLY_BE), PRODUCT_NAME,
            bUninstall ? "UnInstalled" : "installed");
    LogText(TXT_NOT_AN_ADMINISTRATOR_NOTHING, szText);
    s.nExitCode = EXIT_FAILED;
    if (!s.bSilent)
        ShowMessage(nullptr, szText, bUninstall ? CAPTION_PRODUCT : CAPTION_INSTALL,
                    MB_OK | MB_ICONERROR);
    return false;
}
