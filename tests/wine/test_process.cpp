// RunProgram: a program in a folder with a blank starts with its argument;
// a program that cannot start gives the "Unable to Execute" message.
#include "bench.h"
#include "inproc.h"

#include "common/vendor.h"
#include "shell/process.h"

#include <gtest/gtest.h>

namespace
{
// CreateProcess splits an unquoted command line at blanks, so it would first try C:\vlm as the
// program here.
const std::string DIR = "C:\\vlm run";
}

TEST(RunProgram, QuotedPathWithBlankStartsTheProgram)
{
    DeleteTreeForTest(DIR);
    MakeFolders(DIR);
    ASSERT_TRUE(CopyFileA((BinDir() + "\\vlmr.exe").c_str(), (DIR + "\\vlmr.exe").c_str(), FALSE));
    std::string box = WithMessageBoxAnswer(
        "Velmora", IDOK,
        [&] {
            EXPECT_EQ(RunProgram(nullptr, (DIR + "\\vlmr.exe").c_str(), "AutoStart", DIR.c_str(),
                                 SW_SHOWNORMAL),
                      1);
        },
        500);
    EXPECT_EQ(box, "");
    EXPECT_EQ(WaitForWholeLines(DIR + "\\started.log"), "AutoStart\r\n");
    // Close the sample application through its contract.
    char sz[32] = "";
    // The empty start value forces a first read, and "0", the default for a missing file or key,
    // keeps the loop going. It gives up after 250 pauses of 20 ms, about 5 seconds.
    for (int i = 0; i < 250 && (!*sz || !strcmp(sz, "0")); i++) {
        Sleep(20);
        GetPrivateProfileStringA("Handles", "TransHandle", "0", sz, sizeof sz,
                                 (DIR + "\\vlmr.ini").c_str());
    }
    // If the wait ran out, "0" becomes a null handle and the IsWindow check below ends the test.
    HWND hApp = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(strtoul(sz, nullptr, 10)));
    ASSERT_TRUE(IsWindow(hApp));
    PostMessageA(hApp, WM_COMMAND, MAKEWPARAM(ID_CLOSE_APP, 0), 0);
    // PostMessage returns before the application has handled the command, so its window needs time
    // to go.
    for (int i = 0; i < 250 && IsWindow(hApp); i++)
        Sleep(20);
    EXPECT_FALSE(IsWindow(hApp));
    DeleteTreeForTest(DIR);
}

TEST(RunProgram, FailureMessage)
{
    // Neither 0 nor 1, so the check for 0 also proves that the call assigned its result.
    int nResult = -1;
    std::string box = WithMessageBoxAnswer("Velmora", IDOK, [&] {
        nResult = RunProgram(nullptr, "C:\\no such folder\\vlminst.exe", "StartInstall", "C:\\",
                             SW_SHOWNORMAL);
    });
    EXPECT_EQ(nResult, 0);
    EXPECT_EQ(box, "Unable to Execute:\n\"C:\\no such folder\\vlminst.exe\" StartInstall\n\n"
                   "CreateProcess returned FALSE.\n\n" VLM_SUPPORT_LINE);
}
