// Prints what platform detection finds, for tests that start this program
// with a chosen Windows version.
#include <cstdio>

#include "common/platform.h"
#include "shell/settings.h"

int main()
{
    InstallSettingsRecord &s = InstallSettings;
    s.szSessionsDir[0] = '\0'; // no session log for the probe
    s.szMainLogPath[0] = '\0';
    unsigned nType = GetWindowsPlatform();
    printf("type=%u\nbits=%d\ncpu=%u\ncpuname=%s\ntext=%s\ncaption=%s\n", nType, s.nWinBits,
           unsigned(s.wCpuArch), s.szCpuName, s.szPlatformText, s.szWinTypeCaption);
    return 0;
}
