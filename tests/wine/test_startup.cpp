// Start-up of the real vlminst.exe: run modes by command line, the paths on
// the Windows drive, the configuration file and log lines it leaves, and the
// closing of a running fax application (the sample vlmr.exe).
#include "bench.h"
#include "installcheck.h"
#include "windriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace
{

const std::string DIR = "C:\\velmora";
const std::string INI = DIR + "\\vlmr.ini";
const std::string LOG = DIR + "\\sessions\\main_log.txt";
const char CLOSING[] = "Closing [Velmora] as it can not be running while doing this operation...";

class Startup : public ::testing::Test
{
  protected:
    void SetUp() override { ResetState(); }
    void TearDown() override { ResetState(); }
};

Process StartInstaller(const std::string &args, const std::string &exe = InstallerPath())
{
    return StartProcess(exe, args, "C:\\");
}

// Starts the sample application in a folder and waits until it has
// published its window handle.
Process StartSampleApp(const std::string &folder)
{
    MakeFolders(folder);
    CopyFileA((BinDir() + "\\vlmr.exe").c_str(), (folder + "\\vlmr.exe").c_str(), FALSE);
    Process app = StartProcess(folder + "\\vlmr.exe", "", folder);
    for (int i = 0; i < 250; i++) {
        char sz[32] = "";
        GetPrivateProfileStringA("Handles", "TransHandle", "0", sz, sizeof sz,
                                 (folder + "\\vlmr.ini").c_str());
        if (strcmp(sz, "0") != 0)
            return app;
        Sleep(20);
    }
    throw DriverError("the sample application did not publish its window");
}

} // namespace

TEST_F(Startup, RunModeByCommandLine)
{
    struct Case {
        const char *pszArgs, *pszTitle;
        bool bWaitsFirst;
        bool bHandsOver; // the first stage starts its copy in the installation folder
        const char *pszBoxCaption, *pszBoxText; // a question answered No or a message
        DWORD dwExit; // an undone installation: failed (cut off) or cancelled
    } cases[] = {
        {"", nullptr, false, true, nullptr, nullptr, 1603},
        {"StartInstall now", nullptr, false, true, nullptr, nullptr, 1603},
        {"UnInstall", nullptr, false, false, "Velmora Installation",
         "Source File:\nC:\\velmora\\vlminst.exe\nis missing!", 0},
        {"UNINSTALL2", "Velmora UnInstalling", false, false, "Velmora",
         "Do you really want to UnInstall Velmora?", 0},
        {"uninstall2", "Velmora UnInstalling", false, false, "Velmora",
         "Do you really want to UnInstall Velmora?", 0},
        {"StartInstall", "Velmora Installation", true, false, nullptr, nullptr, 1602},
        {"startinstall", "Velmora Installation", true, false, nullptr, nullptr, 1602},
    };
    // From the start to the main window: with and without the first wait,
    // the quickest of two starts each, so that a moment of load on the
    // machine does not decide.
    DWORD dwWaiting = MAXDWORD, dwNotWaiting = MAXDWORD;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("command line [") + c.pszArgs + "]");
        ResetState();
        DWORD dwStart = GetTickCount();
        Process p = StartInstaller(c.pszArgs);
        HWND hWnd = nullptr;
        if (c.pszTitle) {
            // The question of UnInstall2 may already disable it.
            for (DWORD dw = GetTickCount(); !(hWnd = FindDialogAnyState(p.Pid(), c.pszTitle));
                 Sleep(20))
                ASSERT_LT(GetTickCount() - dw, DEFAULT_WAIT_MS) << c.pszTitle;
            DWORD dwShown = GetTickCount() - dwStart;
            if (c.bWaitsFirst) {
                EXPECT_GE(dwShown, 1128u);
                dwWaiting = std::min(dwWaiting, dwShown);
            } else {
                dwNotWaiting = std::min(dwNotWaiting, dwShown);
            }
            Sleep(300); // the window settles after its first idle moment
            EXPECT_TRUE(IsZoomed(hWnd));
        }
        if (c.pszBoxCaption) {
            EXPECT_EQ(AnswerMessageBox(p.Pid(), c.pszBoxCaption, c.pszTitle ? IDNO : IDOK),
                      c.pszBoxText);
        } else if (hWnd) {
            // Closing the installation cancels it: what it did is undone.
            PostMessageA(hWnd, WM_CLOSE, 0, 0);
            EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora Installation", IDOK),
                      "Conditions Prevented Proper Installation.\n\nThe computer has been put "
                      "back as it was before the installation began.");
        }
        // The first stage waits for its copy: stopped, the copy's
        // installation is undone by the first stage.
        if (c.bHandsOver) {
            EXPECT_TRUE(EndStartedInstaller());
            EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora Installation", IDOK),
                      "The last installation of Velmora was cut off before it could finish.\n\nThe "
                      "computer has been put back as it was before that installation began.");
        }
        EXPECT_EQ(p.WaitExit(), c.dwExit);
    }
    ExpectLongerBy(dwWaiting, dwNotWaiting, 1128);
}

TEST_F(Startup, PathsLogAndConfigurationFile)
{
    SetWindowsVersion("vlminst.exe", "winxp");
    Process p = StartInstaller("");
    // The copy the first stage started runs the wizard.
    HWND hCopy = WaitForDialog(0, "Velmora Installation");
    ASSERT_TRUE(FileExists(INI));
    EXPECT_EQ(ReadFileBytes(INI), "");
    // Stopped, the installation is undone: the file it made goes.
    EndProcessOfWindow(hCopy);
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora Installation", IDOK),
              "The last installation of Velmora was cut off before it could finish.\n\nThe "
              "computer has been put back as it was before that installation began.");
    ASSERT_EQ(p.WaitExit(), 1603u);
    // The first stage has ended too: its "ending" line is there.
    std::string log = ReadFileBytes(LOG);
    EXPECT_EQ(log.find("Velmora version 14.10.01\r\n"), 0u);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        log, m, std::regex("Velmora, Version 14\\.10\\.01, Install\\[(\\d+)\\] starting")))
        << log;
    EXPECT_NE(log.find("Velmora, Version 14.10.01, Install[" + m[1].str() + "] ending"),
              std::string::npos);
    const std::string platform = Windows64() ? "64bit, CPU: AMD64" : "32bit, CPU: x86";
    EXPECT_NE(log.find("GetWindowsPlatform [Windows Type: 2.5.1 - QM:14.10.01] [Windows XP, " +
                       platform + "]"),
              std::string::npos)
        << log;
    // The very first entry creates the log before detection: empty platform line.
    EXPECT_NE(log.find("\r\n\r\nSession Log File: " + LOG), std::string::npos);
    EXPECT_FALSE(FileExists(INI));

    // Another installation leaves an existing configuration file as it is.
    ResetState();
    MakeFolders(DIR);
    WriteFileBytes(INI, "[Configure]\r\nKeep=1\r\n");
    Process again = StartInstaller("");
    hCopy = WaitForDialog(0, "Velmora Installation");
    EXPECT_EQ(ReadFileBytes(INI), "[Configure]\r\nKeep=1\r\n");
    EndProcessOfWindow(hCopy);
    EXPECT_EQ(AnswerMessageBox(again.Pid(), "Velmora Installation", IDOK),
              "The last installation of Velmora was cut off before it could finish.\n\nThe "
              "computer has been put back as it was before that installation began.");
    ASSERT_EQ(again.WaitExit(), 1603u);
    EXPECT_EQ(ReadFileBytes(INI), "[Configure]\r\nKeep=1\r\n");
    // The first stage and the copy it started.
    EXPECT_EQ(CountOf(ReadFileBytes(LOG), "starting"), 2);
}

TEST_F(Startup, NoRunningApplicationMeansNoMessage)
{
    for (const char *pszIni :
         {"", "[Handles]\r\nTransHandle=\r\n", "[Handles]\r\nTransHandle=0\r\n"}) {
        MakeFolders(DIR);
        WriteFileBytes(INI, pszIni);
        Process p = StartInstaller("StartInstall");
        HWND hWnd = WaitForDialog(p.Pid(), "Velmora Installation");
        EXPECT_EQ(FindDialog(p.Pid(), "Velmora"), nullptr);
        CloseMainWindow(p, hWnd);
    }
}

// The running application is asked to close, and the installer checks
// every 500 ms, eleven times at most, whether it has gone: an application
// that closes ends the checks at the first one that reads 0 (also on NT 3.51
// and NT 4, which name the application's process by their own list of
// processes); one whose window does not answer (its thread is held) is
// waited for all eleven times.
TEST_F(Startup, RunningApplicationIsClosedOrWaitedFor)
{
    struct Case {
        const char *pszVersion;
        bool bHangs;
        DWORD dwWaited;
    } cases[] = {{"", false, 0}, {"nt40", false, 0}, {"nt351", false, 0}, {"", true, 0}};
    for (Case &c : cases) {
        SCOPED_TRACE(std::string(c.pszVersion) + (c.bHangs ? " hangs" : " closes"));
        ResetState();
        SetWindowsVersion("vlminst.exe", c.pszVersion);
        Process app = StartSampleApp(DIR);
        HANDLE hThread = nullptr;
        if (c.bHangs) {
            HWND hApp = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(
                strtoul(IniText(INI, "Handles", "TransHandle").c_str(), nullptr, 10)));
            hThread =
                OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetWindowThreadProcessId(hApp, nullptr));
            ASSERT_NE(hThread, nullptr);
            SuspendThread(hThread);
        }
        Process p = StartInstaller("StartInstall");
        EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora", IDOK), CLOSING);
        DWORD dwAnswered = GetTickCount();
        HWND hWnd = WaitForDialog(p.Pid(), "Velmora Installation", 20000);
        c.dwWaited = GetTickCount() - dwAnswered;
        if (hThread) {
            ResumeThread(hThread);
            CloseHandle(hThread);
        } else {
            EXPECT_EQ(app.WaitExit(5000), 0u);
        }
        CloseMainWindow(p, hWnd);
    }
    SetWindowsVersion("vlminst.exe", nullptr);
    for (int i = 0; i < 3; i++)
        EXPECT_LT(cases[i].dwWaited, 11 * 500u) << cases[i].pszVersion;
    EXPECT_GE(cases[3].dwWaited, 11 * 500u - 600u); // the box may be answered late in a wait
    ExpectLongerBy(cases[3].dwWaited, cases[0].dwWaited, 10 * 500u);
}

namespace
{
int s_nCloseCommands = 0;
LRESULT CALLBACK CountCloseCommands(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_COMMAND && LOWORD(wParam) == 65000)
        s_nCloseCommands++;
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}
} // namespace

// After a crash TransHandle may name no window, or one that another program
// has since been given: nothing is posted to it, nothing is shown and
// nothing waits; the log says why.
TEST_F(Startup, StaleTransHandleIsLeftAlone)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = CountCloseCommands;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VlmOtherProgram";
    RegisterClassA(&wc);
    HWND hOther = CreateWindowA("VlmOtherProgram", "another program", WS_OVERLAPPED, 0, 0, 10, 10,
                                nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(hOther, nullptr);
    char szSelf[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, szSelf, sizeof szSelf);
    const std::string self = strrchr(szSelf, '\\') + 1;
    const std::string hOtherText = std::to_string(reinterpret_cast<ULONG_PTR>(hOther));
    struct Case {
        const char *pszName, *pszVersion;
        unsigned long ulHandle;
        std::string logged;
    } cases[] = {
        {"no window", "", 4242ul, "CloseRunningApp: TransHandle 4242 is no window: nothing runs."},
        // Named by its program file, or on NT 3.51 and NT 4 by NT's own list
        // of processes, which holds the file's name only.
        {"another program's window", "",
         static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(hOther)),
         "\\" + self + "], not of vlmr.exe: left alone."},
        {"another program's window, NT 4", "nt40",
         static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(hOther)),
         "TransHandle " + hOtherText + " is a window of [" + self + "], not of vlmr.exe"},
        {"another program's window, NT 3.51", "nt351",
         static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(hOther)),
         "TransHandle " + hOtherText + " is a window of [" + self + "], not of vlmr.exe"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        ResetState();
        SetWindowsVersion("vlminst.exe", c.pszVersion);
        MakeFolders(DIR);
        WriteFileBytes(INI, "[Handles]\r\nTransHandle=" + std::to_string(c.ulHandle) + "\r\n");
        s_nCloseCommands = 0;
        Process p = StartInstaller("StartInstall");
        HWND hWnd = WaitForDialog(p.Pid(), "Velmora Installation");
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        EXPECT_EQ(FindDialog(p.Pid(), "Velmora"), nullptr);
        EXPECT_EQ(s_nCloseCommands, 0);
        EXPECT_NE(ReadFileBytes(LOG).find(c.logged), std::string::npos) << ReadFileBytes(LOG);
        CloseMainWindow(p, hWnd);
    }
    DestroyWindow(hOther);
}

// Started by a command line that names the program unquoted, in a folder
// whose name has letters beyond ASCII: the argument is still found.
TEST_F(Startup, ModemTesterUsesTheConfigurationOfItsOwnDrive)
{
    MakeFolders("M:\\work");
    const wchar_t *pszFolder = L"M:\\work\\v\u00e9lo";
    ASSERT_TRUE(CreateDirectoryW(pszFolder, nullptr));
    char szFolder[MAX_PATH];
    ASSERT_GT(
        WideCharToMultiByte(CP_ACP, 0, pszFolder, -1, szFolder, sizeof szFolder, nullptr, nullptr),
        0);
    std::string folder = szFolder;
    ASSERT_GT(static_cast<unsigned char>(folder[9]), 127u) << folder;
    std::string exe = folder + "\\vlminst.exe";
    ASSERT_TRUE(CopyFileA(InstallerPath().c_str(), exe.c_str(), FALSE));
    Process app = StartSampleApp("M:\\velmora");
    Process p = StartCommandLine(exe + " ModemTester", "C:\\");
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora", IDOK), CLOSING);
    EXPECT_EQ(app.WaitExit(5000), 0u);
    // Then the tester searches every port (none is mapped here), keeps its
    // log in the data folder beside the program and offers to send it.
    WaitForDialog(p.Pid(), "Searching for COM-Ports and Modems");
    // A search over 256 ports: 15 s at least, several times that emulated on
    // a busy machine.
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora", IDYES, 240000),
              "Click [Yes] to send this log to Quandermill for help.");
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora", IDOK),
              "The log is being sent to Quandermill...");
    EXPECT_EQ(p.WaitExit(), 0u);
    EXPECT_EQ(CountOf(ReadFileBytes(folder + "\\data\\Modem.txt"), "no UART or modem."), 256);
}
