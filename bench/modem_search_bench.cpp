// Benchmark: the modem search over 256 unmapped COM ports, against its floor
// of one 60 ms wait per port. Goal: measured / (256 x 60 ms) <= 1.05.
//   VLM_BENCH_ROOT=$PWD/build/wine tests/wine/winebench.sh run 64
//       build/win_x86_64/bin/modem_search_bench.exe   (one line)
#include <windows.h>

#include <cstdio>

#include "modem/search.h"

int main()
{
    char szLog[MAX_PATH];
    GetTempPathA(sizeof szLog, szLog);
    StrCatN(szLog, "modem_search_bench.txt", sizeof szLog);
    TesterSearch *pSearch = NewTesterSearch();
    StrCopyN(pSearch->szLogPath, szLog, sizeof pSearch->szLogPath);
    AddRef(pSearch);
    DWORD dwId = 0;
    DWORD dwStart = GetTickCount();
    HANDLE hThread = CreateThread(nullptr, 0, FindModemThread, pSearch, 0, &dwId);
    WaitForSingleObject(hThread, INFINITE);
    DWORD dwTook = GetTickCount() - dwStart;
    CloseHandle(hThread);
    Release(pSearch);
    DeleteFileA(szLog);
    const double dFloor = 256 * 60.0;
    printf("search over 256 unmapped ports: %lu ms, floor %.0f ms, ratio %.3f (goal <= 1.05)\n",
           static_cast<unsigned long>(dwTook), dFloor, dwTook / dFloor);
    return dwTook / dFloor <= 1.05 ? 0 : 1;
}
