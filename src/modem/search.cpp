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
#include "../common/texts.h"

constexpr unsigned LAST_COM_PORT = 256;
constexpr int PROBE_POLLS = 500;        // x 60 ms: about 30 s for one port
constexpr int PORT_RELEASE_POLLS = 167; // x 60 ms: about 10 s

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

// The probes that searches of this process let go while they still held
// their port. A later search probes such a port only once that probe has
// closed it: where a port opens for one program at a time, the port would
// otherwise read as in use by another program. Search threads add and
// check entries under the lock; an entry goes when its thread has ended.
class AbandonedProbes
{
  public:
    // Lives as long as the process: a search thread let go may still ask.
    AbandonedProbes() { InitializeCriticalSection(&m_cs); }
    AbandonedProbes(const AbandonedProbes &) = delete;
    AbandonedProbes &operator=(const AbandonedProbes &) = delete;

    // Takes over the probe's thread handle.
    void Add(unsigned nPort, HANDLE hThread)
    {
        EnterCriticalSection(&m_cs);
        DropEnded();
        Entry *pFree = nullptr;
        for (Entry &e : m_aEntries)
            if (!e.hThread)
                pFree = &e;
        if (pFree)
            *pFree = {nPort, hThread};
        LeaveCriticalSection(&m_cs);
        // More stuck probes than places: this one is no longer waited for.
        if (!pFree)
            CloseHandle(hThread);
    }
    // Whether a probe let go still runs on the port.
    bool Holds(unsigned nPort)
    {
        EnterCriticalSection(&m_cs);
        DropEnded();
        bool bHeld = false;
        for (const Entry &e : m_aEntries)
            bHeld = bHeld || (e.hThread && e.nPort == nPort);
        LeaveCriticalSection(&m_cs);
        return bHeld;
    }

  private:
    struct Entry {
        unsigned nPort;
        HANDLE hThread;
    };
    void DropEnded()
    {
        for (Entry &e : m_aEntries)
            if (e.hThread && WaitForSingleObject(e.hThread, 0) == WAIT_OBJECT_0) {
                CloseHandle(e.hThread);
                e = {0, nullptr};
            }
    }
    CRITICAL_SECTION m_cs;
    Entry m_aEntries[16] = {};
};

AbandonedProbes s_abandoned;

// Waits while a probe that an earlier search let go still holds the port:
// it closes the port at the end of its exchange, within about 2 s. One stuck
// in a driver call may never do so: the wait ends after about 10 s (so that
// the window, which gives a port 45 s, sees the port's own probe through),
// and at once on Stop Looking.
void AwaitPortRelease(TesterSearch *pSearch, unsigned nPort)
{
    if (!s_abandoned.Holds(nPort))
        return;
    TesterLogLineF(pSearch, 0, TextOf(TXT_COM_U_IS_STILL), nPort);
    for (int nPolls = 0; s_abandoned.Holds(nPort); nPolls++) {
        if (pSearch->bAbort.load() == 1)
            return;
        if (nPolls >= PORT_RELEASE_POLLS) {
            TesterLogLineF(pSearch, 0, TextOf(TXT_COM_U_IS_STILL_2), nPort);
            return;
        }
        PumpWait(60);
    }
}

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
        TesterLogLineF(pSearch, 0, TextOf(TXT_WHILE_TESTING_COM_U), nPort);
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
    s_abandoned.Add(nPort, hThread);
    pSearch->dwProbeThreadId.store(0);
    pSearch->hProbeThread = nullptr;
    pSearch->bModemFound = 0;
    pSearch->wInitIndex = 0;
    pSearch->szModemIdent[0] = '\0';
    if (pSearch->bAbort.load() == 1)
        return;
    TesterLogLineF(pSearch, 0, TextOf(TXT_WHILE_TESTING_COM_U_2), nPort);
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
    TesterLogLineF(pSearch, 0, TextOf(TXT_LOG_OF_MODEM_RESPONSES), "\r\n", PRODUCT_NAME,
                   PRODUCT_VERSION);
    char szNow[64];
    NowText(szNow, sizeof szNow);
    TesterLogLineF(pSearch, 0, TextOf(TXT_START_MODEM_LOG_S), szNow);
    WriteSessionLog(1, 0, TextOf(TXT_LOOKING_FOR_MODEMS_START));

    for (unsigned nPort = 1; nPort <= LAST_COM_PORT && pSearch->bAbort.load() != 1; nPort++) {
        pSearch->szModemIdent[0] = '\0';
        pSearch->bModemFound = 0;
        pSearch->wInitIndex = 0;
        pSearch->nComPort.store(nPort);
        AwaitPortRelease(pSearch, nPort);
        if (pSearch->bAbort.load() == 1)
            break;
        ProbeOnePort(pSearch, nPort);
        if (pSearch->bAbort.load() == 0 && pSearch->bModemFound == 1 && pSearch->bHasOwnerPage)
            ReportFoundModem(pSearch, nPort);
    }

    WriteSessionLog(0, 1, TextOf(TXT_LOOKING_FOR_MODEMS_END));
    if (pSearch->bAbort.load() == 1)
        TesterLogLineF(pSearch, 0, TextOf(TXT_USER_ABORTED_FINDMODEMTHREAD));
    NowText(szNow, sizeof szNow);
    TesterLogLineF(pSearch, 0, TextOf(TXT_SEND_MODEM_LOG_S), "\r\n", szNow);
    EnterCriticalSection(&pSearch->csLog);
    if (pSearch->nLogFile >= 0)
        _close(pSearch->nLogFile);
    pSearch->nLogFile = -1;
    LeaveCriticalSection(&pSearch->csLog);
    pSearch->dwFindThreadId.store(0, std::memory_order_release);
    Release(pSearch);
    return 0;
}
