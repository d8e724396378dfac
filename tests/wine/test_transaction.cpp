// The installation is one unit: a fatal failure at any point, or a process
// killed there, leaves the computer as it was before, compared file by file,
// key by key; a cut-off run is undone by the next start in any run mode; an
// installation over an earlier one that fails leaves the earlier one whole;
// an uninstall removes what the installation made; a file held for a moment
// is waited for. Everything through the real vlminst.exe.
#include "../../resources/pages.h"
#include "bench.h"
#include "installcheck.h"
#include "installdriver.h"
#include "snapshot.h"
#include "windriver.h"

#include "common/journal_format.h"
#include "shell/shortcuts.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

const std::string DIR = "C:\\velmora";
const std::string INI = DIR + "\\vlmr.ini";
const std::string LOG = DIR + "\\sessions\\main_log.txt";
const std::string JOURNAL = DIR + "\\sessions\\install.jnl";
const std::string PAGE = "Velmora Installation 14.10.01";
const std::string BOX = "Velmora Installation";
const std::string PUT_BACK = "Conditions Prevented Proper Installation.\n\nThe computer has been "
                             "put back as it was before the installation began.";
const std::string RECOVERED = "The last installation of Velmora was cut off before it could "
                              "finish.\n\nThe computer has been put back as it was before that "
                              "installation began.";
const char UNINSTALL_PARENT[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// What an earlier case or test program may have left of an installation.
void RemoveInstallation()
{
    ResetState();
    CleanUpInstall();
    for (int nFolder : {FOLDER_DESKTOP, FOLDER_STARTUP}) {
        std::string link = ShellPath(nFolder) + "\\Velmora.lnk";
        DeleteFileA(link.c_str());
    }
    DeleteTreeForTest(ShellPath(FOLDER_PROGRAMS) + "\\Velmora");
    for (const char *pszPrinter :
         {"Quandermill Print to Fax", "Quandermill NT Print to Fax", "Quandermill Vista Fax",
          "Quandermill amd64 Fax", "Quandermill ia64 Fax"}) {
        WriteProfileStringA("devices", pszPrinter, nullptr);
        WriteProfileStringA("PrinterPorts", pszPrinter, nullptr);
        WriteProfileStringA((std::string(pszPrinter) + ",C:\\qmfax\\fax").c_str(), nullptr,
                            nullptr);
    }
    WriteProfileStringA("ports", "C:\\qmfax\\fax", nullptr);
    // A section left without keys counts as none (the profile functions
    // cannot tell them apart): gone, as a fresh prefix has it.
    char szPorts[4] = "";
    if (GetProfileSectionA("ports", szPorts, sizeof szPorts) == 0)
        WriteProfileStringA("ports", nullptr, nullptr);
    DeleteRegTree(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\vlminst.exe\\DllOverrides");
    // Every Windows NT has the keys of the profile's printer sections; a
    // fresh Wine prefix has them only once something was written there.
    for (const char *pszKey : {"Devices", "PrinterPorts"}) {
        HKEY hKey;
        if (RegCreateKeyExA(
                HKEY_CURRENT_USER,
                (std::string("Software\\Microsoft\\Windows NT\\CurrentVersion\\") + pszKey).c_str(),
                0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr) == ERROR_SUCCESS)
            RegCloseKey(hKey);
    }
}

class Transaction : public ::testing::Test
{
  protected:
    void SetUp() override { RemoveInstallation(); }
    void TearDown() override { RemoveInstallation(); }
};

std::string LogText()
{
    return FileExists(LOG) ? ReadFileBytes(LOG) : "";
}

// Waits until the file holds the text (a whole line or record written).
void WaitForText(const std::string &path, const std::string &text, DWORD dwTimeoutMs = 120000)
{
    for (DWORD dwStart = GetTickCount();; Sleep(10)) {
        if (FileExists(path) && ReadFileBytes(path).find(text) != std::string::npos)
            return;
        if (GetTickCount() - dwStart > dwTimeoutMs)
            throw DriverError("[" + path + "] never held [" + text + "]");
    }
}

void Kill(DWORD dwPid)
{
    HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, dwPid);
    ASSERT_NE(h, nullptr);
    TerminateProcess(h, 99);
    WaitForSingleObject(h, 10000);
    CloseHandle(h);
}

// The first stage, then its copy's wizard as workstation 2 of a custom
// installation (no modem page) up to the install run. After the install run
// the copy asks how faxes are sent, so it cannot complete before the test
// answers.
FirstStage StartCustomInstallation(const char *pszVersion)
{
    FirstStage inst = StartFirstStageToPage(pszVersion, I01_MULTIPLE);
    DWORD dwPid = inst.dwCopyPid;
    PostClick(inst.hPage, I01_MULTIPLE);
    HWND h = WaitForDialogWithItem(dwPid, PAGE, I02_WORKSTATION);
    PickListEntry(h, I02_WORKSTATION, 1);
    PostClick(h, I02_NEXT);
    PostClick(WaitForDialogWithItem(dwPid, PAGE, I03_NEXT), I03_NEXT);
    h = WaitForDialogWithItem(dwPid, PAGE, I04_FAX_ID);
    SetItemText(h, I04_NAME, "Rollback Test");
    SetItemText(h, I04_FAX_ID, "5550199");
    PostClick(h, I04_NEXT);
    return inst;
}

// The send-method question (Modem), then the restart question (No) where
// Windows NT asks it; the fax application starts and is closed.
void CompleteCustomInstallation(FirstStage &inst, const char *pszVersion)
{
    PostClick(WaitForDialog(inst.dwCopyPid, "Before you send a fax", 120000), IDC_SEND_MODEM);
    if (strcmp(pszVersion, "win98") != 0) {
        EXPECT_EQ(AnswerMessageBox(inst.dwCopyPid, "Velmora", IDNO, 60000).substr(0, 14),
                  "To create the ");
    }
    EXPECT_EQ(inst.first.WaitExit(60000), 0u);
    CloseStartedApplication();
}

// The earlier installation's MSPRINT.INF of Windows 98.
const std::string MSPRINT = "[Version]\r\nSignature=\"$CHICAGO$\"\r\n\r\n[Manufacturer]\r\n"
                            "\"Epson\"\r\n\r\n[Epson]\r\n\"Epson FX-80\"=epson9.drv\r\n";

std::string MsprintPath()
{
    return WinDir() + "\\inf\\MSPRINT.INF";
}

// What a case arranges before its snapshot, and takes away after the run:
// the file another program holds from just after the snapshot on.
struct Arranged {
    std::string holdPath;
    DWORD dwHoldShare = 0;
    std::function<void()> undo;
};

std::string ModifyMessage4()
{
    return "Unable to modify " + MsprintPath() +
           "\n\n As a result, Velmora can't put the needed lines in it to allow you the create "
           "the [Quandermill Print to Fax].\n\nPlease unlock it and reinstall Velmora, or contact "
           "Quandermill.\n\nMessage 4";
}

std::string CopyingTo(const std::string &path)
{
    return "Copying to:\n" + path + "\nThe file could not be copied.\n\no Is " + path +
           " in use?\no Is your disk full?\n";
}

} // namespace

// A real fatal failure at each point of the install run and the finishing:
// the failure's own message, then the abort message saying the computer was
// put back, and the computer is as it was before, file by file, key by key.
TEST_F(Transaction, FatalFailureAtEachPointPutsTheComputerBack)
{
    struct Case {
        const char *pszWhat, *pszVersion;
        std::function<std::string(Arranged &)> arrange; // "" or why it cannot run here
        std::function<std::string()> message;           // the failure's own, "" for none
        bool bSendQuestion; // the failure comes after the send-method question
    } cases[] = {
        {"payload file held by another program", "win7",
         [](Arranged &a) {
             MakeFolders(DIR);
             WriteFileBytes(DIR + "\\vlmr.exe", "an earlier program, in use");
             a.holdPath = DIR + "\\vlmr.exe";
             return std::string();
         },
         [] { return CopyingTo(DIR + "\\vlmr.exe"); }, false},
        {"INF edit, MSPRINT.INF held by another program", "win98",
         [](Arranged &a) {
             WriteFileBytes(MsprintPath(), MSPRINT);
             a.holdPath = MsprintPath();
             a.dwHoldShare = FILE_SHARE_READ;
             return std::string();
         },
         ModifyMessage4, false},
        {"INF edit, MSPRINT.INF read-only", "win98",
         [](Arranged &) {
             WriteFileBytes(MsprintPath(), MSPRINT);
             SetFileAttributesA(MsprintPath().c_str(), FILE_ATTRIBUTE_READONLY);
             return std::string();
         },
         ModifyMessage4, false},
        {"driver registration, spooler disabled", "win7",
         [](Arranged &) {
             WriteRegString(HKEY_CURRENT_USER,
                            "Software\\Wine\\AppDefaults\\vlminst.exe\\DllOverrides", "localspl",
                            "");
             return std::string();
         },
         [] {
             return std::string("The print spooler did not name its printer driver folder for ") +
                    (Windows64() ? "Windows x64" : "Windows NT x86") + ".";
         },
         false},
        {"configuration defaults, vlmr.ini held by another program", "win7",
         [](Arranged &a) {
             MakeFolders(DIR);
             WriteFileBytes(INI, "[Configure]\r\nUserSetting=kept\r\n");
             a.holdPath = INI;
             a.dwHoldShare = FILE_SHARE_READ;
             return std::string();
         },
         [] {
             return "The settings of Velmora could not be written to\n" + INI +
                    "\n\no Is it in use?\no Is your disk full?\n";
         },
         false},
        {"uninstall entry, its parent key lives only until the restart", "win7",
         [](Arranged &a) {
             HKEY hKey;
             if (RegOpenKeyExA(HKEY_CURRENT_USER, UNINSTALL_PARENT, 0, KEY_READ, &hKey) ==
                 ERROR_SUCCESS) {
                 DWORD dwKeys = 0;
                 RegQueryInfoKeyA(hKey, nullptr, nullptr, nullptr, &dwKeys, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr);
                 RegCloseKey(hKey);
                 if (dwKeys)
                     return std::string("the prefix lists installed programs");
                 DeleteRegTree(HKEY_CURRENT_USER, UNINSTALL_PARENT);
             }
             if (RegCreateKeyExA(HKEY_CURRENT_USER, UNINSTALL_PARENT, 0, nullptr,
                                 REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &hKey,
                                 nullptr) != ERROR_SUCCESS)
                 return std::string("no volatile key can be made");
             RegCloseKey(hKey);
             a.undo = [] { DeleteRegTree(HKEY_CURRENT_USER, UNINSTALL_PARENT); };
             return std::string();
         },
         [] { return std::string(); }, true},
    };
    std::string skipped;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszWhat);
        RemoveInstallation();
        Arranged arranged;
        std::string why = c.arrange(arranged);
        if (!why.empty()) {
            skipped += std::string(c.pszWhat) + ": " + why + "; ";
            continue;
        }
        Snapshot before = TakeSnapshot();
        std::unique_ptr<Held> held;
        if (!arranged.holdPath.empty())
            held = std::make_unique<Held>(arranged.holdPath, arranged.dwHoldShare);
        FirstStage inst = StartCustomInstallation(c.pszVersion);
        std::string message = c.message();
        if (!message.empty()) {
            EXPECT_EQ(AnswerMessageBox(inst.dwCopyPid, BOX, IDOK, 120000).substr(0, message.size()),
                      message);
        }
        if (c.bSendQuestion)
            PostClick(WaitForDialog(inst.dwCopyPid, "Before you send a fax", 120000),
                      IDC_SEND_MODEM);
        EXPECT_EQ(AnswerMessageBox(inst.dwCopyPid, BOX, IDOK, 60000), PUT_BACK);
        // The first stage removes the copy's program file once it has ended,
        // and ends as its copy did.
        EXPECT_EQ(inst.first.WaitExit(30000), 1603u);
        held.reset();
        std::string diff = SnapshotDiff(before, TakeSnapshot());
        if (arranged.undo)
            arranged.undo();
        EXPECT_EQ(diff, "");
        EXPECT_NE(LogText().find("was rolled back:"), std::string::npos);
        EXPECT_FALSE(FileExists(JOURNAL));
    }
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}

// The processes killed at each point (when the log or the journal shows the
// step), the first stage and its copy as a power loss ends them: the next
// start, in the run mode of the case, finds the unfinished journal, undoes
// it before anything else, says so and logs it. Only the copy killed: the
// first stage, which waits for it, does the same at once.
TEST_F(Transaction, KilledAtEachPointIsUndoneByTheNextStart)
{
    enum Mode { UnInstall2, UnInstall, StartInstall, FirstStageWaiting };
    struct Case {
        const char *pszWhat, *pszVersion;
        std::string file, text; // the step shows when the file holds the text
        Mode restart;
    } cases[] = {
        {"a payload file", "win7", LOG, "Install run: step 2\r\n", UnInstall2},
        {"the INF edit", "win98", JOURNAL, "MSPRINT.INF", UnInstall},
        {"the driver registration", "win7", JOURNAL,
         Windows64() ? "Quandermill amd64 Fax" : "Quandermill Vista Fax", StartInstall},
        {"the configuration defaults", "win7", LOG, "Install run: the configuration defaults",
         UnInstall2},
        {"the uninstall entry", "win7", JOURNAL, "Uninstall\\Velmora", UnInstall},
        {"a payload file, only the copy", "win7", LOG, "Install run: step 9\r\n",
         FirstStageWaiting},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszWhat);
        RemoveInstallation();
        if (strcmp(c.pszVersion, "win98") == 0)
            WriteFileBytes(MsprintPath(), MSPRINT);
        Snapshot before = TakeSnapshot();
        FirstStage inst = StartCustomInstallation(c.pszVersion);
        if (c.text.find("Uninstall") != std::string::npos)
            PostClick(WaitForDialog(inst.dwCopyPid, "Before you send a fax", 120000),
                      IDC_SEND_MODEM);
        WaitForText(c.file, c.text);
        size_t nLogBefore = LogText().size();
        if (c.restart == FirstStageWaiting) {
            Kill(inst.dwCopyPid);
            EXPECT_EQ(AnswerMessageBox(inst.first.Pid(), BOX, IDOK, 60000), RECOVERED);
            EXPECT_EQ(inst.first.WaitExit(30000), 1603u);
        } else {
            Kill(inst.first.Pid());
            Kill(inst.dwCopyPid);
            ASSERT_TRUE(FileExists(JOURNAL));
            SetWindowsVersion("vlminst.exe", c.pszVersion);
            const char *pszMode = c.restart == UnInstall2  ? "UnInstall2"
                                  : c.restart == UnInstall ? "UnInstall"
                                                           : "StartInstall";
            Process p = StartProcess(InstallerPath(), pszMode, "C:\\");
            EXPECT_EQ(AnswerMessageBox(p.Pid(), BOX, IDOK, 60000), RECOVERED);
            DWORD dwExit = 0;
            // Then the mode goes on, on a computer without the installation.
            if (c.restart == UnInstall2) {
                EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora", IDNO),
                          "Do you really want to UnInstall Velmora?");
            } else if (c.restart == UnInstall) {
                EXPECT_EQ(AnswerMessageBox(p.Pid(), BOX, IDOK),
                          "Source File:\n" + DIR + "\\vlminst.exe\nis missing!");
            } else {
                PostClick(WaitForDialogWithItem(p.Pid(), PAGE, I01_EXIT, 30000), I01_EXIT);
                EXPECT_EQ(AnswerMessageBox(p.Pid(), BOX, IDOK), PUT_BACK);
                dwExit = 1602; // its own installation, cancelled
            }
            EXPECT_EQ(p.WaitExit(30000), dwExit);
        }
        // UnInstall makes its temporary folder before it misses its source:
        // the uninstall's own, not the installation's.
        std::vector<std::string> ignored;
        if (c.restart == UnInstall)
            ignored.push_back("dir " + ShellPath(FOLDER_LOCAL_APPDATA) + "\\TEMP");
        EXPECT_EQ(SnapshotDiff(before, TakeSnapshot(), ignored), "");
        std::string log = LogText().substr(nLogBefore);
        EXPECT_NE(log.find("Journal: the last installation was cut off. The installation begun "
                           "at Install["),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find(" changes undone, 0 could not be undone."), std::string::npos) << log;
        EXPECT_FALSE(FileExists(JOURNAL));
    }
}

// A file that another program holds for a moment (a virus scanner) is
// waited for: the installation goes on once it is free.
TEST_F(Transaction, FileHeldForAMomentIsWaitedFor)
{
    MakeFolders(DIR);
    WriteFileBytes(DIR + "\\vlmr.exe", "an earlier program, scanned just now");
    auto held = std::make_unique<Held>(DIR + "\\vlmr.exe", 0);
    FirstStage inst = StartCustomInstallation("win7");
    WaitForText(LOG, "[" + DIR + "\\vlmr.exe] is held by another program: waiting up to 3000 ms");
    held.reset();
    CompleteCustomInstallation(inst, "win7");
    ExpectPayloadAt(132, DIR + "\\vlmr.exe");
    EXPECT_EQ(EntryText("DisplayName"), "Velmora");
    // The installation is complete: its backups are gone.
    EXPECT_FALSE(FileExists(DIR + "\\vlmr.exe.OLD"));
    EXPECT_NE(ReadFileBytes(JOURNAL).find("\r\nK\t"), std::string::npos);
}

namespace
{

// A complete single-computer installation from an answer file, without a
// window; the fax application it starts is closed.
void InstallUnattended()
{
    const std::string answers = "C:\\vlmtest_answers.ini";
    WriteFileBytes(answers, "[Install]\r\nInstallType=Single\r\nSenderName=Earlier User\r\n"
                            "FaxId=5550100\r\nModem=None\r\nRestart=Never\r\n");
    SetWindowsVersion("vlminst.exe", "win7");
    Process p = StartProcess(InstallerPath(), "/Answers=" + answers + " /Silent", "C:\\");
    EXPECT_EQ(p.WaitExit(180000), 3010u);
    DeleteFileA(answers.c_str());
    CloseStartedApplication();
}

void UninstallQuietly()
{
    Process p = StartProcess(DIR + "\\vlminst.exe", "UnInstall /Silent", "C:\\");
    EXPECT_EQ(p.WaitExit(120000), 0u);
    WaitUntilNoneRuns("vlminst.exe");
}

} // namespace

// An installation over an earlier one, with the user's settings, faxes and
// fax printer, that fails late in the install run: after the rollback the
// earlier installation is whole, its programs, settings, faxes, printer,
// shortcuts, entry and journal included.
TEST_F(Transaction, FailedInstallationOverAnEarlierOneLeavesItWhole)
{
    InstallUnattended();
    // The user's own: a setting, faxes, the printer the application made.
    WritePrivateProfileStringA("Configure", "UserSetting", "kept", INI.c_str());
    WriteFileBytes(DIR + "\\faxin\\received.dcx", "a received fax");
    WriteFileBytes(DIR + "\\messages\\note.txt", "a note");
    ASSERT_TRUE(AddTestPrinter(XpPrinter()));
    const std::string earlierIni = ReadFileBytes(INI);
    const std::string earlierJournal = ReadFileBytes(JOURNAL);
    Snapshot before = TakeSnapshot();
    // Late in the run the sample document is held by another program.
    auto held = std::make_unique<Held>(DIR + "\\sample.dcx", 0);

    FirstStage inst = StartCustomInstallation("win7");
    EXPECT_EQ(AnswerMessageBox(inst.dwCopyPid, BOX, IDOK, 120000), CopyingTo(DIR + "\\sample.dcx"));
    EXPECT_EQ(AnswerMessageBox(inst.dwCopyPid, BOX, IDOK, 60000), PUT_BACK);
    EXPECT_EQ(inst.first.WaitExit(30000), 1603u);
    held.reset();

    EXPECT_EQ(SnapshotDiff(before, TakeSnapshot(),
                           // The spooler's own record of the printer added back.
                           {"value HKLM32\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" +
                                XpPrinter() + "|",
                            "value HKLM64\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" +
                                XpPrinter() + "|"}),
              "");
    EXPECT_EQ(ReadFileBytes(INI), earlierIni);
    EXPECT_EQ(ReadFileBytes(JOURNAL), earlierJournal);
    EXPECT_TRUE(PrinterExists(XpPrinter()));
    EXPECT_EQ(ReadFileBytes(DIR + "\\faxin\\received.dcx"), "a received fax");
    EXPECT_EQ(EntryText("DisplayName"), "Velmora");
    // The earlier installation still uninstalls.
    DeleteTestPrinter(XpPrinter());
    UninstallQuietly();
    EXPECT_EQ(EntryText("DisplayName"), "<none>");
}

// An installation then its uninstall: the computer is as it was before,
// but for the faxmail folder the uninstall keeps for the user and the folder
// of the uninstaller's copy (removed at the next restart).
TEST_F(Transaction, UninstallRemovesWhatTheInstallationMade)
{
    Snapshot before = TakeSnapshot();
    const std::string winIni = WinDir() + "\\win.ini", earlierWinIni = ReadFileBytes(winIni);
    InstallUnattended();
    UninstallQuietly();
    // Windows rewrites WIN.INI as a whole: its text is as before, its time new.
    // The uninstaller's copy ran from a new folder in Windows' own temporary
    // folder, removed at the next restart.
    const std::string copyFolder = WinDir() + "\\temp\\vlmu";
    EXPECT_EQ(SnapshotDiff(
                  before, TakeSnapshot(),
                  {"dir C:\\qmfax", "dir " + copyFolder, "file " + copyFolder, "file " + winIni}),
              "");
    EXPECT_EQ(ReadFileBytes(winIni), earlierWinIni);
}

// The driver another printer still uses stays with its files; what only
// the installation's printer used goes.
TEST_F(Transaction, UninstallKeepsADriverInUse)
{
    InstallUnattended();
    const std::string driver = XpPrinter();
    const char *pszEnv = Windows64() ? "Windows x64" : "Windows NT x86";
    const std::string key = DriverKey("CurrentControlSet", pszEnv, 3, driver.c_str());
    ASSERT_TRUE(KeyExists(key));
    // Another printer of the driver, made by someone else.
    PRINTER_INFO_2A info = {};
    info.pPrinterName = const_cast<char *>("Someone's Fax");
    info.pPortName = const_cast<char *>("FILE:");
    info.pDriverName = const_cast<char *>(driver.c_str());
    info.pPrintProcessor = const_cast<char *>("WinPrint");
    info.pDatatype = const_cast<char *>("RAW");
    const std::string other = "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Someone's Fax";
    if (HANDLE h = AddPrinterA(nullptr, 2, reinterpret_cast<BYTE *>(&info))) {
        ClosePrinter(h);
    } else {
        // Wine's spooler keeps its printers in the registry, where one can be
        // made without the driver's own program.
        WriteRegString(HKEY_LOCAL_MACHINE, other, "Name", info.pPrinterName);
        WriteRegString(HKEY_LOCAL_MACHINE, other, "Port", info.pPortName);
        WriteRegString(HKEY_LOCAL_MACHINE, other, "Printer Driver", driver);
        WriteRegString(HKEY_LOCAL_MACHINE, other, "Print Processor", info.pPrintProcessor);
        WriteRegString(HKEY_LOCAL_MACHINE, other, "Datatype", info.pDatatype);
    }
    ASSERT_TRUE(PrinterExists("Someone's Fax"));
    UninstallQuietly();
    EXPECT_TRUE(KeyExists(key));
    EXPECT_TRUE(
        FileExists(DriverDir(pszEnv) + "\\3\\" + (Windows64() ? "amd64fax.dll" : "qmwlhfax.dll")));
    RegValue port;
    EXPECT_FALSE(ReadRegValue(PORTS_KEY, "C:\\qmfax\\fax", &port));
    EXPECT_EQ(EntryText("DisplayName"), "<none>");
    DeleteTestPrinter("Someone's Fax");
    DeleteRegTree(HKEY_LOCAL_MACHINE, other);
}

namespace
{

std::string Record(char cKind, std::vector<const char *> fields)
{
    char szLine[JOURNAL_LINE_MAX];
    int n = JournalFormatRecord(szLine, sizeof szLine, cKind, fields.data(), int(fields.size()));
    return n < 0 ? "" : std::string(szLine, size_t(n));
}

} // namespace

// Journals as a power loss leaves them, at the moments that matter on
// Windows 9x, which replaces a file in two renames: the next start puts a
// backup whose file is missing back, deletes what was new, ignores a record
// cut in the middle, and never deletes a backup whose file is missing.
TEST_F(Transaction, PowerLossStatesAreRepairedAtTheNextStart)
{
    const std::string header = Record(JkHeader, {"1"}),
                      begin = Record(JkBegin, {"1700000000", "0"});
    const std::string exe = DIR + "\\vlmr.exe", ini = DIR + "\\vlmr.ini";
    struct Case {
        const char *pszWhat;
        std::function<std::string()> arrange; // the files; returns the journal
        bool bMessage;
        std::function<void()> expect;
    } cases[] = {
        {"between the two renames, a record cut after them",
         [&] {
             WriteFileBytes(exe + ".OLD", "the earlier program");
             WriteFileBytes(DIR + "\\vlmr.NEW", "the new program, complete");
             WriteFileBytes(DIR + "\\CTIAPI.exe", "new");
             std::string cut = Record(JkFileNew, {"-", (DIR + "\\q_a.txt").c_str()});
             return header + begin + Record(JkFileNew, {"-", (DIR + "\\vlmr.NEW").c_str()}) +
                    Record(JkFileReplaced, {"-", exe.c_str(), (exe + ".OLD").c_str()}) +
                    Record(JkFileNew, {"-", (DIR + "\\CTIAPI.exe").c_str()}) +
                    cut.substr(0, cut.size() / 2);
         },
         true,
         [&] {
             EXPECT_EQ(ReadFileBytes(exe), "the earlier program");
             EXPECT_FALSE(FileExists(exe + ".OLD"));
             EXPECT_FALSE(FileExists(DIR + "\\vlmr.NEW"));
             EXPECT_FALSE(FileExists(DIR + "\\CTIAPI.exe"));
             EXPECT_FALSE(FileExists(JOURNAL));
         }},
        {"committed, its backups not yet released",
         [&] {
             WriteFileBytes(exe, "the new program");
             WriteFileBytes(exe + ".OLD", "the earlier program");
             WriteFileBytes(ini + ".OLD", "[Configure]\r\nearlier=1\r\n");
             return header + begin +
                    Record(JkFileReplaced, {"-", exe.c_str(), (exe + ".OLD").c_str()}) +
                    Record(JkFileReplaced, {"-", ini.c_str(), (ini + ".OLD").c_str()}) +
                    Record(JkCommit, {});
         },
         false,
         [&] {
             EXPECT_EQ(ReadFileBytes(exe), "the new program");
             EXPECT_FALSE(FileExists(exe + ".OLD"));
             // Its file is missing: the backup is put back, never deleted.
             EXPECT_EQ(ReadFileBytes(ini), "[Configure]\r\nearlier=1\r\n");
             EXPECT_FALSE(FileExists(ini + ".OLD"));
             EXPECT_NE(ReadFileBytes(JOURNAL).find("\r\nK\t"), std::string::npos);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszWhat);
        RemoveInstallation();
        MakeFolders(DIR + "\\sessions");
        WriteFileBytes(JOURNAL, c.arrange());
        Process p = StartProcess(InstallerPath(), "UnInstall2", "C:\\");
        if (c.bMessage) {
            EXPECT_EQ(AnswerMessageBox(p.Pid(), BOX, IDOK, 60000), RECOVERED);
        }
        EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora", IDNO, 60000),
                  "Do you really want to UnInstall Velmora?");
        EXPECT_EQ(p.WaitExit(30000), 0u);
        c.expect();
    }
}

// The copy that the first stage hands the installation to goes on with its
// journal (no message), and its Exit undoes the first stage's changes too.
TEST_F(Transaction, CopyTakesOverTheFirstStagesJournal)
{
    Snapshot before = TakeSnapshot();
    FirstStage stage = StartFirstStageToPage("win7", I01_EXIT);
    Process &first = stage.first;
    DWORD dwPid = stage.dwCopyPid;
    HWND h = stage.hPage;
    EXPECT_TRUE(FileExists(DIR + "\\vlminst.exe"));
    std::string journal = ReadFileBytes(JOURNAL);
    EXPECT_NE(journal.find("\r\nH\t"), std::string::npos);
    EXPECT_NE(journal.find("\r\nA\t"), std::string::npos);
    PostClick(h, I01_EXIT);
    EXPECT_EQ(AnswerMessageBox(dwPid, BOX, IDOK), PUT_BACK);
    // The copy cannot delete the program file it runs from: the first stage
    // does, without a word more, once the copy has ended; the user's cancel.
    EXPECT_EQ(first.WaitExit(30000), 1602u);
    EXPECT_EQ(SnapshotDiff(before, TakeSnapshot()), "");
}
