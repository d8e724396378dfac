// A local HTTP form server for the support log tests.
#include "formserver.h"

#include <cstdlib>
#include <stdexcept>

FormServer::FormServer(std::string reply) : m_reply(std::move(reply))
{
    WSADATA wsa;
    WSAStartup(MAKEWORD(1, 1), &wsa);
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    BOOL bReuse = TRUE;
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<char *>(&bReuse),
               sizeof bReuse);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(80);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        listen(m_listen, 4) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1:80, error " +
                                 std::to_string(WSAGetLastError()));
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
