// Configuration file routines on real files under Wine: the file checks,
// read-only and locked files, the copy back and its retries, and the log
// entries each problem leaves.
#include "bench.h"
#include "inproc.h"

#include "common/profile.h"
#include "common/strutil.h"
#include "shell/settings.h"

#include <gtest/gtest.h>

namespace
{

const std::string ROOT = "C:\\vlmtest";
const std::string INI = ROOT + "\\vlmr.ini";

class Profile : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        DeleteTreeForTest(ROOT);
        UseTestFolders(ROOT);
    }
};

std::string Read(const char *pszSection, const char *pszKey, const char *pszDefault,
                 unsigned nSize = 260, const std::string &path = INI)
{
    char sz[260];
    unsigned n =
        My_GetPrivateProfileString(pszSection, pszKey, pszDefault, sz, nSize, path.c_str());
    EXPECT_EQ(n, strlen(sz));
    return sz;
}

// A handle that keeps others from writing (and, with no sharing, reading).
} // namespace

TEST_F(Profile, MissingFileGivesTheDefaultAndALogEntry)
{
    EXPECT_EQ(Read("Configure", "Key", "dflt  "), "dflt");
    EXPECT_EQ(Read("Configure", "Key", "   "), "");
    EXPECT_EQ(Read("Configure", "Key", nullptr), "");
    std::string log = TestLogText();
    EXPECT_NE(log.find("My_GetPrivateProfileString, version 14.10.01, error\r\n[Configure]\r\n"
                       "Default:Key=dflt  \r\n" +
                       INI + "\r\nfopen(pszProgramIni,r) could not open [" + INI + "].\r\nError: "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("We will return(dflt  )\r\n"), std::string::npos);
}

TEST_F(Profile, WritesAndReadsBack)
{
    ASSERT_EQ(My_WritePrivateProfileString("Configure", "Modem1ComPort", "3", INI.c_str()), 1);
    EXPECT_EQ(ReadFileBytes(INI), "\r\n[Configure]\r\nModem1ComPort=3\r\n");
    // The new copy took the file's name: no temporary file is left.
    EXPECT_FALSE(FileExists(ROOT + "\\vlmr.TMP"));
    ASSERT_EQ(My_WritePrivateProfileString("Handles", "TransHandle", nullptr, INI.c_str()), 1);
    ASSERT_EQ(My_WritePrivateProfileInt("Configure", "Negative", -5, INI.c_str()), 1);
    ASSERT_EQ(My_WritePrivateProfileULong("Configure", "Big", 4000000000u, INI.c_str()), 1);
    // Leading blank lines go; the key inserted at a blank line before the
    // next header leaves two empty lines there.
    EXPECT_EQ(ReadFileBytes(INI), "[Configure]\r\nModem1ComPort=3\r\nNegative=-5\r\n"
                                  "Big=4000000000\r\n\r\n\r\n[Handles]\r\nTransHandle=\r\n");
    EXPECT_EQ(Read("configure", "MODEM1COMPORT", "x"), "3");
    EXPECT_EQ(Read("Configure", "Modem1ComPort", "x", 1), "");
    EXPECT_EQ(My_GetPrivateProfileInt("Configure", "Negative", 7, INI.c_str()), -5);
    EXPECT_EQ(My_GetPrivateProfileULong("Configure", "Big", 7, INI.c_str()), 4000000000u);
    ASSERT_EQ(My_WritePrivateProfileString("Configure", nullptr, nullptr, INI.c_str()), 1);
    EXPECT_EQ(ReadFileBytes(INI), "[Handles]\r\nTransHandle=\r\n");
    std::string log = TestLogText();
    EXPECT_EQ(log.find("fputs"), std::string::npos);
    EXPECT_EQ(log.find("CopyFile"), std::string::npos);
}

TEST_F(Profile, NumberConversions)
{
    WriteFileBytes(INI, "[N]\r\nhex=0x1F\r\noct=010\r\ntext=abc\r\nsigned= -12x\r\n");
    EXPECT_EQ(My_GetPrivateProfileULong("N", "hex", 0, INI.c_str()), 31u);
    EXPECT_EQ(My_GetPrivateProfileULong("N", "oct", 0, INI.c_str()), 8u);
    EXPECT_EQ(My_GetPrivateProfileInt("N", "oct", 0, INI.c_str()), 10);
    EXPECT_EQ(My_GetPrivateProfileInt("N", "text", 5, INI.c_str()), 0);
    EXPECT_EQ(My_GetPrivateProfileInt("N", "signed", 5, INI.c_str()), -12);
    EXPECT_EQ(My_GetPrivateProfileInt("N", "missing", -3, INI.c_str()), -3);
    EXPECT_EQ(My_GetPrivateProfileULong("N", "missing", 4294967295u, INI.c_str()), 4294967295u);
}

TEST_F(Profile, MissingFolderAndFileAreCreatedAndLogged)
{
    const std::string dir = ROOT + "\\inst", ini = dir + "\\vlmr.ini";
    StrCopyN(InstallSettings.szThisComputersDir, dir.c_str(),
             sizeof InstallSettings.szThisComputersDir);
    ASSERT_EQ(My_WritePrivateProfileString("S", "K", "v", ini.c_str()), 1);
    EXPECT_EQ(ReadFileBytes(ini), "\r\n[S]\r\nK=v\r\n");
    std::string log = TestLogText();
    EXPECT_NE(log.find("My_WritePrivateProfileString, version 14.10.01, error\r\n[S]\r\nK=v\r\n" +
                       ini + "\r\naccess(szThisComputersDir,0) says [" + dir +
                       "] does not exist.\r\n"
                       "Error: "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("access(pszProgramIni,0) says [" + ini + "] does not exist."),
              std::string::npos);
    EXPECT_NE(log.find("open(pszProgramIni) says [" + ini + "] was created."), std::string::npos);
}

TEST_F(Profile, ReadOnlyFileIsMadeWritable)
{
    WriteFileBytes(INI, "[S]\r\nK=1\r\n");
    SetFileAttributesA(INI.c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_EQ(My_WritePrivateProfileString("S", "K", "2", INI.c_str()), 1);
    EXPECT_EQ(ReadFileBytes(INI), "[S]\r\nK=2\r\n");
    EXPECT_NE(TestLogText().find("access(pszProgramIni,6) says we do not have read-write "
                                 "permission to [" +
                                 INI + "].\r\nWe will try to chmod"),
              std::string::npos);
}

TEST_F(Profile, FileLockedByAnotherProgram)
{
    WriteFileBytes(INI, "[S]\r\nK=1\r\n");
    {
        Held held(INI, 0);
        EXPECT_EQ(Read("S", "K", "dflt"), "dflt");
        EXPECT_EQ(My_WritePrivateProfileString("S", "K", "2", INI.c_str()), 0);
    }
    EXPECT_EQ(ReadFileBytes(INI), "[S]\r\nK=1\r\n");
    std::string log = TestLogText();
    EXPECT_NE(log.find("fopen(pszProgramIni,r) could not open [" + INI +
                       "].\r\nWe are forced to return(FALSE)."),
              std::string::npos);
}

TEST_F(Profile, RefusedCopyBackIsTriedFiveTimes)
{
    WriteFileBytes(INI, "[S]\r\nK=1\r\n");
    DWORD dwStart;
    {
        Held held(INI, FILE_SHARE_READ); // readable, but not replaceable
        dwStart = GetTickCount();
        EXPECT_EQ(My_WritePrivateProfileString("S", "K", "2", INI.c_str()), 0);
    }
    DWORD dwTook = GetTickCount() - dwStart;
    EXPECT_GE(dwTook, 80u);
    EXPECT_EQ(ReadFileBytes(INI), "[S]\r\nK=1\r\n");
    EXPECT_EQ(ReadFileBytes(ROOT + "\\vlmr.TMP"), "[S]\r\nK=2\r\n");
    std::string log = TestLogText();
    for (int i = 1; i <= 5; i++)
        EXPECT_NE(log.find("CopyFile try " + std::to_string(i) + ", could not copy\r\n" + ROOT +
                           "\\vlmr.TMP\r\nto\r\n" + INI + "\r\nError: "),
                  std::string::npos)
            << "try " << i;
    EXPECT_EQ(CountOf(log, "CopyFile try"), 5);
}

// A full disk (the bench's 1 MiB drive N:) refuses the temporary copy's
// lines: the file is never replaced by the cut copy, and nothing is left.
TEST_F(Profile, FailedLineWriteNeverReplacesTheFile)
{
    if (SmallDrive().empty())
        GTEST_SKIP() << "no small drive N: (mounting a tmpfs needs root)";
    const std::string ini = "N:\\vlmtest_vlmr.ini";
    WriteFileBytes(ini, "[S]\r\nK=1\r\nL=2\r\n");
    FillDrive(SmallDrive(), 0);
    int nResult = My_WritePrivateProfileString("S", "K", "2", ini.c_str());
    DeleteFileA("N:\\filler.bin");
    EXPECT_EQ(nResult, 0);
    EXPECT_EQ(ReadFileBytes(ini), "[S]\r\nK=1\r\nL=2\r\n");
    EXPECT_FALSE(FileExists("N:\\vlmtest_vlmr.TMP"));
    // The file system refuses the lines when they are written, or at the
    // latest when they are flushed to the disk.
    std::string log = TestLogText();
    EXPECT_TRUE(log.find("fputs[1](N:\\vlmtest_vlmr.TMP)==EOF.") != std::string::npos ||
                log.find("fflush(N:\\vlmtest_vlmr.TMP)==EOF.") != std::string::npos)
        << log;
    EXPECT_EQ(log.find("CopyFile try"), std::string::npos);
    DeleteFileA(ini.c_str());
}

// A temporary file left by someone is never written through or appended
// to: it is removed and the copy made new.
TEST_F(Profile, LeftoverTemporaryFileIsNotReused)
{
    WriteFileBytes(INI, "[S]\r\nK=1\r\n");
    const std::string tmp = ROOT + "\\vlmr.TMP";
    WriteFileBytes(tmp, std::string(5000, 'x'));
    SetFileAttributesA(tmp.c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_EQ(My_WritePrivateProfileString("S", "K", "2", INI.c_str()), 1);
    EXPECT_EQ(ReadFileBytes(INI), "[S]\r\nK=2\r\n");
    EXPECT_FALSE(FileExists(tmp));
}

namespace
{
std::string s_readDuringWait;
bool s_bWriterBusy;
LRESULT CALLBACK ReaderWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_APP) {
        s_readDuringWait = s_bWriterBusy ? "ran inside the write" : Read("S", "K", "none");
        return 0;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}
} // namespace

TEST_F(Profile, RetryPauseDoesNotRunOtherProfileRoutines)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ReaderWndProc;
    wc.lpszClassName = "VlmProfileReader";
    RegisterClassA(&wc);
    HWND hWnd =
        CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    WriteFileBytes(INI, "[S]\r\nK=1\r\n");
    s_readDuringWait.clear();
    {
        Held held(INI, FILE_SHARE_READ);
        PostMessageA(hWnd, WM_APP, 0, 0); // would deadlock if handled during the retries
        s_bWriterBusy = true;
        EXPECT_EQ(My_WritePrivateProfileString("S", "K", "2", INI.c_str()), 0);
        s_bWriterBusy = false;
    }
    EXPECT_EQ(s_readDuringWait, "");
    MSG msg;
    while (PeekMessageA(&msg, hWnd, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    EXPECT_EQ(s_readDuringWait, "1");
    EXPECT_EQ(bProfileBusy, 0);
    DestroyWindow(hWnd);
}

// A read error is no end of the file (the bench makes M:\\ioerr\\vlmr.ini a
// file whose every read fails): the reader gives the default and logs it,
// and the writer leaves the file alone rather than replace it with a copy
// cut at the error.
TEST_F(Profile, ReadErrorIsNoEndOfFile)
{
    const std::string ini = "M:\\ioerr\\vlmr.ini";
    auto stillUnreadable = [&ini] {
        HANDLE h = CreateFileA(ini.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        char c;
        DWORD dwRead = 0;
        bool bFailed = h != INVALID_HANDLE_VALUE && !ReadFile(h, &c, 1, &dwRead, nullptr);
        CloseHandle(h);
        return bFailed;
    };
    ASSERT_TRUE(stillUnreadable()) << "the bench made no unreadable file";
    char szValue[64];
    My_GetPrivateProfileString("S", "K", "dflt", szValue, sizeof szValue, ini.c_str());
    EXPECT_STREQ(szValue, "dflt");
    EXPECT_EQ(My_WritePrivateProfileString("S", "K", "2", ini.c_str()), 0);
    EXPECT_TRUE(stillUnreadable()) << "the file was replaced";
    std::string log = TestLogText();
    EXPECT_NE(log.find("fgets(pszProgramIni) could not read [" + ini + "]."), std::string::npos)
        << log;
    EXPECT_NE(log.find("fgets(pszProgramIni) could not read [" + ini + "] to its end."),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("CopyFile try"), std::string::npos);
}
