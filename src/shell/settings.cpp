// The installer's one record of state and the texts shared by several windows.
#include "settings.h"

#include "../common/platform_table.h"

// Filled in when the program starts rather than stored in it: the record is
// mostly empty buffers, 7 KB of zeros in the file otherwise. Only its members
// with a value of their own are written then.
InstallSettingsRecord::InstallSettingsRecord() = default;

InstallSettingsRecord InstallSettings;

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
