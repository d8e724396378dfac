// Benchmark: the probe of an emulated modem that answers at once, per
// exchange against its floor of the 20 ms pause and one 100 ms poll.
// Goal: <= 1.1. Needs the modem emulator:
//   VLM_BENCH_ROOT=$PWD/build/wine tests/wine/with_modems.sh tests/wine/winebench.sh 64
//       build/win_x86_64/bin/modem_probe_bench.exe   (one line)
#include <windows.h>

#include <cstdio>

#include "modem/search.h"
#include "modemctl.h"

int main()
{
    const unsigned PORT = 5;
    MapModem(PORT, "");
    TesterSearch *pSearch = NewTesterSearch();
    pSearch->nComPort = PORT;
    AddRef(pSearch);
    DWORD dwId = 0;
    DWORD dwStart = GetTickCount();
    HANDLE hThread = CreateThread(nullptr, 0, ProbePortThread, pSearch, 0, &dwId);
    WaitForSingleObject(hThread, INFINITE);
    DWORD dwTook = GetTickCount() - dwStart;
    CloseHandle(hThread);
    bool bFound = pSearch->bModemFound == 1;
    Release(pSearch);
    ResetModems();
    // 46 exchanges: the presence test (no pause) and 45 with the 20 ms pause;
    // besides them the 500 ms pause before ATI3 and 20 ms after opening and
    // before closing.
    const double dFixed = 500 + 20 + 20;
    const double dPerExchange = (dwTook - dFixed) / 46.0;
    const double dFloor = (100 + 45 * 120.0) / 46.0;
    printf("probe of an answering modem: %lu ms in all, %.1f ms per exchange, floor %.1f ms, "
           "ratio %.3f (goal <= 1.1)%s\n",
           static_cast<unsigned long>(dwTook), dPerExchange, dFloor, dPerExchange / dFloor,
           bFound ? "" : " - MODEM NOT FOUND");
    return bFound && dPerExchange / dFloor <= 1.1 ? 0 : 1;
}
