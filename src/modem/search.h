// The record of one modem search, shared by the tester window (GUI thread),
// FindModemThread and the ProbePortThread of the port being probed.
//
// Thread contract
// - The record lives on the heap and is reference counted: the window, the
//   search thread and each probe thread hold one reference and release it
//   when they are done with it, so a thread that outlives its window or its
//   search still has a valid record.
// - Set by the GUI thread before the search starts and read-only afterwards:
//   szLogPath, bHasOwnerPage.
// - Written by the GUI thread only: bAbort. Read by the workers.
// - Written by the search thread: nComPort, hProbeThread, dwProbeThreadId
//   (set before the probe runs), nLogFile (opened and closed by it).
// - Written by the probe thread: bModemFound, wInitIndex, szModemIdent; then it
//   clears dwProbeThreadId with a release store. The search thread reads the
//   results only after an acquire load has seen the id cleared. The same
//   holds for dwFindThreadId between the search thread and the window.
// - A probe that overruns its time is abandoned, not terminated: ending a
//   thread from outside can leave a lock of the system or the C library held
//   (under Wine the tester window then hangs). The search raises
//   nProbeGeneration under csLog and goes on; the abandoned probe, which
//   carries its own generation, stops at its next exchange, and from that
//   moment neither logs nor stores results (both are checked under csLog).
// - Stop Looking (bAbort) abandons a running probe at once, the same way: a
//   probe stuck in a driver call must not hold the search for its full time.
// - An abandoned probe may still hold its port when a later search of the
//   process comes to it: that search waits until the probe has ended (about
//   10 s at most) before it opens the port. The abandoned probes are
//   kept process-wide, under a lock of their own, by port and thread handle.
// - Lines go to the window and to nLogFile under csLog, which the search
//   thread also holds to close the file.
// - The workers reach windows only by sending messages to the tester window
//   (lines, found modems, message-box owner), and only between EnterWindow and
//   LeaveWindow; they write lines (window and nLogFile) between EnterRecord
//   and LeaveRecord. Before the window ends, the GUI thread calls
//   DetachWindow: it marks the record detached and keeps dispatching messages
//   until no worker is inside; from then on no worker touches the window, the
//   owner page or its list, nor writes to nLogFile. Dispatching while waiting
//   avoids a deadlock with a worker that is blocked in a send to this very
//   thread. The GUI thread never takes csLog.
// - A window that gives up on a stalled search sets bAbort before it
//   detaches: the search ends at its next check and writes nothing more, so
//   it cannot write behind the log's reader, nor into the file of a new
//   search (which truncates the same Modem.txt). The window keeps its
//   reference and hFindThread; a new search starts only once that thread has
//   ended.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "../common/strutil.h"
#include "modem_text.h"

// Sent by workers to the tester window: lParam is a line (CR LF included).
constexpr UINT WM_TESTER_LINE = WM_APP + 1;
// Sent by workers to the tester window: lParam is a found-modem list entry.
constexpr UINT WM_TESTER_FOUND = WM_APP + 2;

struct TesterSearch {
    TesterSearch() { InitializeCriticalSection(&csLog); }
    ~TesterSearch() { DeleteCriticalSection(&csLog); }
    TesterSearch(const TesterSearch &) = delete;
    TesterSearch &operator=(const TesterSearch &) = delete;

    std::atomic<long> nRefs{1};
    CRITICAL_SECTION csLog;
    std::atomic<unsigned> nProbeGeneration{1};

    char szLogPath[MAX_PATH] = "";
    bool bHasOwnerPage = false;

    std::atomic<int> bAbort{0};
    std::atomic<unsigned> nComPort{0};
    std::atomic<DWORD> dwFindThreadId{0};
    HANDLE hFindThread = nullptr; // GUI thread's

    int nLogFile = -1;
    HANDLE hProbeThread = nullptr;
    std::atomic<DWORD> dwProbeThreadId{0};
    int bModemFound = 0;
    uint16_t wInitIndex = 0;
    char szModemIdent[MODEM_IDENT_SIZE] = "";

    std::atomic<HWND> hWnd{nullptr};
    std::atomic<long> nInWindow{0};
    std::atomic<int> bDetached{0};
};

TesterSearch *NewTesterSearch();
void AddRef(TesterSearch *pSearch);
void Release(TesterSearch *pSearch);

// Worker side: false when the record is detached (then no Leave); while
// entered, the window and the log file may be used.
bool EnterRecord(TesterSearch *pSearch);
void LeaveRecord(TesterSearch *pSearch);
// Worker side: the tester window, or null when it is gone (then no Leave).
HWND EnterWindow(TesterSearch *pSearch);
void LeaveWindow(TesterSearch *pSearch);
// GUI side: after this returns, no worker uses the window or writes to the
// log file any more.
void DetachWindow(TesterSearch *pSearch);

// Trims the line's end in place, appends CR LF, shows it in the tester window
// and writes it to Modem.txt when that is open. A probe passes its
// generation: its lines are dropped once it has been abandoned (0: the
// search's own lines). Returns 1.
int TesterLogLine(TesterSearch *pSearch, char *pszText, unsigned nGeneration = 0);
// Formats first (at most 4095 characters).
int TesterLogLineF(TesterSearch *pSearch, unsigned nGeneration, const char *pszFormat, ...)
    VLM_PRINTF(3, 4);

// The search over COM1 to COM256; parameter: the record (one reference).
DWORD WINAPI FindModemThread(LPVOID pParam);
// The probe of port nComPort; parameter: the record (one reference).
DWORD WINAPI ProbePortThread(LPVOID pParam);
