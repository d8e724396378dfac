// The support log sender's name lookup against a resolver that takes every
// query and never answers (tests/wine/with_silent_resolver.sh): each attempt
// gives the lookup up at its deadline, so the sender ends after its three
// attempts, in-process and in the shipped program's stand-alone tester. A
// lookup without a bound would hold the first attempt for the resolver's
// 150 s, past the longest run the sender is allowed.
#include "bench.h"
#include "windriver.h"

#include "common/strutil.h"
#include "shell/settings.h"
#include "support/sendlog.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

const std::string QUERIES = "M:\\resolver_queries.txt";
// The program's own support host, as built (the in-process case replaces it).
const std::string SHIPPED_HOST = pszSupportHost;
const char SEND_QUESTION[] = "Click [Yes] to send this log to Quandermill for help.";

class Lookup : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!getenv("VLM_SILENT_RESOLVER"))
            GTEST_SKIP() << "run through with_silent_resolver.sh";
        ResetState();
    }
    void TearDown() override { ResetState(); }
};

std::string Queries()
{
    return FileExists(QUERIES) ? ReadFileBytes(QUERIES) : "";
}

// The three attempts, each ended by its lookup's deadline, in the log.
void ExpectThreeLookupsGivenUp(const std::string &log, const std::string &host)
{
    for (int nAttempt = 1; nAttempt <= SEND_LOG_ATTEMPTS; nAttempt++)
        EXPECT_NE(log.find("SendLogThread: attempt " + std::to_string(nAttempt) + ": the name [" +
                           host + "] was not looked up within 10 s; the attempt ends"),
                  std::string::npos)
            << nAttempt << "\n"
            << log;
    // The names went to the resolver: the lookups were real ones.
    EXPECT_NE(Queries().find(host + "\n"), std::string::npos) << Queries();
}

} // namespace

// The sender in this process, with a host that only the resolver could name.
TEST_F(Lookup, EachAttemptGivesTheLookupUpAtItsDeadline)
{
    const std::string folder = "C:\\velmora\\sessions";
    MakeFolders(folder);
    InstallSettingsRecord &s = InstallSettings;
    StrCopyN(s.szSessionsDir, folder.c_str(), sizeof s.szSessionsDir);
    FormatN(s.szMainLogPath, sizeof s.szMainLogPath, "%s\\main_log.txt", s.szSessionsDir);
    const char HOST[] = "forms.silent.test";
    pszSupportHost = HOST;
    char *pszText = static_cast<char *>(calloc(8, 1));
    memcpy(pszText, "log", 3);
    ASSERT_EQ(StartSendLogThread(nullptr, "Find all fax modems log [Velmora]", "Please advise...",
                                 pszText),
              1);
    // The sender's end is the event; its longest run is the bound of a hang.
    DWORD dwStart = GetTickCount();
    while (dwSendThreadId.load(std::memory_order_acquire) != 0) {
        ASSERT_LT(GetTickCount() - dwStart, SEND_LOG_LONGEST_MS) << "the sender did not end";
        Sleep(50);
    }
    WaitForSingleObject(hSendThread, INFINITE);
    CloseHandle(hSendThread);
    hSendThread = nullptr;
    ExpectThreeLookupsGivenUp(ReadFileBytes(s.szMainLogPath), HOST);
}

// The shipped program's tester: Yes to the send question, and the window
// closes once the sender has given up its three lookups.
TEST_F(Lookup, ShippedTesterEndsItsSending)
{
    // The 64-bit test build posts to 127.0.0.1 and looks no name up: the
    // 64-bit kind leaves this case out (WineTests.cmake).
    MakeFolders("M:\\work");
    std::string exe = "M:\\work\\vlminst.exe";
    ASSERT_TRUE(CopyFileA(InstallerPath().c_str(), exe.c_str(), FALSE));
    WriteRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.txt", "", "txtfile");
    Process p = StartProcess(exe, "ModemTester", "C:\\");
    // No modems: the search ends on its own.
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora", IDYES, 300000), SEND_QUESTION);
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora", IDOK),
              "The log is being sent to Quandermill...");
    EXPECT_EQ(p.WaitExit(INFINITE), 0u);
    CloseWindowsTitled("Modem.txt");
    DeleteRegTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.txt");
    ExpectThreeLookupsGivenUp(ReadFileBytes("C:\\velmora\\sessions\\main_log.txt"), SHIPPED_HOST);
}
