// The unattended runs of the real vlminst.exe: the installation from an
// answer file (with and without /Silent), its exit codes and restart
// policies, answer files that are refused before anything changes, the quiet
// uninstall, and command lines that only resemble the new switch. No time
// limits here: ctest's bounds the whole program.
#include "../../resources/install.h"
#include "../../resources/pages.h"
#include "bench.h"
#include "installcheck.h"
#include "windriver.h"

#include "shell/shortcuts.h"

#include <gtest/gtest.h>
#include <winspool.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace
{

const std::string DIR = "C:\\velmora";
const std::string INI = DIR + "\\vlmr.ini";
const std::string LOG = DIR + "\\sessions\\main_log.txt";
const std::string DEPLOY = "C:\\deploy";
const DWORD NO_LIMIT = INFINITE;

class Unattended : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ResetState();
        DeleteTreeForTest(DEPLOY);
        MakeFolders(DEPLOY);
    }
    void TearDown() override
    {
        CloseStartedApplication();
        WaitUntilNoneRuns("vlminst.exe");
        ResetState();
        DeleteTreeForTest(DEPLOY);
    }
};

std::string ToBackslashes(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string ExampleFolder()
{
    return ToBackslashes(VLM_TEST_RESOURCES_DIR);
}

// An answer file in the deployment folder.
std::string WriteAnswers(const std::string &name, const std::string &text)
{
    std::string path = DEPLOY + "\\" + name;
    WriteFileBytes(path, text);
    return path;
}

std::string Log()
{
    return FileExists(LOG) ? ReadFileBytes(LOG) : "";
}

// The first stage from the test programs' folder, with a Windows version.
Process StartFirstStage(const std::string &args, const char *pszVersion = "winxp",
                        const std::string &folder = "C:\\")
{
    SetWindowsVersion("vlminst.exe", pszVersion);
    return StartProcess(InstallerPath(), args, folder);
}

// The files, folders and settings an installation touches, as text lines;
// the session log, which reports the refusal, is left out.
std::vector<std::string> Snapshot()
{
    std::vector<std::string> lines;
    std::function<void(const std::string &)> list = [&](const std::string &folder) {
        WIN32_FIND_DATAA fd;
        HANDLE hFind = FindFirstFileA((folder + "\\*").c_str(), &fd);
        if (hFind == INVALID_HANDLE_VALUE)
            return;
        do {
            std::string name = fd.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string path = folder + "\\" + name;
            if (path == LOG || path == DIR + "\\sessions")
                continue;
            lines.push_back(path + "|" + std::to_string(fd.nFileSizeLow) + "|" +
                            std::to_string(fd.ftLastWriteTime.dwLowDateTime));
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                list(path);
        } while (FindNextFileA(hFind, &fd));
        FindClose(hFind);
    };
    for (const std::string &folder :
         {DIR, std::string("C:\\qmfax"), std::string("M:"), ShellPath(FOLDER_DESKTOP),
          ShellPath(FOLDER_PROGRAMS), ShellPath(FOLDER_STARTUP)})
        list(folder);
    for (const char *pszValue : {"DisplayName", "UninstallString", "QuietUninstallString"})
        lines.push_back(std::string("entry ") + pszValue + "=" + EntryText(pszValue));
    std::string value = "<none>";
    ReadRegString(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Devices",
                  XpPrinter(), &value);
    lines.push_back("devices=" + value);
    char szWinIni[MAX_PATH];
    GetWindowsDirectoryA(szWinIni, sizeof szWinIni);
    std::string winIni = std::string(szWinIni) + "\\win.ini";
    lines.push_back("win.ini=" + (FileExists(winIni) ? ReadFileBytes(winIni) : ""));
    DWORD dwNeeded = 0, dwCount = 0;
    EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &dwNeeded, &dwCount);
    std::vector<BYTE> buf(dwNeeded + 1);
    if (EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, buf.data(), dwNeeded, &dwNeeded, &dwCount))
        for (DWORD i = 0; i < dwCount; i++)
            lines.push_back(std::string("printer ") +
                            reinterpret_cast<PRINTER_INFO_4A *>(buf.data())[i].pPrinterName);
    std::sort(lines.begin(), lines.end());
    return lines;
}

const char MULTIPLE_WS2[] = "[Install]\r\n"
                            "InstallType=Multiple\r\n"
                            "Workstation=2\r\n"
                            "DateFormat=UK\r\n"
                            "TimeFormat=24Hour\r\n"
                            "ServerDrive=M:\r\n"
                            "SenderName=Second Floor\r\n"
                            "FaxId=5550102\r\n"
                            "SendMethod=Internet\r\n"
                            "Restart=Never\r\n";

std::string SingleWith(const std::string &lines)
{
    return "[Install]\r\nInstallType=Single\r\nSenderName=Policy Test\r\nFaxId=5550101\r\n"
           "Modem=None\r\n" +
           lines;
}

// A silent single-computer run from a fresh state with the given restart policy.
Process StartWithRestartPolicy(const char *pszPolicy, const char *pszVersion)
{
    ResetState();
    std::string answers =
        WriteAnswers("policy.ini", SingleWith(std::string("Restart=") + pszPolicy + "\r\n"));
    return StartFirstStage("/Answers=" + answers + " /Silent", pszVersion);
}

} // namespace

// The shipped example, silently, by a relative name from its own folder; then
// the quiet uninstall from the entry in the list of installed programs. Both
// leave what the wizard's whole cycle leaves (the same table), and no window
// of the installer ever shows.
TEST_F(Unattended, SilentExampleThenQuietUninstall)
{
    WindowWatch watch;
    Process first =
        StartFirstStage("/Answers=answers-example.ini /Silent", "winxp", ExampleFolder());
    EXPECT_EQ(first.WaitExit(NO_LIMIT), 3010u); // XP: Windows must restart
    ExpectInstalled("Example Company", "5550100");
    std::string log = Log();
    EXPECT_NE(log.find("Answer file [" + ExampleFolder() +
                       "\\answers-example.ini] taken for an "
                       "unattended installation, silent:"),
              std::string::npos)
        << log;
    for (const std::string &decision : std::vector<std::string>{
             "Answer file: InstallType=Single: single-computer installation",
             "Answer file: Platform=Detected: platform 7",
             "Answer file: byWinType 7: printer [" + XpPrinter() + "], driver stem " +
                 XpDriverStem(),
             "Answer file: Workstation=1, DateFormat=USA, TimeFormat=AmPm",
             "Answer file: SenderName=Example Company, FaxId=5550100", "Looking for modems start",
             "Answer file: Modem=Search: no modem found",
             "Answer file: Restart=Never: no restart; Windows must restart",
             "StartInstall /Answers=\"" + ExampleFolder() +
                 "\\answers-example.ini\" /Silent ended with exit code 3010"})
        EXPECT_NE(log.find(decision), std::string::npos) << decision;
    EXPECT_EQ(log.find("RebootComputer"), std::string::npos);

    // The quiet uninstall while the fax application runs: its notice goes
    // to the log, and the first process ends with the result.
    ASSERT_TRUE(AddTestPrinter(XpPrinter()));
    std::string quiet = EntryText("QuietUninstallString");
    std::string exe = quiet.substr(1, quiet.find('"', 1) - 1);
    Process p = StartProcess(exe, quiet.substr(quiet.find('"', 1) + 2), "C:\\");
    EXPECT_EQ(p.WaitExit(NO_LIMIT), 0u);
    WaitUntilNoneRuns("vlminst.exe");
    ExpectUninstalled();
    std::vector<std::string> copies = UninstallerCopyFolders();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(FileExists(copies[0] + "\\vlminst.exe"));
    EXPECT_EQ(watch.Stop(), "");
}

// A custom installation of workstation 2 with the progress window shown:
// only dialog 210 and the main window appear, no page, no question.
TEST_F(Unattended, CustomWorkstationTwo)
{
    std::string answers = WriteAnswers("ws2.ini", MULTIPLE_WS2);
    WindowWatch watch;
    Process first = StartFirstStage("/Answers=" + answers);
    HWND hRun =
        WaitForDialogWithItem(0, "Velmora Installation 14.10.01", IDC_INSTALL_BAR, NO_LIMIT);
    EXPECT_NE(hRun, nullptr);
    EXPECT_EQ(first.WaitExit(NO_LIMIT), 3010u);
    WaitUntilNoneRuns("vlminst.exe");
    EXPECT_EQ(watch.Stop(),
              "[Velmora Installation] [Velmora Installation 14.10.01 [install run]] ");

    for (const char *pszFolder : {"M:\\velmora\\faxin", "M:\\velmora\\faxout", "M:\\velmora\\queue",
                                  "C:\\velmora\\messages", "C:\\velmora\\data"})
        EXPECT_TRUE(FolderExists(pszFolder)) << pszFolder;
    EXPECT_FALSE(FolderExists("C:\\velmora\\queue"));
    EXPECT_EQ(IniText(INI, "Paths", "ServerDrive"), "M:");
    EXPECT_EQ(IniText(INI, "Configure", "FaxFromName"), "Second Floor");
    EXPECT_EQ(IniText(INI, "Configure", "Modem1OurTSI_CSI"), "5550102");
    EXPECT_EQ(IniText(INI, "Configure", "SendFaxByInternet"), "1");
    EXPECT_EQ(IniText(INI, "Configure", "Modem1ComPort"), "0");
    EXPECT_EQ(EntryText("QuietUninstallString"), "\"" + DIR + "\\vlminst.exe\" UnInstall /Silent");
    std::string log = Log();
    for (const char *pszDecision :
         {"Answer file: InstallType=Multiple: multiple-workstation installation",
          "Answer file: Workstation=2, DateFormat=UK, TimeFormat=24Hour",
          "Answer file: ServerDrive=M:: server folder M:\\velmora",
          "Answer file: SendMethod=Internet: SendFaxByInternet 1"})
        EXPECT_NE(log.find(pszDecision), std::string::npos) << pszDecision;
    // Workstation 2 has no modem page: no search, no modem decision.
    EXPECT_EQ(log.find("Looking for modems"), std::string::npos);
    EXPECT_EQ(log.find("Answer file: Modem="), std::string::npos);
}

// A platform other than the detected one is taken as the platform page
// takes it after its question, and a COM port with an entry of the modem
// list gives the modem keys as the modem page does; both are logged.
TEST_F(Unattended, NamedPlatformAndModem)
{
    std::string answers = WriteAnswers(
        "named.ini", SingleWith("Platform=Win95\r\nModemName=MultiTech II, MultiModem, class "
                                "2\r\nFlowControl=XonXoff\r\nClassOverride=Class2\r\n"
                                "WaitForDialTone=No\r\n")
                         .replace(SingleWith("").find("Modem=None"), 10, "Modem=COM3"));
    Process first = StartFirstStage("/Answers=" + answers + " /Silent");
    // Windows 95/98/ME: nothing asks for a restart there.
    EXPECT_EQ(first.WaitExit(NO_LIMIT), 0u);
    WaitUntilNoneRuns("vlminst.exe");
    std::string devices = "<none>";
    ReadRegString(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Devices",
                  "Quandermill Print to Fax", &devices);
    EXPECT_EQ(devices, "kx_pn_95,C:\\qmfax\\fax");
    struct Key {
        const char *pszKey, *pszValue;
    } keys[] = {{"Modem1ComPort", "3"},
                {"Modem1ModemNameIdx", "178"},
                {"Modem1ExtInitString", "AT&F&C1&D2&E4S7=60X3"},
                {"Modem1FlowControl", "2"},
                {"Modem1ClassOverRide", "2"},
                {"Modem1WaitForDialTone", "0"}};
    for (const Key &k : keys)
        EXPECT_EQ(IniText(INI, "Configure", k.pszKey), k.pszValue) << k.pszKey;
    std::string log = Log();
    for (const char *pszDecision :
         {"Answer file: Platform=Win95: platform 3 differs from the detected platform 7; the "
          "platform page would ask whether to use it, and the answer file says so",
          "Answer file: byWinType 3: printer [Quandermill Print to Fax], driver stem kx_pn_95",
          "Answer file: FlowControl=XonXoff differs from the Rts/Cts flow control of the modem's "
          "entry: the modem page would ask whether to set it back, and the answer file keeps "
          "Xon/Xoff",
          "Answer file: Modem=COM3, ModemName=MultiTech II, MultiModem, class 2: Modem1ComPort 3, "
          "entry 178 [MultiTech II, MultiModem, class 2], init string [AT&F&C1&D2&E4S7=60X3]",
          "Answer file: Restart=Never: no restart is needed on this platform (exit code 0)"})
        EXPECT_NE(log.find(pszDecision), std::string::npos) << pszDecision << "\n" << log;
    // No search: the port is named.
    EXPECT_EQ(log.find("Looking for modems"), std::string::npos);
}

// A silent run that fails shows nothing either: the messages that say why go
// to the session log with the answer taken, and the run ends with 1603.
TEST_F(Unattended, SilentFailureGoesToTheLog)
{
    WriteFileBytes("M:\\velmora", "a file where the server folder belongs");
    std::string answers = WriteAnswers("ws2.ini", MULTIPLE_WS2);
    WindowWatch watch;
    Process first = StartFirstStage("/Answers=" + answers + " /Silent");
    EXPECT_EQ(first.WaitExit(NO_LIMIT), 1603u);
    WaitUntilNoneRuns("vlminst.exe");
    EXPECT_EQ(watch.Stop(), "");
    DeleteFileA("M:\\velmora");
    std::string log = Log();
    for (const char *pszEntry :
         {"Message [Velmora], not shown (unattended), answered OK:\r\nThe Path you "
          "Specified:\r\nM:\\velmora\r\ncould not be created.\r\n",
          "Message [Velmora Installation], not shown (unattended), answered OK:\r\nConditions "
          "Prevented Proper Installation.\r\n",
          "C:\\velmora\\vlminst.exe StartInstall /Answers=\"C:\\deploy\\ws2.ini\" /Silent ended "
          "with exit code 1603"})
        EXPECT_NE(log.find(pszEntry), std::string::npos) << pszEntry << "\n" << log;
    // The install run never started.
    EXPECT_FALSE(FileExists(DIR + "\\vlmr.exe"));
}

// Where the wizard would offer a restart (NT and later), Never ends with
// 3010 and starts the application; on Windows 98 nothing asks for one.
TEST_F(Unattended, RestartPoliciesThatDoNotRestart)
{
    struct Case {
        const char *pszVersion, *pszPolicy;
        DWORD dwExit;
    } cases[] = {
        {"winxp", "Never", 3010},
        {"win98", "Never", 0},
        {"win98", "IfNeeded", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pszVersion) + " " + c.pszPolicy);
        Process first = StartWithRestartPolicy(c.pszPolicy, c.pszVersion);
        EXPECT_EQ(first.WaitExit(NO_LIMIT), c.dwExit);
        WaitUntilNoneRuns("vlminst.exe");
        std::string log = Log();
        EXPECT_EQ(log.find("RebootComputer"), std::string::npos);
        EXPECT_NE(log.find(std::string("Answer file: Restart=") + c.pszPolicy + ": no restart"),
                  std::string::npos)
            << log;
        // The application starts, as after No to the wizard's question.
        EXPECT_EQ(WaitForWholeLines(DIR + "\\started.log", NO_LIMIT), "InstallingTheProgram\r\n");
        CloseStartedApplication();
    }
}

// IfNeeded and Always restart Windows. The shipped 32-bit program would
// really restart it; the 64-bit test build stops at the last step that can
// be checked: the privilege is taken and the request is logged instead of
// being made.
TEST_F(Unattended, RestartPoliciesThatRestart)
{
#ifndef _WIN64
    GTEST_SKIP() << "the shipped 32-bit vlminst.exe would restart Windows; the 64-bit test build "
                    "logs the request instead";
#endif
    struct Case {
        const char *pszVersion, *pszPolicy;
    } cases[] = {{"winxp", "IfNeeded"}, {"winxp", "Always"}, {"win98", "Always"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pszVersion) + " " + c.pszPolicy);
        Process first = StartWithRestartPolicy(c.pszPolicy, c.pszVersion);
        EXPECT_EQ(first.WaitExit(NO_LIMIT), 0u);
        WaitUntilNoneRuns("vlminst.exe");
        std::string log = Log();
        EXPECT_NE(
            log.find(std::string("Answer file: Restart=") + c.pszPolicy + ": restarting Windows"),
            std::string::npos)
            << log;
        EXPECT_NE(log.find("RebootComputer: restart requested (test build"), std::string::npos);
        // Restarting instead of starting the application: the installer has
        // ended, and no application process was ever started by it.
        EXPECT_TRUE(ProcessesNamed("vlmr.exe").empty());
        EXPECT_FALSE(FileExists(DIR + "\\started.log"));
        EXPECT_TRUE(FileExists(DIR + "\\vlmr.exe"));
    }
}

// Each file is refused with its message and exit code 87 before anything is
// written: the files, the shortcuts, the registry and WIN.INI stay as they
// were (an earlier configuration file included); only the session log says why.
TEST_F(Unattended, BadAnswerFilesChangeNothing)
{
    const std::string good = SingleWith("");
    struct Case {
        const char *pszName;
        std::string text; // empty: no file at all
        std::string args; // "" : /Answers=<file> /Silent
        const char *pszMessage;
    } cases[] = {
        {"missing file", "", "", "can not be used: there is no such file"},
        {"unknown key", good + "Reboot=Never\r\n", "",
         "Key Reboot of section [Install]: no such key"},
        {"missing required key",
         "[Install]\r\nInstallType=Single\r\nSenderName=X\r\nModem=None\r\n", "",
         "Key FaxId of section [Install]: missing; every answer file names it"},
        {"fax ID", SingleWith("").replace(good.find("5550101"), 7, "555-0101"), "",
         "Key FaxId of section [Install]: \"555-0101\": [ - ] is an invalid character"},
        {"no such drive", good + "ServerDrive=Q:\r\n", "",
         "Key ServerDrive of section [Install]: drive Q: does not exist on this computer"},
        {"32-bit notice", good + "Platform=Win311\r\n", "",
         "Key Platform of section [Install]: Velmora is a 32bit program"},
        {"COM256", SingleWith("").replace(good.find("Modem=None"), 10, "Modem=COM256"), "",
         "COM256 can not be used by Velmora. Please select a port from COM1 to COM255."},
        {"modem name",
         SingleWith("ModemName=USRobotics\r\n").replace(good.find("Modem=None"), 10, "Modem=COM3"),
         "", "Key ModemName of section [Install]: \"USRobotics\" is no entry of the modem list"},
        {"modem on workstation 2", std::string(MULTIPLE_WS2) + "Modem=COM3\r\n", "",
         "Key Modem of section [Install]: only workstation 1 has a modem"},
        {"no file named", "", "/Answers= /Silent",
         "can not be used: /Answers= names no answer file"},
        {"unknown switch", good, "/Answers=C:\\deploy\\bad.ini /Silent /Reboot", ""},
    };
    // An earlier installation's configuration, which must stay untouched.
    MakeFolders(DIR);
    WriteFileBytes(INI, "[Paths]\r\nServerDrive=C:\r\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        std::string path = DEPLOY + "\\bad.ini";
        DeleteFileA(path.c_str());
        if (!c.text.empty())
            WriteFileBytes(path, c.text);
        std::string args = c.args.empty() ? "/Answers=" + path + " /Silent" : c.args;
        std::vector<std::string> before = Snapshot();
        std::string logBefore = Log();
        WindowWatch watch;
        Process first = StartFirstStage(args);
        EXPECT_EQ(first.WaitExit(NO_LIMIT), 87u);
        EXPECT_EQ(watch.Stop(), "");
        EXPECT_EQ(Snapshot(), before);
        std::string added = Log().substr(logBefore.size());
        EXPECT_NE(added.find("Unattended run refused (exit code 87):\r\n"), std::string::npos)
            << added;
        if (c.args.empty()) {
            EXPECT_NE(added.find("The answer file\r\n" + path + "\r\ncan not be used"),
                      std::string::npos)
                << added;
        }
        std::string message = c.pszMessage[0] ? c.pszMessage : "[/Reboot] after the answer file";
        EXPECT_NE(added.find(message), std::string::npos) << added;
        EXPECT_EQ(added.find("Answer file: "), std::string::npos) << added; // nothing applied
    }
    EXPECT_EQ(ReadFileBytes(INI), "[Paths]\r\nServerDrive=C:\r\n");
}

// The answer-file refusals that come from reading the file: a Ctrl-Z, the
// old end-of-file mark that the C library's text mode stops at, before a
// key (the keys after it would be dropped without a word), and a file whose
// reading fails (M:\ioerr\vlmr.ini, a file of the bench whose every read is
// an I/O error).
TEST_F(Unattended, AnswerFilesThatDoNotReadToTheirEnd)
{
    struct Case {
        const char *pszName;
        std::string path, text;
        const char *pszMessage;
    } cases[] = {
        {"Ctrl-Z before a key", DEPLOY + "\\ctrlz.ini", SingleWith("\x1ARestart=Always\r\n"),
         "Key ^ZRestart of section [Install]: holds a Ctrl-Z (^Z, character 26), an old mark of "
         "the end of a file"},
        {"read error", "M:\\ioerr\\vlmr.ini", "",
         "can not be used: it could not be read to its end"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        if (!c.text.empty())
            WriteFileBytes(c.path, c.text);
        std::vector<std::string> before = Snapshot();
        std::string logBefore = Log();
        Process first = StartFirstStage("/Answers=" + c.path + " /Silent");
        EXPECT_EQ(first.WaitExit(NO_LIMIT), 87u);
        EXPECT_EQ(Snapshot(), before);
        std::string added = Log().substr(logBefore.size());
        EXPECT_NE(added.find(c.pszMessage), std::string::npos) << added;
        EXPECT_EQ(added.find("Answer file: "), std::string::npos) << added;
    }
}

namespace
{

// Keeps the largest raw-data resource of the module in *lParam.
BOOL CALLBACK KeepLargest(HMODULE hModule, LPCSTR, LPSTR pszName, LONG_PTR lParam)
{
    HRSRC hRes = FindResourceA(hModule, pszName, RT_RCDATA);
    auto &largest = *reinterpret_cast<std::string *>(lParam);
    if (hRes && SizeofResource(hModule, hRes) > largest.size())
        largest.assign(static_cast<const char *>(LockResource(LoadResource(hModule, hRes))),
                       SizeofResource(hModule, hRes));
    return TRUE;
}

// A copy of the installer whose largest raw-data resource (the payload)
// has one byte changed in its middle: a damaged download.
std::string DamagedCopy(const std::string &path)
{
    std::string exe = ReadFileBytes(InstallerPath());
    HMODULE hExe = LoadLibraryExA(InstallerPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    std::string largest;
    EnumResourceNamesA(hExe, RT_RCDATA, KeepLargest, reinterpret_cast<LONG_PTR>(&largest));
    FreeLibrary(hExe);
    size_t nAt = largest.size() > 64 ? exe.find(largest) : std::string::npos;
    if (nAt == std::string::npos)
        throw DriverError("no payload resource found in the installer");
    exe[nAt + largest.size() / 2] ^= 0x01;
    WriteFileBytes(path, exe);
    return path;
}

// A copy of the installer whose main window (dialog template 202) is of a
// window class that does not exist: the window cannot be made.
std::string CopyWithoutMainWindow(const std::string &path)
{
    if (!CopyFileA(InstallerPath().c_str(), path.c_str(), FALSE))
        throw DriverError("cannot copy the installer to " + path);
    std::vector<WORD> t(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    auto *pTemplate = reinterpret_cast<DLGTEMPLATE *>(t.data());
    pTemplate->style = WS_POPUP;
    pTemplate->cx = pTemplate->cy = 10;
    t.push_back(0); // no menu
    for (const char *p = "NoSuchWindowClass";; p++) {
        t.push_back(WORD(*p));
        if (!*p)
            break;
    }
    t.push_back(0); // no title
    HANDLE hUpdate = BeginUpdateResourceA(path.c_str(), FALSE);
    if (!hUpdate ||
        !UpdateResourceA(hUpdate, RT_DIALOG, MAKEINTRESOURCEA(202),
                         MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), t.data(),
                         DWORD(t.size() * sizeof(WORD))) ||
        !EndUpdateResourceA(hUpdate, FALSE))
        throw DriverError("cannot replace the main window's template in " + path);
    return path;
}

// The spooler switched off for the installer while the object lives (its
// local provider disabled, which gives the error of a stopped spooler): it
// names no folder for a printer driver.
struct SpoolerOff {
    const std::string key = "Software\\Wine\\AppDefaults\\vlminst.exe\\DllOverrides";
    SpoolerOff() { WriteRegString(HKEY_CURRENT_USER, key, "localspl", ""); }
    ~SpoolerOff() { DeleteRegTree(HKEY_CURRENT_USER, key); }
};

// The copy in the installation folder that a first stage started: ended
// from outside with the code a crash gives, once it runs.
void CrashCopyOf(const Process &first)
{
    for (;;) {
        for (DWORD dwPid : ProcessesNamed("vlminst.exe")) {
            HANDLE h =
                dwPid != first.Pid() ? OpenProcess(PROCESS_TERMINATE, FALSE, dwPid) : nullptr;
            if (!h)
                continue;
            BOOL bEnded = TerminateProcess(h, 0xC0000005); // an access violation
            CloseHandle(h);
            if (bEnded)
                return;
        }
        if (!first.Running())
            throw DriverError("the first stage ended before its copy could be crashed");
        Sleep(10);
    }
}

} // namespace

// The exit code of each outcome of an unattended run, the run started as a
// deployment tool starts it: what the case arranges, the code, and what the
// session log then says. A run that fails is rolled back (nothing of it is
// checked here but its code and its reason).
TEST_F(Unattended, ExitCodes)
{
    const std::string good = SingleWith("");
    const std::string goodFile = DEPLOY + "\\good.ini";
    std::unique_ptr<Held> held;
    std::unique_ptr<SpoolerOff> spoolerOff;
    struct Case {
        const char *pszName;
        std::function<std::string()> arrange; // the command line after it
        std::function<void(const Process &)> during;
        DWORD dwExit;
        const char *pszLogged;
    } cases[] = {
        {"installed; Windows must restart (the file ends in a Ctrl-Z, as old editors end one)",
         [&] { return "/Answers=" + WriteAnswers("old.ini", good + "\x1A") + " /Silent"; }, nullptr,
         3010, "ended with exit code 3010"},
        {"bad answer file", [&] { return "/Answers=" + WriteAnswers("bad.ini", good + "X=1\r\n"); },
         [](const Process &p) {
             AnswerMessageBox(p.Pid(), "Velmora Installation", IDOK, NO_LIMIT);
         },
         87, "Key X of section [Install]: no such key"},
        {"damaged program",
         [&] {
             WriteFileBytes(goodFile, good);
             return "\"" + DamagedCopy(DEPLOY + "\\vlminst.exe") + "\" /Answers=" + goodFile +
                    " /Silent";
         },
         nullptr, 1603, "The setup program is damaged"},
        {"no main window",
         [&] {
             WriteFileBytes(goodFile, good);
             return "\"" + CopyWithoutMainWindow(DEPLOY + "\\vlminst.exe") +
                    "\" /Answers=" + goodFile + " /Silent";
         },
         nullptr, 1603, "The main window could not be made."},
        {"printer driver not registered (the spooler off)",
         [&] {
             spoolerOff.reset(new SpoolerOff);
             return "/Answers=" + WriteAnswers("good.ini", good) + " /Silent";
         },
         nullptr, 1603, "InstallPrinterDriverFiles: the driver ["},
        {"configuration keys not written",
         [&] {
             MakeFolders(DIR);
             WriteFileBytes(INI, "");
             held.reset(new Held(INI, 0));
             return "/Answers=" + WriteAnswers("good.ini", good) + " /Silent";
         },
         nullptr, 1603, "Install run stopped before step 1: "},
        {"the copy crashed",
         [&] { return "/Answers=" + WriteAnswers("good.ini", good) + " /Silent"; }, CrashCopyOf,
         1603, "the copy ended with 0xC0000005, which is none of the run's exit codes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        ResetState();
        std::string args = c.arrange();
        // A command line that names another program file starts that one.
        std::string exe = InstallerPath();
        if (args[0] == '"') {
            exe = args.substr(1, args.find('"', 1) - 1);
            args = args.substr(args.find('"', 1) + 2);
        }
        SetWindowsVersion("vlminst.exe", "winxp");
        Process first = StartProcess(exe, args, "C:\\");
        if (c.during)
            c.during(first);
        EXPECT_EQ(first.WaitExit(NO_LIMIT), c.dwExit);
        WaitUntilNoneRuns("vlminst.exe");
        held.reset();
        spoolerOff.reset();
        std::string log = Log();
        EXPECT_NE(log.find(c.pszLogged), std::string::npos) << log;
        CloseStartedApplication();
    }
}

// While a run goes on (the copy that an interactive first stage started,
// on its first page, the first stage having ended), every other
// installation or uninstall is refused: 1618 when unattended, a message
// when not; nothing changes, the session log included. Once the run has
// ended, the next one runs.
TEST_F(Unattended, SecondRunChangesNothing)
{
    const char BUSY[] = "Another installation or uninstall of Velmora is running on this "
                        "computer.\n\nPlease wait until it has ended, then start this one again.";
    std::string answers = WriteAnswers("good.ini", SingleWith(""));
    // The first stage waits for its copy, whose run it is part of.
    Process stage = StartFirstStage("");
    HWND hPage = WaitForDialogWithItem(0, "Velmora Installation 14.10.01", I01_MULTIPLE, NO_LIMIT);
    struct Case {
        std::string args;
        bool bMessage;
        DWORD dwExit;
    } cases[] = {
        {"/Answers=" + answers + " /Silent", false, 1618},
        {"UnInstall /Silent", false, 1618},
        {"/Answers=" + answers, true, 1618},
        {"", true, 0},
        {"UnInstall", true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        std::vector<std::string> before = Snapshot();
        std::string logBefore = Log();
        Process second = StartFirstStage(c.args);
        if (c.bMessage) {
            EXPECT_EQ(AnswerMessageBox(second.Pid(), "Velmora Installation", IDOK, NO_LIMIT), BUSY);
        }
        // A silent one that showed a message would wait for ever: bounded.
        EXPECT_EQ(second.WaitExit(c.bMessage ? NO_LIMIT : 60000), c.dwExit);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(Log(), logBefore);
    }
    // Exit on the first page ends the run as cancelled, the first stage with it.
    PostClick(hPage, I01_EXIT);
    AnswerMessageBox(0, "Velmora Installation", IDOK, NO_LIMIT);
    EXPECT_EQ(stage.WaitExit(NO_LIMIT), 1602u); // the user's cancel
    WaitUntilNoneRuns("vlminst.exe");
    Process next =
        StartFirstStage("/Answers=" + WriteAnswers("bad.ini", "[Install]\r\n") + " /Silent");
    EXPECT_EQ(next.WaitExit(NO_LIMIT), 87u);
}

// UnInstall /Silent where nothing is installed: 1605, and nothing is
// written, not even the session log; also where a refused run left only
// its session log.
TEST_F(Unattended, QuietUninstallOfNothing)
{
    for (bool bLogLeft : {false, true}) {
        SCOPED_TRACE(bLogLeft ? "a session log left" : "nothing at all");
        ResetState();
        if (bLogLeft) {
            MakeFolders(DIR + "\\sessions");
            WriteFileBytes(LOG, "an earlier run's log\r\n");
        }
        std::vector<std::string> before = Snapshot();
        std::string logBefore = Log();
        WindowWatch watch;
        Process p = StartFirstStage("UnInstall /Silent");
        EXPECT_EQ(p.WaitExit(NO_LIMIT), 1605u);
        EXPECT_EQ(watch.Stop(), "");
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(Log(), logBefore);
        EXPECT_EQ(FolderExists(DIR), bLogLeft);
        EXPECT_FALSE(FileExists(INI));
    }
}

// Without /Silent the refusal is one message box; nothing else happens.
TEST_F(Unattended, BadAnswerFileShownWithoutSilent)
{
    std::string path = WriteAnswers("shown.ini", SingleWith("Restart=Tomorrow\r\n"));
    std::vector<std::string> before = Snapshot();
    Process first = StartFirstStage("/Answers=" + path);
    EXPECT_EQ(AnswerMessageBox(first.Pid(), "Velmora Installation", IDOK, NO_LIMIT),
              "The answer file\n" + path +
                  "\ncan not be used.\n\nKey Restart of section [Install]: \"Tomorrow\" is not a "
                  "value of this key; it takes Never, IfNeeded or Always\n\nNothing has been "
                  "installed.");
    EXPECT_EQ(first.WaitExit(NO_LIMIT), 87u);
    EXPECT_EQ(Snapshot(), before);
}

// Closing the main window of a run that shows its windows cancels it: the
// search that runs then finishes, the install run never starts, what the
// pages did is undone and said so, exit 1602.
TEST_F(Unattended, ClosedWindowCancels)
{
    std::string answers = WriteAnswers("search.ini", "[Install]\r\nInstallType=Multiple\r\n"
                                                     "SenderName=Closer\r\nFaxId=1\r\n"
                                                     "Modem=Search\r\n");
    Process first = StartFirstStage("/Answers=" + answers);
    // The modem search's window shows over the main window.
    WaitForDialog(0, "Searching for COM-Ports and Modems", NO_LIMIT);
    HWND hMain = FindDialogAnyState(0, "Velmora Installation");
    ASSERT_NE(hMain, nullptr);
    PostMessageA(hMain, WM_CLOSE, 0, 0);
    EXPECT_EQ(AnswerMessageBox(0, "Velmora Installation", IDOK, NO_LIMIT),
              "Conditions Prevented Proper Installation.\n\nThe computer has been put back as "
              "it was before the installation began.");
    EXPECT_EQ(first.WaitExit(NO_LIMIT), 1602u);
    WaitUntilNoneRuns("vlminst.exe");
    EXPECT_FALSE(FileExists(DIR + "\\vlmr.exe"));
    EXPECT_FALSE(FileExists(INI));
}

// Only a command line that starts with "/Answers=" runs from an answer
// file: one that merely resembles it is the first stage, as always.
TEST_F(Unattended, ResemblingSwitchRunsTheFirstStage)
{
    std::string answers = WriteAnswers("a.ini", SingleWith(""));
    for (const std::string &args : std::vector<std::string>{
             "/Answer=" + answers, "-Answers=" + answers, "Answers=" + answers,
             "/Silent /Answers=" + answers, "\"/Answers=" + answers + "\"", std::string("/Silent"),
             "StartInstall /Silent", "UnInstall /Silent now"}) {
        SCOPED_TRACE(args);
        ResetState();
        Process first = StartFirstStage(args);
        // The copy in the installation folder opens the wizard's window; the
        // first stage waits for it, and undoes what it began once it is stopped.
        EXPECT_TRUE(EndStartedInstaller(NO_LIMIT));
        EXPECT_EQ(AnswerMessageBox(first.Pid(), "Velmora Installation", IDOK, NO_LIMIT),
                  "The last installation of Velmora was cut off before it could finish.\n\nThe "
                  "computer has been put back as it was before that installation began.");
        EXPECT_EQ(first.WaitExit(NO_LIMIT), 1603u);
        WaitUntilNoneRuns("vlminst.exe");
        EXPECT_EQ(Log().find("Answer file"), std::string::npos);
    }
}
