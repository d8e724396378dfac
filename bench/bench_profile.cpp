// Benchmark: writes the 78 keys of the configuration defaults with the
// installer's own writer and with Windows' WritePrivateProfileStringA into a
// second file, and prints the time of each and the ratio ours/theirs.
// Run under Wine: tests/wine/winebench.sh run 64 build/win_x86_64/bin/bench_profile.exe
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/profile.h"
#include "common/strutil.h"
#include "shell/settings.h"

namespace
{

std::vector<std::string> DefaultKeys()
{
    std::vector<std::string> keys = {"WantToolTip", "Modem1ModemNameIdx", "Modem1ExtInitString",
                                     "Modem1ClassOverRide"};
    const char *apszModem[] = {
        "ComPort", "Usage",    "TimesToReDial", "WaitForDialTone", "SecondsUntilReDial", "Sound",
        "Rings",   "ToneDial", "FlowControl",   "BaudRate",        "TypeOfRingToAnswer"};
    for (int m = 1; m <= 4; m++)
        for (const char *psz : apszModem)
            keys.push_back("Modem" + std::to_string(m) + psz);
    for (const char *psz : {"WinType", "CoverPage", "CoarseOrFine", "SendAndDel", "TopMost",
                            "ScalingFactor", "PrnAspect", "Dither"})
        keys.push_back(psz);
    const char *apszDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    for (const char *psz : apszDays)
        keys.push_back(std::string("SendFaxTimeConstraints") + psz);
    for (const char *psz : apszDays)
        keys.push_back(std::string("SendFaxTimeConstraintsStartStop") + psz);
    for (const char *psz : {"DftFaxBook", "DftGroupFaxBook", "DftListOfFaxNumbers", "DftFax",
                            "DftCvr", "DftTxt", "PrintFaxPrnDrv", "NotePadPrnDrv"})
        keys.push_back(psz);
    return keys;
}

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b)
{
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(b.QuadPart - a.QuadPart) / double(f.QuadPart);
}

template <class Write>
double TimeRun(const char *pszPath, const std::vector<std::string> &keys, Write write)
{
    DeleteFileA(pszPath);
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    for (size_t i = 0; i < keys.size(); i++)
        write("Configure", keys[i].c_str(), std::to_string(i % 7).c_str(), pszPath);
    QueryPerformanceCounter(&b);
    return Seconds(a, b);
}

} // namespace

int main()
{
    const char *pszDir = "C:\\vlmbench";
    CreateDirectoryA(pszDir, nullptr);
    CreateDirectoryA("C:\\vlmbench\\sessions", nullptr);
    StrCopyN(InstallSettings.szThisComputersDir, pszDir, sizeof InstallSettings.szThisComputersDir);
    StrCopyN(InstallSettings.szSessionsDir, "C:\\vlmbench\\sessions",
             sizeof InstallSettings.szSessionsDir);
    StrCopyN(InstallSettings.szMainLogPath, "C:\\vlmbench\\sessions\\main_log.txt",
             sizeof InstallSettings.szMainLogPath);
    std::vector<std::string> keys = DefaultKeys();
    const int RUNS = 5;
    double dOurs = 0, dTheirs = 0;
    for (int r = 0; r < RUNS; r++) {
        // Each run starts from an existing empty file, as the installer does.
        CloseHandle(CreateFileA("C:\\vlmbench\\ours.ini", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                0, nullptr));
        dOurs += TimeRun("C:\\vlmbench\\ours.ini", keys,
                         [](const char *s, const char *k, const char *v, const char *p) {
                             My_WritePrivateProfileString(s, k, v, p);
                         });
        dTheirs += TimeRun("C:\\vlmbench\\theirs.ini", keys,
                           [](const char *s, const char *k, const char *v, const char *p) {
                               WritePrivateProfileStringA(s, k, v, p);
                           });
    }
    printf("keys per run: %u, runs: %d\n", unsigned(keys.size()), RUNS);
    printf("ours:   %.1f ms per run (%.2f ms per key)\n", dOurs / RUNS * 1000,
           dOurs / RUNS / keys.size() * 1000);
    printf("theirs: %.1f ms per run (%.2f ms per key)\n", dTheirs / RUNS * 1000,
           dTheirs / RUNS / keys.size() * 1000);
    printf("ratio ours/theirs: %.2f\n", dOurs / dTheirs);
    return 0;
}
