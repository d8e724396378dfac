// The support log sender against a local HTTP server of the test on
// 127.0.0.1:80: the exact request, the "Thank" test, three attempts, and the
// quiet ends when nothing listens or the host is unknown.
#include "bench.h"
#include "formserver.h"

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
