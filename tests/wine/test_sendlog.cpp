// The support log sender against a local HTTP server of the test on
// port 80 of this kind's loopback address: the exact request, the "Thank" test, three attempts, the
// quiet ends when nothing listens or the host is unknown, and the ends of
// attempts against a server that stalls them.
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

// Sends a log and returns the milliseconds the sender ran; throws when it
// runs longer than dwBoundMs.
DWORD Send(const char *pszHost, const std::string &log, DWORD dwBoundMs = 60000)
{
    pszSupportHost = pszHost;
    char *pszText = static_cast<char *>(calloc(log.size() + 1, 1));
    memcpy(pszText, log.data(), log.size());
    DWORD dwStart = GetTickCount();
    EXPECT_EQ(StartSendLogThread(nullptr, "Find all fax modems log [Velmora]", "Please advise...",
                                 pszText),
              1);
    while (dwSendThreadId.load(std::memory_order_acquire) != 0) {
        if (GetTickCount() - dwStart > dwBoundMs)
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
    DWORD dwTook = Send(FormServerAddress(), "Log of Modem Responses\r\nIN : [OK] a&b");
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // No further attempt: it ended before a second reply wait could.
    EXPECT_LT(dwTook, 2 * SEND_LOG_REPLY_MS);
    const std::string &r = requests[0];
    size_t nEnd = r.find("\r\n\r\n");
    ASSERT_NE(nEnd, std::string::npos);
    std::string header = r.substr(0, nEnd + 4), body = r.substr(nEnd + 4);
    EXPECT_EQ(header, "POST /form/email.pl HTTP/1.1\r\nAccept: */*\r\nAccept-Language: en-us\r\n"
                      "Content-Type: application/x-www-form-urlencoded\r\n"
                      "User-Agent: Quandermill\r\nHost: " +
                          std::string(FormServerAddress()) +
                          "\r\nContent-Length: " + std::to_string(body.size()) +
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
    DWORD dwTook = Send(FormServerAddress(), "log");
    EXPECT_EQ(server.Requests().size(), 3u);
    EXPECT_GE(dwTook, 3 * 10000u - 500u);
}

TEST(SendLog, QuietEndsWithoutAServer)
{
    // Connection refused, or the name not resolved, three times: no attempt
    // waits for a reply.
    EXPECT_LT(Send(FormServerAddress(), "log"), SEND_LOG_REPLY_MS);
    EXPECT_LT(Send("no-such-host.invalid", "log"), SEND_LOG_REPLY_MS);
    EXPECT_EQ(StartNetworking(), 1);
}

namespace
{

struct Stall {
    const char *pszName;
    bool bFullBacklog; // else the server accepts and never reads
    size_t nLogBytes;
    DWORD dwAttemptMs; // the deadline that ends each attempt
    int nAccepted;
};

const Stall STALLS[] = {
    // Each attempt ends at its connect deadline: nothing else follows a
    // connect that never completes, so the time shows the three attempts.
    {"ConnectNeverCompletes", true, 1000, SEND_LOG_CONNECT_MS, 0},
    // Far more than the socket buffers of both ends hold: the sending stops.
    {"ServerNeverReads", false, 8u << 20, SEND_LOG_SENDING_MS, SEND_LOG_ATTEMPTS},
};

class SendLogStall : public ::testing::TestWithParam<Stall>
{
};

} // namespace

TEST_P(SendLogStall, EachAttemptEndsAtItsDeadline)
{
    const Stall &c = GetParam();
    StallingServer server(c.bFullBacklog);
    if (!server.Trouble().empty())
        GTEST_SKIP() << server.Trouble();
    const DWORD dwDesignedMs = SEND_LOG_ATTEMPTS * c.dwAttemptMs;
    // Bounded: three times the designed time, which only a hang passes.
    DWORD dwTook = Send(FormServerAddress(), std::string(c.nLogBytes, 'x'), 3 * dwDesignedMs);
    EXPECT_GE(dwTook, dwDesignedMs - 500);
    EXPECT_EQ(server.Accepted(), c.nAccepted);
    // No connection carried a whole request: nothing could thank the sender.
    for (size_t nBytes : server.Received())
        EXPECT_LT(nBytes, c.nLogBytes);
}

INSTANTIATE_TEST_SUITE_P(Stalls, SendLogStall, ::testing::ValuesIn(STALLS),
                         [](const ::testing::TestParamInfo<Stall> &info) {
                             return std::string(info.param.pszName);
                         });
