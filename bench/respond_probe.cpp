// Responsiveness: from another process, asks every window of the installer
// for an answer (WM_NULL with a time-out) every 20 ms and prints the longest
// wait. "install" runs the install run (install_probe.exe, dialog 210 on the
// sample payload); "search" the modem tester's search over 256 ports
// ("vlminst.exe ModemTester"). Goal: at most 100 ms. Run in a scratch prefix:
//   VLM_BENCH_ROOT=$PWD/wine ../tests/wine/winebench.sh run 64 win_x86_64/bin/respond_probe.exe
//   install|search
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench.h"

namespace
{

double Now()
{
    LARGE_INTEGER li, liFreq;
    QueryPerformanceCounter(&li);
    QueryPerformanceFrequency(&liFreq);
    return double(li.QuadPart) * 1000.0 / double(liFreq.QuadPart);
}

struct Windows {
    DWORD dwPid;
    std::vector<HWND> list;
};

BOOL CALLBACK CollectWindow(HWND hWnd, LPARAM lParam)
{
    Windows *pWindows = reinterpret_cast<Windows *>(lParam);
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    if (dwPid == pWindows->dwPid && IsWindowVisible(hWnd))
        pWindows->list.push_back(hWnd);
    return TRUE;
}

// Probes until the process ends or the time is up; the longest wait in ms.
double Probe(Process &p, double dForMs, int *pnAsked)
{
    double dStart = Now(), dLongest = 0;
    *pnAsked = 0;
    while (p.Running() && Now() - dStart < dForMs) {
        Windows windows = {p.Pid(), {}};
        EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
        for (HWND hWnd : windows.list) {
            DWORD_PTR dwResult = 0;
            double dAsk = Now();
            if (SendMessageTimeoutA(hWnd, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &dwResult)) {
                double dWait = Now() - dAsk;
                if (dWait > dLongest)
                    dLongest = dWait;
                ++*pnAsked;
            }
        }
        Sleep(20);
    }
    return dLongest;
}

} // namespace

int main(int argc, char **argv)
{
    std::string mode = argc > 1 ? argv[1] : "install";
    double dLongest = 0;
    int nAsked = 0;
    if (mode == "install") {
        Process p = StartProcess(BinDir() + "\\install_probe.exe", "", "C:\\");
        dLongest = Probe(p, 60000, &nAsked);
    } else if (mode == "search") {
        // 256 ports of at least 60 ms each, and the window's opening.
        Process p = StartProcess(InstallerPath(), "ModemTester", "C:\\");
        dLongest = Probe(p, 256 * 60 + 3000, &nAsked);
    } else {
        printf("usage: respond_probe.exe install|search\n");
        return 2;
    }
    printf("responsiveness (%s): longest wait for an answer %.1f ms over %d questions "
           "(goal <= 100)\n",
           mode.c_str(), dLongest, nAsked);
    return dLongest <= 100 ? 0 : 1;
}
