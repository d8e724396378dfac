// The launch to the first page: from starting "vlminst.exe StartInstall" to
// page 204 on the screen, beyond the mandated 1128 + 1500 ms, against a
// minimal one-window program (minwindow.exe) timed the same way. Goal: at
// most 150 ms beyond the minimal program. Run in a scratch prefix:
//   VLM_BENCH_ROOT=$PWD/wine ../tests/wine/winebench.sh run 64 win_x86_64/bin/launch_bench.exe
//   [runs]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench.h"
#include "windriver.h"

#include "../resources/pages.h"

namespace
{

const double MANDATED_MS = 1128 + 1500;

double Now()
{
    LARGE_INTEGER li, liFreq;
    QueryPerformanceCounter(&li);
    QueryPerformanceFrequency(&liFreq);
    return double(li.QuadPart) * 1000.0 / double(liFreq.QuadPart);
}

struct Found {
    DWORD dwPid;
    const char *pszTitle;
    HWND hWnd;
};

BOOL CALLBACK FindVisible(HWND hWnd, LPARAM lParam)
{
    Found *pFound = reinterpret_cast<Found *>(lParam);
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    char sz[128] = "";
    if (dwPid == pFound->dwPid && IsWindowVisible(hWnd) && GetWindowTextA(hWnd, sz, sizeof sz) &&
        strcmp(sz, pFound->pszTitle) == 0) {
        pFound->hWnd = hWnd;
        return FALSE;
    }
    return TRUE;
}

// Milliseconds from the start of the process to its window on the screen;
// page 204 is told from the other pages by its Exit button.
double TimeToWindow(const std::string &exe, const std::string &args, const char *pszTitle,
                    int nItemId)
{
    double dStart = Now();
    Process p = StartProcess(exe, args, "C:\\");
    for (;;) {
        Found found = {p.Pid(), pszTitle, nullptr};
        EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&found));
        if (found.hWnd && (!nItemId || GetDlgItem(found.hWnd, nItemId)))
            return Now() - dStart;
        if (!p.Running())
            return -1;
        Sleep(1);
    }
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    int nRuns = argc > 1 ? atoi(argv[1]) : 5;
    if (nRuns < 1)
        nRuns = 1;
    std::vector<double> aInstaller, aMinimal;
    for (int i = 0; i < nRuns; i++) {
        double dMinimal = TimeToWindow(BinDir() + "\\minwindow.exe", "", "Minimal window", 0);
        double dPage = TimeToWindow(InstallerPath(), "StartInstall",
                                    "Velmora Installation 14.10.01", I01_EXIT);
        if (dPage < 0 || dMinimal < 0) {
            printf("run %d: a program ended before its window showed\n", i + 1);
            return 2;
        }
        printf("run %d: page 204 after %.0f ms (%.0f beyond the pauses); minimal window %.0f ms\n",
               i + 1, dPage, dPage - MANDATED_MS, dMinimal);
        aInstaller.push_back(dPage - MANDATED_MS);
        aMinimal.push_back(dMinimal);
    }
    double dBeyond = Median(aInstaller), dMinimal = Median(aMinimal);
    printf("launch: page 204 %.0f ms beyond the mandated %.0f ms; minimal program %.0f ms; "
           "%.0f ms beyond it (goal <= 150)\n",
           dBeyond, MANDATED_MS, dMinimal, dBeyond - dMinimal);
    return dBeyond - dMinimal <= 150 ? 0 : 1;
}
