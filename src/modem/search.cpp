// The search over all COM ports: the shared record, the tester log lines and
// FindModemThread. The thread contract is at the top of search.h.
#include "search.h"

#include <ctime>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "../common/product.h"
#include "../common/sessionlog.h"
#include "../pages/found_modem.h"
#include "../shell/msgbox.h"
#include "../shell/waits.h"

constexpr unsigned LAST_COM_PORT = 256;
constexpr int PROBE_POLLS = 500; // x 60 ms: about 30 s for one port

TesterSearch *NewTesterSearch()
{
    return new TesterSearch;
}

void AddRef(TesterSearch *pSearch)
{
    pSearch->nRefs.fetch_add(1);
}

void Release(TesterSearch *pSearch)
{
    if (pSearch && pSearch->nRefs.fetch_sub(1) == 1)
        delete pSearch;
}

bool EnterRecord(TesterSearch *pSearch)
{
    pSearch->nInWindow.fetch_add(1);
    if (!pSearch->bDetached.load())
        return true;
    pSearch->nInWindow.fetch_sub(1);
    return false;
}

void LeaveRecord(TesterSearch *pSearch)
{
    pSearch->nInWindow.fetch_sub(1);
}

HWND EnterWindow(TesterSearch *pSearch)
{
    if (!EnterRecord(pSearch))
        return nullptr;
    HWND hWnd = pSearch->hWnd.load();
    if (!hWnd)
        LeaveRecord(pSearch);
    return hWnd;
}

void LeaveWindow(TesterSearch *pSearch)
{
    LeaveRecord(pSearch);
}

void DetachWindow(TesterSearch *pSearch)
{
    pSearch->bDetached.store(1);
    while (pSearch->nInWindow.load() != 0)
        PumpWait(1);
    pSearch->hWnd.store(nullptr);
}

int TesterLogLine(TesterSearch *pSearch, char *pszText, unsigned nGeneration)
{
    TrimEnd(pszText);
    char szLine[4096];
    FormatN(szLine, sizeof szLine, "%s\r\n", pszText);
    EnterCriticalSection(&pSearch->csLog);
    if ((nGeneration == 0 || nGeneration == pSearch->nProbeGeneration.load()) &&
        EnterRecord(pSearch)) {
        if (HWND hWnd = pSearch->hWnd.load())
            SendMessageA(hWnd, WM_TESTER_LINE, 0, reinterpret_cast<LPARAM>(szLine));
        if (pSearch->nLogFile >= 0)
            _write(pSearch->nLogFile, szLine, unsigned(strlen(szLine)));
        LeaveRecord(pSearch);
    }
    LeaveCriticalSection(&pSearch->csLog);
    return 1;
}

int TesterLogLineF(TesterSearch *pSearch, unsigned nGeneration, const char *pszFormat, ...)
{
    char szText[4096];
    va_list args;
    va_start(args, pszFormat);
    FormatV(szText, sizeof szText, pszFormat, args);
    va_end(args);
    return TesterLogLine(pSearch, szText, nGeneration);
}

namespace
{

// "Wed Jun 30 21:49:08 1993": the C library's standard form, without its LF.
void NowText(char *pszBuf, size_t nCapacity)
{
    time_t t = time(nullptr);
    const char *psz = ctime(&t);
    StrCopyN(pszBuf, psz ? psz : "", nCapacity);
    TrimEnd(pszBuf);
}

void OpenModemLog(TesterSearch *pSearch)
{
    pSearch->nLogFile =
        _open(pSearch->szLogPath, _O_CREAT | _O_TRUNC | _O_BINARY | _O_RDWR, _S_IREAD | _S_IWRITE);
    if (pSearch->nLogFile >= 0)
        return;
    pSearch->nLogFile = -1;
    char szText[MAX_PATH + 32];
    FormatN(szText, sizeof szText, "Can not create:\n%s\n", pSearch->szLogPath);
    HWND hOwner = EnterWindow(pSearch);
    ShowMessage(hOwner, szText, CAPTION_PRODUCT, MB_OK | MB_ICONERROR);
    if (hOwner)
        LeaveWindow(pSearch);
    TesterLogLine(pSearch, szText, 0);
}

// Starts the probe of nComPort and waits for it, abandoning it after ~30 s,
// or at once on Stop Looking.
void ProbeOnePort(TesterSearch *pSearch, unsigned nPort)
{
    AddRef(pSearch);
    DWORD dwId = 0;
    // The id is published before the probe can clear it.
    HANDLE hThread = CreateThread(nullptr, 0, ProbePortThread, pSearch, CREATE_SUSPENDED, &dwId);
    if (!hThread) {
        Release(pSearch);
        TesterLogLineF(pSearch, 0, "While testing COM%u CreateThread failed.", nPort);
        return;
    }
    pSearch->hProbeThread = hThread;
    pSearch->dwProbeThreadId.store(dwId, std::memory_order_release);
    ResumeThread(hThread);

    PumpWait(60);
    for (int nPolls = 1;; nPolls++) {
        if (pSearch->dwProbeThreadId.load(std::memory_order_acquire) == 0) {
            CloseHandle(hThread);
            pSearch->hProbeThread = nullptr;
            return;
        }
        if (nPolls >= PROBE_POLLS || pSearch->bAbort.load() == 1)
            break;
        PumpWait(60);
    }
    // From here on the probe neither logs nor stores; it ends by itself at
    // its next exchange, closing its port (thread contract in search.h).
    EnterCriticalSection(&pSearch->csLog);
    pSearch->nProbeGeneration.fetch_add(1);
    LeaveCriticalSection(&pSearch->csLog);
    CloseHandle(hThread);
    pSearch->dwProbeThreadId.store(0);
    pSearch->hProbeThread = nullptr;
    pSearch->bModemFound = 0;
    pSearch->wInitIndex = 0;
    pSearch->szModemIdent[0] = '\0';
    if (pSearch->bAbort.load() == 1)
        return;
    TesterLogLineF(pSearch, 0, "While testing COM%u Modem Thread timed out.", nPort);
    PumpWait(500);
}

void ReportFoundModem(TesterSearch *pSearch, unsigned nPort)
{
    char szEntry[MODEM_IDENT_SIZE + 64];
    FormatFoundModem(szEntry, sizeof szEntry, nPort, pSearch->szModemIdent, pSearch->wInitIndex);
    if (HWND hWnd = EnterWindow(pSearch)) {
        SendMessageA(hWnd, WM_TESTER_FOUND, 0, reinterpret_cast<LPARAM>(szEntry));
        LeaveWindow(pSearch);
    }
    WriteSessionLog(0, 0, "Found Modem: %s", szEntry);
}

} // namespace

DWORD WINAPI FindModemThread(LPVOID pParam)
{
    TesterSearch *pSearch = static_cast<TesterSearch *>(pParam);
    OpenModemLog(pSearch);
    TesterLogLineF(pSearch, 0, "Log of Modem Responses%s%s %s", "\r\n", PRODUCT_NAME,
                   PRODUCT_VERSION);
    char szNow[64];
    NowText(szNow, sizeof szNow);
    TesterLogLineF(pSearch, 0, "Start Modem Log - %s", szNow);
    WriteSessionLog(1, 0, "Looking for modems start");

    for (unsigned nPort = 1; nPort <= LAST_COM_PORT && pSearch->bAbort.load() != 1; nPort++) {
        pSearch->szModemIdent[0] = '\0';
        pSearch->bModemFound = 0;
        pSearch->wInitIndex = 0;
        pSearch->nComPort.store(nPort);
        ProbeOnePort(pSearch, nPort);
        if (pSearch->bAbort.load() == 0 && pSearch->bModemFound == 1 && pSearch->bHasOwnerPage)
            ReportFoundModem(pSearch, nPort);
    }

    WriteSessionLog(0, 1, "Looking for modems end");
    if (pSearch->bAbort.load() == 1)
        TesterLogLineF(pSearch, 0, "User aborted FindModemThread");
    NowText(szNow, sizeof szNow);
    TesterLogLineF(pSearch, 0, "%sEnd Modem Log - %s", "\r\n", szNow);
    EnterCriticalSection(&pSearch->csLog);
    if (pSearch->nLogFile >= 0)
        _close(pSearch->nLogFile);
    pSearch->nLogFile = -1;
    LeaveCriticalSection(&pSearch->csLog);
    pSearch->dwFindThreadId.store(0, std::memory_order_release);
    Release(pSearch);
    return 0;
}
