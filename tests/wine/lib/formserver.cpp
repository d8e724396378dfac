// A local HTTP form server for the support log tests.
#include "formserver.h"

#include <cstdlib>
#include <stdexcept>

#include "support/sendlog.h"

const char *FormServerAddress()
{
    return sizeof(void *) == 4 ? "127.0.0.2" : "127.0.0.1";
}

std::string ProductPostsHere()
{
    WSADATA wsa;
    WSAStartup(MAKEWORD(1, 1), &wsa);
    const hostent *pHost = gethostbyname(pszSupportHost);
    if (!pHost || !pHost->h_addr_list[0])
        return "";
    in_addr addr;
    memcpy(&addr, pHost->h_addr_list[0], sizeof addr);
    std::string text = inet_ntoa(addr);
    return text == FormServerAddress() ? text : "";
}

// A socket listening on port 80 of this kind's address.
static SOCKET ListenOnPort80(int nBacklog, sockaddr_in *pAddr)
{
    WSADATA wsa;
    WSAStartup(MAKEWORD(1, 1), &wsa);
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    BOOL bReuse = TRUE;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<char *>(&bReuse), sizeof bReuse);
    *pAddr = {};
    pAddr->sin_family = AF_INET;
    pAddr->sin_port = htons(80);
    pAddr->sin_addr.s_addr = inet_addr(FormServerAddress());
    if (bind(s, reinterpret_cast<sockaddr *>(pAddr), sizeof *pAddr) != 0 ||
        listen(s, nBacklog) != 0)
        throw std::runtime_error(std::string("cannot listen on ") + FormServerAddress() +
                                 ":80, error " + std::to_string(WSAGetLastError()));
    return s;
}

FormServer::FormServer(std::string reply) : m_reply(std::move(reply))
{
    sockaddr_in addr;
    m_listen = ListenOnPort80(4, &addr);
    m_thread = std::thread([this] { Serve(); });
}

FormServer::~FormServer()
{
    m_bStop = true;
    closesocket(m_listen);
    m_thread.join();
}

std::vector<std::string> FormServer::Requests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void FormServer::Serve()
{
    while (!m_bStop) {
        SOCKET s = accept(m_listen, nullptr, nullptr);
        if (s == INVALID_SOCKET)
            return;
        std::string request;
        char chunk[4096];
        size_t nWant = std::string::npos;
        while (request.size() < nWant) {
            int n = recv(s, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            request.append(chunk, size_t(n));
            size_t nEnd = request.find("\r\n\r\n");
            size_t nLen = request.find("Content-Length: ");
            if (nEnd != std::string::npos && nLen != std::string::npos)
                nWant = nEnd + 4 + size_t(atoi(request.c_str() + nLen + 16));
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(request);
        }
        send(s, m_reply.data(), int(m_reply.size()), 0);
        // Keep the connection until the client has looked at the reply.
        while (recv(s, chunk, sizeof chunk, 0) > 0) {
        }
        closesocket(s);
    }
}

StallingServer::StallingServer(bool bFullBacklog)
{
    sockaddr_in addr;
    m_listen = ListenOnPort80(bFullBacklog ? 0 : 4, &addr);
    if (bFullBacklog)
        FillBacklog(addr);
    else
        m_thread = std::thread([this] { Serve(); });
}

// Connects until one does not complete: that one shows that the backlog is
// full and that a plain connect now waits. Each is given 1.5 s, past the
// first repeat of its connection request.
void StallingServer::FillBacklog(const sockaddr_in &addr)
{
    for (int i = 0; i < 16; i++) {
        SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        u_long lNonBlocking = 1;
        if (s == INVALID_SOCKET || ioctlsocket(s, FIONBIO, &lNonBlocking) != 0) {
            m_trouble = "cannot make a non-blocking socket";
            return;
        }
        m_fillers.push_back(s);
        connect(s, reinterpret_cast<const sockaddr *>(&addr), sizeof addr);
        fd_set writable = {1, {s}}, failed = {1, {s}};
        timeval tv = {1, 500000};
        int n = select(0, nullptr, &writable, &failed, &tv);
        if (n == 0)
            return; // waits: the backlog is full
        if (n < 0 || failed.fd_count) {
            m_trouble = "a connect to the listener failed instead of waiting";
            return;
        }
    }
    m_trouble = "16 connects to a listener with a backlog of 0, none accepted, all completed: "
                "this system does not hold connects back at a full backlog";
}

StallingServer::~StallingServer()
{
    closesocket(m_listen);
    if (m_thread.joinable())
        m_thread.join();
    for (SOCKET s : m_fillers)
        closesocket(s);
    for (SOCKET s : m_accepted)
        closesocket(s);
}

void StallingServer::Serve()
{
    for (;;) {
        SOCKET s = accept(m_listen, nullptr, nullptr);
        if (s == INVALID_SOCKET)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_accepted.push_back(s);
    }
}

int StallingServer::Accepted()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_accepted.size());
}

std::vector<size_t> StallingServer::Received()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<SOCKET> sockets = m_accepted;
    if (!m_thread.joinable()) {
        // Nobody accepted: whatever connected waits in the backlog. Its own
        // connects end first, so that theirs read to an end at once.
        for (SOCKET s : m_fillers)
            closesocket(s);
        m_fillers.clear();
        u_long lNonBlocking = 1;
        ioctlsocket(m_listen, FIONBIO, &lNonBlocking);
        for (SOCKET s; (s = accept(m_listen, nullptr, nullptr)) != INVALID_SOCKET;)
            m_accepted.push_back(s), sockets.push_back(s);
    }
    std::vector<size_t> sizes;
    static char s_chunk[65536];
    for (SOCKET s : sockets) {
        size_t nSize = 0;
        for (;;) {
            // A generous wait: the rest comes as fast as the reading.
            fd_set readable = {1, {s}};
            timeval tv = {30, 0};
            if (select(0, &readable, nullptr, nullptr, &tv) <= 0)
                break;
            int n = recv(s, s_chunk, sizeof s_chunk, 0);
            if (n <= 0)
                break;
            nSize += size_t(n);
        }
        sizes.push_back(nSize);
    }
    return sizes;
}

std::string FormField(const std::string &request, const std::string &name)
{
    size_t nBody = request.find("\r\n\r\n");
    if (nBody == std::string::npos)
        return "";
    std::string body = "&" + request.substr(nBody + 4);
    size_t nAt = body.find("&" + name + "=");
    if (nAt == std::string::npos)
        return "";
    nAt += name.size() + 2;
    return body.substr(nAt, body.find('&', nAt) - nAt);
}
