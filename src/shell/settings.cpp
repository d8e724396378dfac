// The installer's one record of state and the texts shared by several windows.
#include "settings.h"

#include "../common/platform_table.h"

// Filled in when the program starts rather than stored in it: the record is
// mostly empty buffers, 7 KB of zeros in the file otherwise.
InstallSettingsRecord::InstallSettingsRecord() = default;

InstallSettingsRecord InstallSettings;

const char PermissionsHelpText[] =
    "Permissions Problems\n\nIf you experience permissions problems it is most likely that you "
    "have a "
    "[Standard User] account. Changing your account to an [Administrator] account will fix this "
    "problem.\n\nYou can not change your [Standard User] account to an [Administrator] account "
    "while "
    "logged into your own account because, (you guessed it), you do not have permission.\n\nTo "
    "change "
    "your [Standard User] account to an [Administrator] account:\nLog off your account, log on to "
    "an "
    "[administrator account], change your account to an [Administrator] account, and reboot the "
    "computer.\n\nIf you are running Windows Vista:\no Click the [Start] button\no Locate and "
    "select "
    "[Switch User]\no Log on to an [administrator account]\no Click the [Start] button\no Select "
    "[Settings]\no Select [Control Panel]\no Select [User Accounts]\no Select [Manage another "
    "account]\no Find and select [your user account]\no Select [Change the account type]\no Change "
    "your account to [Administrator]\no Select [Change Account Type]\no Reboot the computer";

void ApplyWindowsDrive(char *const apszPaths[], int nPaths)
{
    char szWinDir[MAX_PATH] = "";
    GetWindowsDirectoryA(szWinDir, sizeof szWinDir);
    char cDrive = WindowsDriveOf(szWinDir);
    if (!cDrive)
        return;
    for (int i = 0; i < nPaths; i++)
        apszPaths[i][0] = cDrive;
}
