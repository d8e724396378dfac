// The support log sender against a local HTTP server of the test on
// 127.0.0.1:80: the exact request, the "Thank" test, three attempts, and the
// quiet ends when nothing listens or the host is unknown.
#include "bench.h"

#include "common/strutil.h"
#include "shell/settings.h"
#include "support/sendlog.h"

#include <gtest/gtest.h>
#include <winsock.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

class FormServer
{
  public:
    explicit FormServer(std::string reply) : m_reply(std::move(reply))
    {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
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
    ~FormServer()
    {
        m_bStop = true;
        closesocket(m_listen);
        m_thread.join();
    }
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

  private:
    void Serve()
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

    std::string m_reply;
    SOCKET m_listen;
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
};

// Sends a log and returns the milliseconds the sender ran.
DWORD Send(const char *pszHost, const std::string &log)
{
    pszSupportHost = pszHost;
    char *pszText = static_cast<char *>(calloc(log.size() + 1, 1));
    memcpy(pszText, log.data(), log.size());
    DWORD dwStart = GetTickCount();
    EXPECT_EQ(StartSendLogThread(nullptr, "Find all fax modems log [Velmora]", "Please advise...",
                                 pszText),
              1);
    while (dwSendThreadId.load(std::memory_order_acquire) != 0) {
        if (GetTickCount() - dwStart > 60000)
            throw std::runtime_error("the sender did not end");
        Sleep(20);
    }
    WaitForSingleObject(hSendThread, 5000);
    CloseHandle(hSendThread);
    hSendThread = nullptr;
    return GetTickCount() - dwStart;
}

const char THANKS[] =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<html>tHaNk you!</html>\r\n";

} // namespace

TEST(SendLog, ExactRequestAndSuccessAtTheFirstAttempt)
{
    StrCopyN(InstallSettings.szPlatformText, "Windows XP, 32bit, CPU: x86",
             sizeof InstallSettings.szPlatformText);
    FormServer server(THANKS);
    DWORD dwTook = Send("127.0.0.1", "Log of Modem Responses\r\nIN : [OK] a&b");
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_LT(dwTook, 5000u);
    const std::string &r = requests[0];
    size_t nEnd = r.find("\r\n\r\n");
    ASSERT_NE(nEnd, std::string::npos);
    std::string header = r.substr(0, nEnd + 4), body = r.substr(nEnd + 4);
    EXPECT_EQ(header, "POST /form/email.pl HTTP/1.1\r\nAccept: */*\r\nAccept-Language: en-us\r\n"
                      "Content-Type: application/x-www-form-urlencoded\r\n"
                      "User-Agent: Quandermill\r\nHost: 127.0.0.1\r\nContent-Length: " +
                          std::to_string(body.size()) +
                          "\r\nConnection: Keep-Alive\r\nCache-Control: no-cache\r\n\r\n");
    RECT rc;
    GetWindowRect(GetDesktopWindow(), &rc);
    std::string info =
        "------------+start+info+------------%0D%0AWIN+-+Windows+XP%2C+32bit%2C+CPU%3A+"
        "x86+-+%5B" +
        std::to_string(rc.right - rc.left) + "+X+" + std::to_string(rc.bottom - rc.top) +
        "%5D%0D%0AAPP+-+Velmora+-+14.10.01%0D%0AUSE+-++%28%29%0D%0ASUB+-+Find+all+"
        "fax+modems+log+%5BVelmora%5D%0D%0AMSG+-+Please+advise...%0D%0A-------------"
        "+end+info+-------------";
    EXPECT_EQ(body, "ToName=Support+Team&szEmailBodyInfo=" + info +
                        "&FromName=&FromEmail=&Subject=Find+all+fax+modems+log+%5BVelmora%5D"
                        "&EmailBody=Log+of+Modem+Responses%0D%0AIN+%3A+%5BOK%5D+a%26b");
}

TEST(SendLog, ThreeAttemptsWhenNobodyThanks)
{
    FormServer server("HTTP/1.1 200 OK\r\n\r\nreceived, will look at it\r\n");
    DWORD dwTook = Send("127.0.0.1", "log");
    EXPECT_EQ(server.Requests().size(), 3u);
    EXPECT_GE(dwTook, 3 * 10000u - 500u);
}

TEST(SendLog, QuietEndsWithoutAServer)
{
    EXPECT_LT(Send("127.0.0.1", "log"), 5000u);            // connection refused, three times
    EXPECT_LT(Send("no-such-host.invalid", "log"), 5000u); // name not resolved
    EXPECT_EQ(StartNetworking(), 1);
}
