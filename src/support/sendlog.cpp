// Sending the modem log to the maker's support form.
//
// Threads: the tester window's thread fills the hand-over values and starts
// SendLogThread; it does not touch them again until dwSendThreadId reads 0.
// The sender owns the log text and releases it; it clears dwSendThreadId
// last. Its message boxes are owned by the tester window, whose thread keeps
// dispatching messages while it waits: at most SEND_LOG_LONGEST_MS and a
// margin, and only until the user closes the window. A sender still running
// then ends with the process. Each name lookup runs on a thread of its own,
// which the sender lets go at its deadline (HostLookup).
#include "sendlog.h"

#include <cstdlib>
#include <cstring>

#include "../common/sessionlog.h"
#include "../common/strutil.h"
#include "../common/vendor.h"
#include "../shell/msgbox.h"
#include "../shell/settings.h"
#include "../shell/waits.h"
#include "formpost.h"
#include "winsock_api.h"
#include "../common/texts.h"

std::atomic<DWORD> dwSendThreadId{0};
std::atomic<HANDLE> hSendThread{nullptr};
const char *pszSupportHost = VLM_SUPPORT_HOST;

namespace
{

constexpr int PIECE = 4096;

struct HandOver {
    HWND hOwner;
    char szSubject[SHORT_TEXT];
    char szMessage[SHORT_TEXT];
    char *pszLogText;
} s_handOver;

void EndSender()
{
    free(s_handOver.pszLogText);
    s_handOver.pszLogText = nullptr;
    dwSendThreadId.store(0, std::memory_order_release);
}

// Waits until the socket can be written (a connect has ended or there is
// room to send) or the deadline has passed. False on the deadline or an
// error of the socket.
bool AwaitWritable(const WinsockApi &ws, SOCKET s, DWORD dwDeadline)
{
    long nLeft = long(dwDeadline - GetTickCount());
    if (nLeft <= 0)
        return false;
    fd_set writable = {1, {s}}, failed = {1, {s}};
    timeval tv = {nLeft / 1000, (nLeft % 1000) * 1000};
    if (ws.pselect(0, nullptr, &writable, &failed, &tv) <= 0 || failed.fd_count)
        return false;
    int nError = 0, nSize = sizeof nError;
    return ws.pgetsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&nError), &nSize) ==
               0 &&
           nError == 0;
}

// Sends all bytes before the deadline, in pieces of at most PIECE bytes.
bool SendAll(const WinsockApi &ws, SOCKET s, const char *pData, size_t nSize, DWORD dwDeadline)
{
    for (size_t nSent = 0; nSent < nSize;) {
        int nPiece = int(nSize - nSent < PIECE ? nSize - nSent : PIECE);
        int n = ws.psend(s, pData + nSent, nPiece, 0);
        if (n > 0)
            nSent += size_t(n);
        // Only a full send buffer is waited for; any other error ends it.
        else if (ws.pWSAGetLastError() != WSAEWOULDBLOCK || !AwaitWritable(ws, s, dwDeadline))
            return false;
    }
    return true;
}

// Waits for a reply that thanks the sender, looking without reading it out.
bool AwaitThanks(const WinsockApi &ws, SOCKET s)
{
    static char s_szReply[PIECE + 1];
    DWORD dwStart = GetTickCount();
    do {
        PumpWait(256);
        int n = ws.precv(s, s_szReply, PIECE, MSG_PEEK);
        if (n > 10) {
            PumpWait(200);
            n = ws.precv(s, s_szReply, PIECE, MSG_PEEK);
            s_szReply[n > 0 ? n : 0] = '\0';
            TrimEnd(s_szReply);
            if (ReplyThanks(s_szReply))
                return true;
        }
    } while (GetTickCount() - dwStart < SEND_LOG_REPLY_MS);
    return false;
}

// One name lookup, made on a thread of its own: Windows Sockets 1.1 sets
// no time limit on it, and a resolver that does not answer holds it for
// minutes. The sender waits until its deadline and then lets it go; the
// record lives until both have released it.
struct HostLookup {
    std::atomic<long> nRefs{2};
    const WinsockApi *pWs = nullptr;
    const char *pszHost = nullptr; // pszSupportHost, fixed for the process
    in_addr addr = {};
    bool bFound = false; // written before the thread ends
};

void Release(HostLookup *pLookup)
{
    if (pLookup->nRefs.fetch_sub(1) == 1)
        delete pLookup;
}

DWORD WINAPI LookUpHost(LPVOID pParam)
{
    HostLookup *pLookup = static_cast<HostLookup *>(pParam);
    const hostent *pHost = pLookup->pWs->pgethostbyname(pLookup->pszHost);
    if (pHost && pHost->h_addr_list[0]) {
        memcpy(&pLookup->addr, pHost->h_addr_list[0], sizeof pLookup->addr);
        pLookup->bFound = true;
    }
    Release(pLookup);
    return 0;
}

// The support host's first address; false when it was not found, or not
// before the deadline.
bool FindSupportHost(const WinsockApi &ws, int nAttempt, in_addr *pAddr)
{
    HostLookup *pLookup = new HostLookup;
    if (!pLookup)
        return false;
    pLookup->pWs = &ws;
    pLookup->pszHost = pszSupportHost;
    DWORD dwId = 0;
    HANDLE hThread = CreateThread(nullptr, 0, LookUpHost, pLookup, 0, &dwId);
    if (!hThread) {
        delete pLookup;
        return false;
    }
    // The thread's end orders its writes before the reads below.
    bool bEnded = WaitForSingleObject(hThread, SEND_LOG_LOOKUP_MS) == WAIT_OBJECT_0;
    CloseHandle(hThread);
    bool bFound = bEnded && pLookup->bFound;
    if (bFound)
        *pAddr = pLookup->addr;
    if (!bEnded)
        LogText(TXT_SENDLOGTHREAD_ATTEMPT_I_THE, nAttempt, pszSupportHost,
                static_cast<unsigned long>(SEND_LOG_LOOKUP_MS / 1000));
    else if (!bFound)
        LogText(TXT_SENDLOGTHREAD_ATTEMPT_I_THE_2, nAttempt, pszSupportHost);
    Release(pLookup);
    return bFound;
}

// The socket is non-blocking from the start, so that the connect and every
// send can be given up at their deadlines.
bool PostOnce(const WinsockApi &ws, int nAttempt, const char *pszHeader, const char *pszBody,
              size_t nBody)
{
    SOCKET s = ws.psocket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET)
        return false;
    bool bThanked = false;
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = u_short((SUPPORT_PORT >> 8) | ((SUPPORT_PORT & 0xFF) << 8));
    u_long lNonBlocking = 1;
    if (FindSupportHost(ws, nAttempt, &addr.sin_addr) &&
        ws.pioctlsocket(s, FIONBIO, &lNonBlocking) == 0) {
        // A non-blocking connect reports "would block" and ends later.
        ws.pconnect(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        DWORD dwSendDeadline = GetTickCount() + SEND_LOG_CONNECT_MS;
        if (AwaitWritable(ws, s, dwSendDeadline)) {
            dwSendDeadline = GetTickCount() + SEND_LOG_SENDING_MS;
            if (SendAll(ws, s, pszHeader, strlen(pszHeader), dwSendDeadline) &&
                SendAll(ws, s, pszBody, nBody, dwSendDeadline))
                bThanked = AwaitThanks(ws, s);
        }
    }
    ws.pclosesocket(s);
    return bThanked;
}

DWORD WINAPI SendLogThread(LPVOID)
{
    if (!StartNetworking()) {
        ShowMessage(s_handOver.hOwner, TextOf(TXT_STARTWSASTARTUP_FAILED), CAPTION_PRODUCT,
                    MB_OK | MB_ICONWARNING);
        EndSender();
        return 0;
    }
    const char *pszLog = s_handOver.pszLogText ? s_handOver.pszLogText : "";
    size_t nCapacity = FormBodyCapacity(strlen(pszLog));
    char *pszBody = static_cast<char *>(calloc(nCapacity, 1));
    if (!pszBody) {
        ShowMessage(s_handOver.hOwner, TextOf(TXT_NOT_ENOUGH_LOCAL_MEMORY), CAPTION_PRODUCT,
                    MB_OK | MB_ICONERROR);
        EndSender();
        return 0;
    }
    RECT rc = {};
    GetWindowRect(GetDesktopWindow(), &rc);
    FormFields fields = {
        VLM_SUPPORT_RECIPIENT,   InstallSettings.szPlatformText, int(rc.right - rc.left),
        int(rc.bottom - rc.top), InstallSettings.szUserName,     InstallSettings.szUserEmail,
        s_handOver.szSubject,    s_handOver.szMessage,           pszLog};
    static char s_szInfo[SUPPORT_TEXT], s_szHeader[SUPPORT_TEXT];
    FormatInfoBlock(s_szInfo, sizeof s_szInfo, fields);
    BuildFormBody(pszBody, nCapacity, fields, s_szInfo);
    size_t nBody = strlen(pszBody);
    FormatRequestHeader(s_szHeader, sizeof s_szHeader, pszSupportHost, nBody);
    const WinsockApi &ws = *LoadWinsock();
    for (int i = 0; i < SEND_LOG_ATTEMPTS; i++)
        if (PostOnce(ws, i + 1, s_szHeader, pszBody, nBody))
            break;
    free(pszBody);
    EndSender();
    return 0;
}

} // namespace

int StartNetworking()
{
    static int s_bStarted = 0;
    if (s_bStarted)
        return 1;
    const WinsockApi *pWs = LoadWinsock();
    WSADATA wsa;
    if (!pWs || pWs->pWSAStartup(MAKEWORD(1, 1), &wsa) != 0)
        return 0;
    if (wsa.wVersion != MAKEWORD(1, 1)) {
        pWs->pWSACleanup();
        return 0;
    }
    s_bStarted = 1;
    return 1;
}

int StartSendLogThread(HWND hOwner, const char *pszSubject, const char *pszMessage,
                       char *pszLogText)
{
    s_handOver.hOwner = hOwner;
    StrCopyN(s_handOver.szSubject, pszSubject, sizeof s_handOver.szSubject);
    StrCopyN(s_handOver.szMessage, pszMessage, sizeof s_handOver.szMessage);
    s_handOver.pszLogText = pszLogText;
    DWORD dwId = 0;
    // Set before the thread can clear it.
    dwSendThreadId.store(1, std::memory_order_relaxed);
    hSendThread = CreateThread(nullptr, 0, SendLogThread, nullptr, 0, &dwId);
    if (!hSendThread) {
        EndSender();
        return 0;
    }
    DWORD dwRunning = 1;
    dwSendThreadId.compare_exchange_strong(dwRunning, dwId);
    return 1;
}
