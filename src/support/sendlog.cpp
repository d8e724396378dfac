// Sending the modem log to the maker's support form.
//
// Threads: the tester window's thread fills the hand-over values and starts
// SendLogThread; it does not touch them again until dwSendThreadId reads 0.
// The sender owns the log text and releases it; it clears dwSendThreadId
// last. Its message boxes are owned by the tester window, whose thread keeps
// dispatching messages while it waits.
#include "sendlog.h"

#include <winsock.h>

#include <cstdlib>
#include <cstring>

#include "../common/strutil.h"
#include "../common/vendor.h"
#include "../shell/msgbox.h"
#include "../shell/settings.h"
#include "../shell/waits.h"
#include "formpost.h"

std::atomic<DWORD> dwSendThreadId{0};
std::atomic<HANDLE> hSendThread{nullptr};
const char *pszSupportHost = VLM_SUPPORT_HOST;

namespace
{

constexpr int ATTEMPTS = 3;
constexpr DWORD REPLY_WAIT_MS = 10000;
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

// Waits for a reply that thanks the sender, looking without reading it out.
bool AwaitThanks(SOCKET s)
{
    u_long lNonBlocking = 1;
    ioctlsocket(s, FIONBIO, &lNonBlocking);
    static char s_szReply[PIECE + 1];
    DWORD dwStart = GetTickCount();
    do {
        PumpWait(256);
        int n = recv(s, s_szReply, PIECE, MSG_PEEK);
        if (n > 10) {
            PumpWait(200);
            n = recv(s, s_szReply, PIECE, MSG_PEEK);
            s_szReply[n > 0 ? n : 0] = '\0';
            TrimEnd(s_szReply);
            if (ReplyThanks(s_szReply))
                return true;
        }
    } while (GetTickCount() - dwStart < REPLY_WAIT_MS);
    return false;
}

bool PostOnce(const char *pszHeader, const char *pszBody, size_t nBody)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET)
        return false;
    bool bThanked = false;
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(SUPPORT_PORT);
    const hostent *pHost = gethostbyname(pszSupportHost);
    if (pHost && pHost->h_addr_list[0]) {
        memcpy(&addr.sin_addr, pHost->h_addr_list[0], sizeof addr.sin_addr);
        int nHeader = int(strlen(pszHeader));
        if (connect(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
            send(s, pszHeader, nHeader, 0) == nHeader) {
            for (size_t nSent = 0; nSent < nBody;) {
                int nPiece = int(nBody - nSent < PIECE ? nBody - nSent : PIECE);
                int n = send(s, pszBody + nSent, nPiece, 0);
                if (n <= 0)
                    break;
                nSent += size_t(n);
            }
            bThanked = AwaitThanks(s);
        }
    }
    closesocket(s);
    return bThanked;
}

DWORD WINAPI SendLogThread(LPVOID)
{
    if (!StartNetworking()) {
        ShowMessage(s_handOver.hOwner, "StartWSAStartup failed", CAPTION_PRODUCT,
                    MB_OK | MB_ICONWARNING);
        EndSender();
        return 0;
    }
    const char *pszLog = s_handOver.pszLogText ? s_handOver.pszLogText : "";
    size_t nCapacity = FormBodyCapacity(strlen(pszLog));
    char *pszBody = static_cast<char *>(calloc(nCapacity, 1));
    if (!pszBody) {
        ShowMessage(s_handOver.hOwner,
                    "Not enough local memory to run [Quandermill email form](1).", CAPTION_PRODUCT,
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
    for (int i = 0; i < ATTEMPTS; i++)
        if (PostOnce(s_szHeader, pszBody, nBody))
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
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(1, 1), &wsa) != 0)
        return 0;
    if (wsa.wVersion != MAKEWORD(1, 1)) {
        WSACleanup();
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
