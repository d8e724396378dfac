// Runs the install progress dialog the way the wizard leaves it, for tests
// that start this program with a chosen Windows version. Arguments:
//   bits=32     run the 32-bit Windows variants after detection
//   load        take an existing vlmr.ini over first (as the platform page does)
//   com=N       the modem page's COM port for modem 1
// Prints "result=N" and exits with the dialog's result (1 OK, 2 Cancel).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/platform.h"
#include "install/configdefaults.h"
#include "install/installrun.h"
#include "shell/settings.h"

namespace
{

void SetFolder(char *pszField, size_t nCapacity, const char *pszBase, const char *pszSub)
{
    snprintf(pszField, nCapacity, "%s\\%s", pszBase, pszSub);
    CreateDirectoryA(pszField, nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    InstallSettingsRecord &s = InstallSettings;
    const char *pszDir = s.szThisComputersDir; // C:\velmora
    CreateDirectoryA(pszDir, nullptr);
    strcpy(s.szWorkDir, pszDir);
    strcpy(s.szSourceDir, pszDir);
    SetFolder(s.szSessionsDir, sizeof s.szSessionsDir, pszDir, "sessions");
    snprintf(s.szMainLogPath, sizeof s.szMainLogPath, "%s\\main_log.txt", s.szSessionsDir);
    SetFolder(s.szMessagesDir, sizeof s.szMessagesDir, pszDir, "messages");
    SetFolder(s.szFaxNumsDir, sizeof s.szFaxNumsDir, pszDir, "faxnums");
    SetFolder(s.szDataDir, sizeof s.szDataDir, pszDir, "data");
    s.byWinTypeAutoDetect = s.byWinType = GetWindowsPlatform();

    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "bits=32") == 0)
            s.nWinBits = 32;
        else if (strcmp(argv[i], "load") == 0)
            printf("load=%d\n", LoadConfigSettings());
        else if (strncmp(argv[i], "com=", 4) == 0)
            s.byModem1ComPort = uint8_t(atoi(argv[i] + 4));
    }
    printf("type=%u bits=%d cpu=%u\n", unsigned(s.byWinType), s.nWinBits, unsigned(s.wCpuArch));
    fflush(stdout);
    INT_PTR nResult = RunInstallDialog(nullptr);
    printf("result=%d\n", int(nResult));
    return int(nResult);
}
