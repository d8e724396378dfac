// How long the install progress dialog takes for a full run with the sample
// payload, against the 32 pauses of 128 ms it must make. It installs into
// C:\velmora and registers the driver of the detected platform, so run it in
// a scratch prefix, e.g. the test bench's (64-bit build shown):
//   cd build && eval $(VLM_BENCH_ROOT=$PWD/wine ../tests/wine/winebench.sh env 64)
//   /usr/lib/wine/wine64 win_x86_64/bin/install_bench.exe [runs]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/platform.h"
#include "install/configdefaults.h"
#include "install/install_steps.h"
#include "install/installrun.h"
#include "install/payload.h"
#include "printer/driverfiles.h"
#include "shell/waits.h"
#include "shell/settings.h"

namespace
{

void SetFolder(char *pszField, size_t nCapacity, const char *pszBase, const char *pszSub)
{
    snprintf(pszField, nCapacity, "%s\\%s", pszBase, pszSub);
    CreateDirectoryA(pszField, nullptr);
}

} // namespace

double Milliseconds(const LARGE_INTEGER &liStart)
{
    LARGE_INTEGER liFreq, liEnd;
    QueryPerformanceFrequency(&liFreq);
    QueryPerformanceCounter(&liEnd);
    return double(liEnd.QuadPart - liStart.QuadPart) * 1000.0 / double(liFreq.QuadPart);
}

int main(int argc, char **argv)
{
    int nRuns = argc > 1 ? atoi(argv[1]) : 5;
    if (nRuns < 1)
        nRuns = 1;
    InstallSettingsRecord &s = InstallSettings;
    const char *pszDir = s.szThisComputersDir;
    CreateDirectoryA(pszDir, nullptr);
    snprintf(s.szWorkDir, sizeof s.szWorkDir, "%s", pszDir);
    snprintf(s.szSourceDir, sizeof s.szSourceDir, "%s", pszDir);
    SetFolder(s.szSessionsDir, sizeof s.szSessionsDir, pszDir, "sessions");
    snprintf(s.szMainLogPath, sizeof s.szMainLogPath, "%s\\main_log.txt", s.szSessionsDir);
    SetFolder(s.szMessagesDir, sizeof s.szMessagesDir, pszDir, "messages");
    SetFolder(s.szFaxNumsDir, sizeof s.szFaxNumsDir, pszDir, "faxnums");
    SetFolder(s.szDataDir, sizeof s.szDataDir, pszDir, "data");
    s.byWinTypeAutoDetect = s.byWinType = GetWindowsPlatform();

    const double dMandated = 32 * 128.0;
    std::vector<double> aMs;
    for (int i = 0; i < nRuns; i++) {
        LARGE_INTEGER liFreq, liStart, liEnd;
        QueryPerformanceFrequency(&liFreq);
        QueryPerformanceCounter(&liStart);
        INT_PTR nResult = RunInstallDialog(nullptr);
        QueryPerformanceCounter(&liEnd);
        double dMs = double(liEnd.QuadPart - liStart.QuadPart) * 1000.0 / double(liFreq.QuadPart);
        printf("run %d: result %d, %.1f ms, overhead %.1f ms (%.3f of %.0f ms)\n", i + 1,
               int(nResult), dMs, dMs - dMandated, (dMs - dMandated) / dMandated, dMandated);
        aMs.push_back(dMs);
    }
    // Where the overhead goes: the waits themselves, and the 78 defaults.
    LARGE_INTEGER liStart;
    QueryPerformanceCounter(&liStart);
    for (int i = 0; i < 32; i++)
        PumpWait(128);
    double dWaits = Milliseconds(liStart);
    QueryPerformanceCounter(&liStart);
    WriteConfigDefaults();
    double dDefaults = Milliseconds(liStart);
    printf("32 waits alone: %.1f ms (%.1f beyond); WriteConfigDefaults alone: %.1f ms\n", dWaits,
           dWaits - dMandated, dDefaults);
    // The other work of the run, each part alone.
    QueryPerformanceCounter(&liStart);
    const char *pszProblem = "";
    int nDamagedId = 0;
    CheckPayloadStream(&pszProblem, &nDamagedId);
    double dCheck = Milliseconds(liStart);
    // The writes of a run, the one decoding of the stream that serves them
    // included.
    SetPayloadWindow(nullptr);
    QueryPerformanceCounter(&liStart);
    int nFiles = 0;
    for (int nStep = 2; nStep <= INSTALL_STEPS; nStep++)
        if (const PayloadEntry *p = PayloadOfStep(nStep)) {
            char szPath[MAX_PATH];
            JoinPath(szPath, sizeof szPath, PayloadFolderPath(p->folder), p->pszFileName);
            ExtractPayload(p->nId, szPath, 0);
            nFiles++;
        }
    double dPayload = Milliseconds(liStart);
    QueryPerformanceCounter(&liStart);
    InstallPrinterDriverFiles(nullptr);
    double dDriver = Milliseconds(liStart);
    printf("payload check of the stream: %.1f ms; %d payload writes of steps 2 to 33: %.1f ms; "
           "printer driver step: %.1f ms\n",
           dCheck, nFiles, dPayload, dDriver);

    std::sort(aMs.begin(), aMs.end());
    double dMedian = aMs[aMs.size() / 2];
    printf("median %.1f ms: overhead ratio %.3f beyond the mandated %.0f ms\n", dMedian,
           (dMedian - dMandated) / dMandated, dMandated);
    return 0;
}
