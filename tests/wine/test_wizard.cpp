// The installation wizard of the real vlminst.exe: the first-stage copy and
// restart, the order of the pages with Next, Back and Exit, and what each
// page checks, asks and writes. Complete passes go on through the modem
// page, the install run and the finishing to the restart question.
#include "../../resources/pages.h"
#include "bench.h"
#include "inproc.h"
#include "installdriver.h"
#include "common/strutil.h"
#include "common/texts.h"
#include "pages/wizardpages.h"
#include "shell/dialog.h"
#include "shell/mainwnd.h"
#include "shell/settings.h"
#include "shell/shortcuts.h"
#include "windriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

const std::string DIR = "C:\\velmora";
const std::string INI = DIR + "\\vlmr.ini";
const std::string LOG = DIR + "\\sessions\\main_log.txt";
const std::string PAGE = "Velmora Installation 14.10.01";
const std::string BOX = "Velmora Installation";
// Every abort undoes what the installation had done, and says so.
const char ABORT[] = "Conditions Prevented Proper Installation.\n\nThe computer has been put back "
                     "as it was before the installation began.";
// The modem search and the install run, emulated on a machine that others
// share: a bound that only catches a run that never ends.
const DWORD RUN_WAIT_MS = 600000;

const char *const PRINTERS[] = {"Quandermill Print to Fax", "Quandermill NT Print to Fax",
                                "Quandermill Vista Fax", "Quandermill amd64 Fax",
                                "Quandermill ia64 Fax"};

class Wizard : public ::testing::Test
{
  protected:
    void SetUp() override { ResetState(); }
    void TearDown() override { ResetState(); }
};

Process StartWizard(const char *pszVersion = "winxp")
{
    SetWindowsVersion("vlminst.exe", pszVersion);
    return StartProcess(InstallerPath(), "StartInstall", "C:\\");
}

HWND WaitPage(const Process &p, int nItemId, DWORD dwTimeoutMs = DEFAULT_WAIT_MS)
{
    return WaitForDialogWithItem(p.Pid(), PAGE, nItemId, dwTimeoutMs);
}

// No page holding that control appears within the time.
bool PageStaysAway(const Process &p, int nItemId, DWORD dwMs = 400)
{
    for (DWORD dwStart = GetTickCount(); GetTickCount() - dwStart < dwMs; Sleep(20))
        if (FindDialogWithItem(p.Pid(), PAGE, nItemId))
            return false;
    return true;
}

bool NoMessageBox(const Process &p, DWORD dwMs = 300)
{
    for (DWORD dwStart = GetTickCount(); GetTickCount() - dwStart < dwMs; Sleep(20))
        if (FindDialogWithItem(p.Pid(), BOX, MESSAGE_BOX_TEXT_ID))
            return false;
    return true;
}

// The user's cancel: undone, said so, and the run ends as cancelled.
void ExpectAbort(Process &p)
{
    EXPECT_EQ(AnswerMessageBox(p.Pid(), BOX, IDOK), ABORT);
    EXPECT_EQ(p.WaitExit(), 1602u);
}

// Closes the fax application the installation started, through its contract.
void CloseStartedApplication()
{
    char sz[32] = "0";
    for (int i = 0; i < 250 && !strcmp(sz, "0"); i++) {
        Sleep(20);
        GetPrivateProfileStringA("Handles", "TransHandle", "0", sz, sizeof sz, INI.c_str());
    }
    HWND hApp = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(strtoul(sz, nullptr, 10)));
    if (IsWindow(hApp))
        PostMessageA(hApp, WM_COMMAND, MAKEWPARAM(65000, 0), 0);
    for (int i = 0; i < 250 && IsWindow(hApp); i++)
        Sleep(20);
}

// Follows the wizard past its last page: the modem page of workstation 1
// (declined and finished in a custom installation, searching by itself in a
// single-computer one), the install run, the send-method question of a custom
// installation (Modem) and the restart question (No); then the fax
// application starts with "InstallingTheProgram".
void CompleteInstallation(Process &p, bool bCustom, bool bModemPage)
{
    if (bModemPage && bCustom) {
        EXPECT_EQ(AnswerMessageBox(p.Pid(), BOX, IDNO, 30000),
                  "Do you want to find and initialize your modem(s)?");
        PostClick(WaitPage(p, 1072), 1072);
    }
    if (bCustom)
        PostClick(WaitForDialog(p.Pid(), "Before you send a fax", RUN_WAIT_MS), 1084);
    std::string question = AnswerMessageBox(p.Pid(), "Velmora", IDNO, RUN_WAIT_MS);
    EXPECT_EQ(question.substr(0, 58), "To create the [Quandermill Print to Fax], you must restart");
    EXPECT_EQ(p.WaitExit(30000), 0u);
    EXPECT_EQ(WaitForWholeLines(DIR + "\\started.log"), "InstallingTheProgram\r\n");
    CloseStartedApplication();
}

// From page 204 to page 208 of a single-computer installation.
HWND SingleToSender(Process &p)
{
    PostClick(WaitPage(p, I01_SINGLE), I01_SINGLE);
    return WaitPage(p, I04_FAX_ID);
}

void FillSenderAndNext(HWND hPage, const char *pszName, const char *pszId)
{
    SetItemText(hPage, I04_NAME, pszName);
    SetItemText(hPage, I04_FAX_ID, pszId);
    PostClick(hPage, I04_NEXT);
}

std::string ProcessImage(HWND hWnd)
{
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    using QueryFn = BOOL(WINAPI *)(HANDLE, DWORD, LPSTR, PDWORD);
    auto pQuery = reinterpret_cast<QueryFn>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "QueryFullProcessImageNameA")));
    char sz[MAX_PATH] = "";
    DWORD dwSize = sizeof sz;
    HANDLE h = OpenProcess(0x1000 /* PROCESS_QUERY_LIMITED_INFORMATION */, FALSE, dwPid);
    if (h && pQuery)
        pQuery(h, 0, sz, &dwSize);
    if (h)
        CloseHandle(h);
    return sz;
}

FILETIME WriteTime(const std::string &path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

} // namespace

TEST_F(Wizard, FirstStageCopiesItselfAndRestarts)
{
    Process p = StartProcess(InstallerPath(), "", "C:\\");
    HWND hMain = WaitForDialog(0, "Velmora Installation");
    std::string target = DIR + "\\vlminst.exe";
    ASSERT_TRUE(FileExists(target));
    EXPECT_EQ(ReadFileBytes(target), ReadFileBytes(InstallerPath()));
    FILETIME ftCopy = WriteTime(target), ftSource = WriteTime(InstallerPath());
    EXPECT_EQ(ftCopy.dwLowDateTime, ftSource.dwLowDateTime);
    EXPECT_EQ(ftCopy.dwHighDateTime, ftSource.dwHighDateTime);
    EXPECT_EQ(ProcessImage(hMain), target);
    // The first stage waits for its copy; stopped, the copy's installation
    // is undone by the first stage, its own copy included.
    EndProcessOfWindow(hMain);
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora Installation", IDOK),
              "The last installation of Velmora was cut off before it could finish.\n\nThe "
              "computer has been put back as it was before that installation began.");
    EXPECT_EQ(p.WaitExit(), 1603u);
    EXPECT_FALSE(FileExists(target));
}

TEST_F(Wizard, FirstStageEndsWhenTheFolderCannotBeMade)
{
    WriteFileBytes(DIR, "a file in the way");
    Process p = StartProcess(InstallerPath(), "", "C:\\");
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora", IDOK),
              "The Path you Specified:\nC:\\velmora\ncould not be created.");
    EXPECT_EQ(p.WaitExit(), 0u);
    // No copy was started: no installer runs any more.
    EXPECT_TRUE(WaitProgramGone("vlminst.exe", 0));
}

TEST_F(Wizard, SingleComputerCompletesWorkstationAndServerPages)
{
    MakeFolders("C:\\qmfax\\fax"); // an empty folder at the printer port goes
    Process p = StartWizard();
    HWND hSender = SingleToSender(p);
    for (const char *pszFolder : {"messages", "faxnums", "faxin", "faxout", "data", "queue"})
        EXPECT_TRUE(FolderExists(DIR + "\\" + pszFolder)) << pszFolder;
    EXPECT_TRUE(FolderExists("C:\\qmfax"));
    EXPECT_FALSE(FolderExists("C:\\qmfax\\fax"));
    EXPECT_EQ(IniValue("Handles", "TransHandle"), "0");
    EXPECT_EQ(IniValue("Paths", "ServerDrive"), "C:");
    FillSenderAndNext(hSender, "Quandermill Test", "5551234");
    CompleteInstallation(p, false, true);
    EXPECT_EQ(IniValue("Configure", "FaxFromName"), "Quandermill Test");
    EXPECT_EQ(IniValue("Configure", "Modem1OurTSI_CSI"), "5551234");
    std::string log = ReadFileBytes(LOG);
    EXPECT_NE(log.find("byWinTypeAutoDetect>=Win2000 CheckDlgButton(I01_WIN_2000_RB,TRUE)"),
              std::string::npos);
}

TEST_F(Wizard, CustomInstallationShowsEveryPage)
{
    for (int nWorkstation : {1, 2}) {
        SCOPED_TRACE("workstation " + std::to_string(nWorkstation));
        ResetState();
        Process p = StartWizard();
        PostClick(WaitPage(p, I01_MULTIPLE), I01_MULTIPLE);
        HWND h = WaitPage(p, I02_WORKSTATION);
        ASSERT_EQ(ListCount(h, I02_WORKSTATION), 2);
        EXPECT_EQ(ListEntry(h, I02_WORKSTATION, 0), "1");
        EXPECT_EQ(ListEntry(h, I02_WORKSTATION, 1), "2");
        EXPECT_EQ(ListSelection(h, I02_WORKSTATION), 0);
        EXPECT_TRUE(IsItemChecked(h, I02_DATE_USA));
        EXPECT_TRUE(IsItemChecked(h, I02_TIME_AMPM));
        EXPECT_EQ(ItemText(h, I02_THIS_DIR), DIR);
        PickListEntry(h, I02_WORKSTATION, nWorkstation - 1);
        PostClick(h, I02_NEXT);
        h = WaitPage(p, I03_DRIVE);
        EXPECT_TRUE(FolderExists(DIR + "\\data"));
        PostClick(h, I03_NEXT);
        FillSenderAndNext(WaitPage(p, I04_FAX_ID), "Name", "123");
        CompleteInstallation(p, true, nWorkstation == 1);
        EXPECT_EQ(IniValue("Configure", "SendFaxByInternet"), "0");
    }
}

TEST_F(Wizard, BackTransitions)
{
    // Custom: 208 -> 207 -> 206 -> 204, and 206 starts from its defaults again.
    Process p = StartWizard();
    PostClick(WaitPage(p, I01_MULTIPLE), I01_MULTIPLE);
    HWND h = WaitPage(p, I02_WORKSTATION);
    PickListEntry(h, I02_WORKSTATION, 1);
    CheckItem(h, I02_DATE_USA, false);
    CheckItem(h, I02_DATE_UK, true);
    CheckItem(h, I02_TIME_AMPM, false);
    CheckItem(h, I02_TIME_24, true);
    PostClick(h, I02_NEXT);
    PostClick(WaitPage(p, I03_NEXT), I03_NEXT);
    PostClick(WaitPage(p, I04_BACK), I04_BACK);
    // Back to a page without the pause before the first page, for comparison.
    h = WaitPage(p, I03_BACK);
    DWORD dwBack = GetTickCount();
    PostClick(h, I03_BACK);
    h = WaitPage(p, I02_BACK);
    const DWORD dwNoPause = GetTickCount() - dwBack;
    EXPECT_EQ(ListSelection(h, I02_WORKSTATION), 0);
    EXPECT_TRUE(IsItemChecked(h, I02_DATE_USA));
    EXPECT_FALSE(IsItemChecked(h, I02_DATE_UK));
    EXPECT_TRUE(IsItemChecked(h, I02_TIME_AMPM));
    dwBack = GetTickCount();
    PostClick(h, I02_BACK);
    h = WaitPage(p, I01_SINGLE);
    DWORD dwTook = GetTickCount() - dwBack;
    EXPECT_GE(dwTook, 1400u); // the pause before the first page
    ExpectLongerBy(dwTook, dwNoPause, 1500);
    // Single computer: Back on 208 returns to 204 after the pause.
    h = SingleToSender(p);
    dwBack = GetTickCount();
    PostClick(h, I04_BACK);
    WaitPage(p, I01_SINGLE);
    dwTook = GetTickCount() - dwBack;
    EXPECT_GE(dwTook, 1400u);
    ExpectLongerBy(dwTook, dwNoPause, 1500);
    EXPECT_TRUE(PageStaysAway(p, I02_WORKSTATION, 100));
    PostClick(WaitPage(p, I01_EXIT), I01_EXIT);
    ExpectAbort(p);
}

TEST_F(Wizard, ExitOnEveryPageAborts)
{
    enum How { ExitButton, Escape, CloseBox };
    struct Case {
        const char *pszWhat;
        std::function<HWND(Process &)> reach;
        int nExitId;
        How how;
    } cases[] = {
        {"204 Exit", [](Process &p) { return WaitPage(p, I01_EXIT); }, I01_EXIT, ExitButton},
        {"206 Escape",
         [](Process &p) {
             PostClick(WaitPage(p, I01_MULTIPLE), I01_MULTIPLE);
             return WaitPage(p, I02_EXIT);
         },
         I02_EXIT, Escape},
        {"207 Exit",
         [](Process &p) {
             PostClick(WaitPage(p, I01_MULTIPLE), I01_MULTIPLE);
             PostClick(WaitPage(p, I02_NEXT), I02_NEXT);
             return WaitPage(p, I03_EXIT);
         },
         I03_EXIT, ExitButton},
        {"208 Exit", [](Process &p) { return SingleToSender(p); }, I04_EXIT, ExitButton},
        {"208 close box", [](Process &p) { return SingleToSender(p); }, I04_EXIT, CloseBox},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszWhat);
        ResetState();
        Process p = StartWizard();
        HWND h = c.reach(p);
        if (c.how == ExitButton)
            PostClick(h, c.nExitId);
        else if (c.how == Escape)
            PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
        else
            PostMessageA(h, WM_CLOSE, 0, 0);
        ExpectAbort(p);
    }
}

TEST_F(Wizard, PlatformRadioButtonByDetection)
{
    struct Case {
        const char *pszVersion;
        int nChecked;
        const char *pszLog;
    } cases[] = {
        {"win98", I01_WIN_95_RB, "byWinTypeAutoDetect>=Win95 CheckDlgButton(I01_WIN_95_RB,TRUE)"},
        {"nt351", I01_WIN_NT3_RB,
         "byWinTypeAutoDetect>=WinNT3 CheckDlgButton(I01_WIN_NT3_RB,TRUE)"},
        {"nt40", I01_WIN_NT4_RB, "byWinTypeAutoDetect>=WinNT4 CheckDlgButton(I01_WIN_NT4_RB,TRUE)"},
        {"win2k", I01_WIN_2000_RB,
         "byWinTypeAutoDetect>=Win2000 CheckDlgButton(I01_WIN_2000_RB,TRUE)"},
        {"win2003", I01_WIN_2000_RB,
         "byWinTypeAutoDetect>=Win2000 CheckDlgButton(I01_WIN_2000_RB,TRUE)"},
        {"vista", I01_WIN_VISTA_RB,
         "byWinTypeAutoDetect>=WinVista CheckDlgButton(I01_WIN_VISTA_RB,TRUE)"},
        {"win7", I01_WIN_VISTA_RB,
         "byWinTypeAutoDetect>=WinVista CheckDlgButton(I01_WIN_VISTA_RB,TRUE)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszVersion);
        ResetState();
        Process p = StartWizard(c.pszVersion);
        HWND h = WaitPage(p, I01_SINGLE);
        for (int nId = I01_WIN_310_RB; nId <= I01_WIN_VISTA_RB; nId++)
            EXPECT_EQ(IsItemChecked(h, nId), nId == c.nChecked) << nId;
        EXPECT_EQ(ItemText(h, I01_WIN_TYPE_GROUP).rfind("&Windows Type: ", 0), 0u);
        EXPECT_EQ(ItemText(h, I01_INSTALL_DIR), DIR);
        EXPECT_EQ(ItemText(h, I01_SOURCE_DIR), "C:");
        EXPECT_NE(ReadFileBytes(LOG).find(c.pszLog), std::string::npos);
        PostClick(h, I01_EXIT);
        ExpectAbort(p);
    }
}

TEST_F(Wizard, PlatformQuestionNoticeAndMissingChoice)
{
    const std::string QUESTION_START = "We auto detected and selected your Windows Platform or "
                                       "version. You changed to another Platform.";
    const std::string QUESTION_END = "Do you want to use the Platform that you just selected?";
    Process p = StartWizard("winxp");
    HWND h = WaitPage(p, I01_SINGLE);

    // A different platform, declined: the detected one is checked again.
    CheckItem(h, I01_WIN_2000_RB, false);
    CheckItem(h, I01_WIN_NT4_RB, true);
    PostClick(h, I01_SINGLE);
    std::string text = AnswerMessageBox(p.Pid(), BOX, IDNO);
    EXPECT_EQ(text.rfind(QUESTION_START, 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - QUESTION_END.size()), QUESTION_END);
    h = WaitPage(p, I01_SINGLE);
    EXPECT_TRUE(IsItemChecked(h, I01_WIN_2000_RB));
    EXPECT_FALSE(IsItemChecked(h, I01_WIN_NT4_RB));
    EXPECT_EQ(CountOf(ReadFileBytes(LOG), "CheckDlgButton(I01_WIN_2000_RB,TRUE)"), 2);

    // Windows 3.1 and Windows for Workgroups: the 32-bit notice, page stays.
    for (int nId : {I01_WIN_310_RB, I01_WIN_311_RB}) {
        CheckItem(h, I01_WIN_2000_RB, false);
        CheckItem(h, nId, true);
        PostClick(h, nId == I01_WIN_310_RB ? I01_SINGLE : I01_MULTIPLE);
        text = AnswerMessageBox(p.Pid(), BOX, IDOK);
        EXPECT_EQ(text.rfind("Velmora is a 32bit program and will only work on 32bit Windows "
                             "Oporating Systems.\n\n",
                             0),
                  0u)
            << text;
        h = WaitPage(p, I01_SINGLE);
        CheckItem(h, nId, false);
    }

    // Nothing checked.
    PostClick(h, I01_SINGLE);
    EXPECT_EQ(AnswerMessageBox(p.Pid(), BOX, IDOK),
              "Please specify what version of Windows you are running.");

    // The question answered Yes. Multiple was pressed before, so the
    // installation stays a custom one: page 206 is shown.
    h = WaitPage(p, I01_SINGLE);
    CheckItem(h, I01_WIN_95_RB, true);
    PostClick(h, I01_SINGLE);
    EXPECT_EQ(AnswerMessageBox(p.Pid(), BOX, IDYES).rfind(QUESTION_START, 0), 0u);
    PostClick(WaitPage(p, I02_EXIT), I02_EXIT);
    ExpectAbort(p);
}

TEST_F(Wizard, PlatformPrinterDeleted)
{
    // nWinBits is 64 here: only the two 64-bit rows of the printer table can
    // be reached; the 32-bit rows are covered by the native unit test.
    const std::string ENV_KEY = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
    std::string arch;
    ASSERT_TRUE(ReadRegString(HKEY_LOCAL_MACHINE, ENV_KEY, "PROCESSOR_ARCHITECTURE", &arch));
    // Put back the processor and remove the printers also when a case fails.
    struct Restore {
        const std::string &key, &arch;
        ~Restore()
        {
            WriteRegString(HKEY_LOCAL_MACHINE, key, "PROCESSOR_ARCHITECTURE", arch);
            for (const char *pszName : PRINTERS)
                DeleteTestPrinter(pszName);
        }
    } restore{ENV_KEY, arch};
    struct Case {
        const char *pszVersion, *pszArch, *pszDeleted;
    } cases[] = {
        {"winxp", "AMD64", "Quandermill amd64 Fax"},
        {"win7", "AMD64", "Quandermill amd64 Fax"},
        {"nt40", "IA64", "Quandermill ia64 Fax"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pszVersion) + " " + c.pszArch);
        ResetState();
        for (const char *pszName : PRINTERS)
            ASSERT_TRUE(PrinterExists(pszName) || AddTestPrinter(pszName)) << pszName;
        WriteRegString(HKEY_LOCAL_MACHINE, ENV_KEY, "PROCESSOR_ARCHITECTURE", c.pszArch);
        Process p = StartWizard(c.pszVersion);
        HWND h = SingleToSender(p);
        WriteRegString(HKEY_LOCAL_MACHINE, ENV_KEY, "PROCESSOR_ARCHITECTURE", arch);
        for (const char *pszName : PRINTERS)
            EXPECT_EQ(PrinterExists(pszName), strcmp(pszName, c.pszDeleted) != 0) << pszName;
        PostClick(h, I04_EXIT);
        ExpectAbort(p);
    }
}

// In this process: the default printer recorded as "device,driver,port",
// cut to 180 characters.
TEST_F(Wizard, DefaultPrinterRecordedAndCut)
{
    struct Case {
        std::string name;
    } cases[] = {{"Quandermill Test Default"}, {"Quandermill Test " + std::string(160, 'L')}};
    InstallSettingsRecord &s = InstallSettings;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.size());
        ASSERT_TRUE(AddTestPrinter(c.name));
        ASSERT_TRUE(SetDefaultPrinterA(c.name.c_str()));
        StrCopyN(s.szDefaultPrinter, "loaded", sizeof s.szDefaultPrinter);
        EXPECT_EQ(RecordDefaultPrinter(nullptr), 1);
        // The driver part is the DEVNAMES driver: Wine's driver file.
        std::string expected = (c.name + ",wineps.drv,FILE:").substr(0, 180);
        EXPECT_EQ(std::string(s.szDefaultPrinter), expected);
        EXPECT_EQ(std::string(s.szNotePadPrinter), expected);
        DeleteTestPrinter(c.name);
    }
}

TEST_F(Wizard, WorkstationFolderFailureMakesTheInstallationCustom)
{
    MakeFolders(DIR);
    WriteFileBytes(DIR + "\\faxin", "a file in the way");
    Process p = StartWizard();
    PostClick(WaitPage(p, I01_SINGLE), I01_SINGLE);
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora", IDOK),
              "The Path you Specified:\nC:\\velmora\\faxin\ncould not be created.");
    HWND h = WaitPage(p, I02_NEXT);
    EXPECT_TRUE(FolderExists(DIR + "\\messages"));
    EXPECT_TRUE(FolderExists(DIR + "\\faxnums"));
    EXPECT_FALSE(FolderExists(DIR + "\\data"));
    EXPECT_EQ(IniValue("Handles", "TransHandle"), "<missing>");
    DeleteFileA((DIR + "\\faxin").c_str());
    PostClick(h, I02_NEXT);
    // Custom from now on: page 207 waits for the user.
    h = WaitPage(p, I03_NEXT);
    EXPECT_TRUE(FolderExists(DIR + "\\data"));
    EXPECT_EQ(IniValue("Handles", "TransHandle"), "0");
    EXPECT_EQ(IniValue("Paths", "ServerDrive"), "<missing>");
    PostClick(h, I03_EXIT);
    ExpectAbort(p);
}

TEST_F(Wizard, ServerDriveAndPaths)
{
    Process p = StartWizard();
    PostClick(WaitPage(p, I01_MULTIPLE), I01_MULTIPLE);
    PostClick(WaitPage(p, I02_NEXT), I02_NEXT);
    HWND h = WaitPage(p, I03_DRIVE);
    ASSERT_EQ(ListCount(h, I03_DRIVE), 26);
    for (int i = 0; i < 26; i++)
        EXPECT_EQ(ListEntry(h, I03_DRIVE, i), std::string(1, char('A' + i)) + ":\\velmora");
    EXPECT_EQ(ListSelection(h, I03_DRIVE), 2);
    EXPECT_EQ(ItemText(h, I03_FAXIN), "C:\\velmora\\faxin");
    EXPECT_EQ(ItemText(h, I03_FAXOUT), "C:\\velmora\\faxout");
    EXPECT_EQ(ItemText(h, I03_QUEUE), "C:\\velmora\\queue");
    EXPECT_NE(ItemText(h, I03_EXPLAIN).find("leave this setting on C:\\velmora drive"),
              std::string::npos);

    // A drive that does not exist fails at the product folder; the page stays.
    PickListEntry(h, I03_DRIVE, 'Q' - 'A');
    EXPECT_EQ(ItemText(h, I03_FAXIN), "Q:\\velmora\\faxin");
    PostClick(h, I03_NEXT);
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora", IDOK),
              "The Path you Specified:\nQ:\\velmora\ncould not be created.");

    // M: chosen, then Back and Next: the page comes back with M: selected.
    h = WaitPage(p, I03_DRIVE);
    PickListEntry(h, I03_DRIVE, 'M' - 'A');
    EXPECT_EQ(ItemText(h, I03_FAXIN), "M:\\velmora\\faxin");
    EXPECT_EQ(ItemText(h, I03_FAXOUT), "M:\\velmora\\faxout");
    EXPECT_EQ(ItemText(h, I03_QUEUE), "M:\\velmora\\queue");
    PostClick(h, I03_BACK);
    PostClick(WaitPage(p, I02_NEXT), I02_NEXT);
    h = WaitPage(p, I03_DRIVE);
    EXPECT_EQ(ListSelection(h, I03_DRIVE), 'M' - 'A');
    EXPECT_EQ(ItemText(h, I03_QUEUE), "M:\\velmora\\queue");
    EXPECT_EQ(IniValue("Paths", "ServerDrive"), "<missing>");
    PostClick(h, I03_NEXT);
    h = WaitPage(p, I04_FAX_ID);
    for (const char *pszFolder : {"faxin", "faxout", "queue"})
        EXPECT_TRUE(FolderExists(std::string("M:\\velmora\\") + pszFolder)) << pszFolder;
    EXPECT_EQ(IniValue("Paths", "ServerDrive"), "M:");
    PostClick(h, I04_EXIT);
    ExpectAbort(p);
}

TEST_F(Wizard, SenderFilterChecksAndKeys)
{
    const std::string INVALID_TAIL =
        " ] is an invalid character.\nThe (TSI,CSI) ID you chose contains at least one invalid "
        "character. This ID number is stored in your modem. An Invalid character in this ID "
        "number will cause some modems to malfunction.\n\nSafe characters are shown in the "
        "square brackets [  ] below:\n[ 0-9 ]\n\nExample:\n3334445555";
    MakeFolders(DIR);
    WriteFileBytes(INI, "[Configure]\r\nFaxFromName=Old Name\r\nModem1OurTSI_CSI=+9 8 7\r\n");
    Process p = StartWizard();
    PostClick(WaitPage(p, I01_SINGLE), I01_SINGLE);
    // Opening the page filters the stored ID: one message per character.
    for (const char *pszChar : {"+", " ", " "})
        EXPECT_EQ(AnswerMessageBox(p.Pid(), BOX, IDOK), "[ " + std::string(pszChar) + INVALID_TAIL);
    HWND h = WaitPage(p, I04_FAX_ID);
    EXPECT_EQ(ItemText(h, I04_FAX_ID), "987");
    EXPECT_EQ(ItemText(h, I04_NAME), "Old Name");
    const std::string ORIGINAL = ReadFileBytes(INI); // with the keys of pages 206 and 207

    // Typed characters: the dash is reported once and removed.
    SetItemText(h, I04_FAX_ID, "");
    HWND hEdit = GetDlgItem(h, I04_FAX_ID);
    for (char ch : std::string("12-34"))
        PostMessageA(hEdit, WM_CHAR, WPARAM(ch), 1);
    EXPECT_EQ(AnswerMessageBox(p.Pid(), BOX, IDOK), "[ -" + INVALID_TAIL);
    EXPECT_EQ(WaitForItemText(h, I04_FAX_ID, "1234"), "1234");
    EXPECT_TRUE(NoMessageBox(p));

    // The checks of Next, in their order; nothing is written until all pass.
    struct Check {
        const char *pszName, *pszId, *pszMessage;
        int nFocus;
    } checks[] = {
        {"", "", "Please fill in the [Phone Number for Fax] [Your Modem ID] field.", I04_FAX_ID},
        {"Name", "", "Please fill in the [Phone Number for Fax] [Your Modem ID] field.",
         I04_FAX_ID},
        {"", "123", "Please fill in the \"From Name\" field.", I04_NAME},
    };
    for (const Check &c : checks) {
        SCOPED_TRACE(c.pszMessage);
        h = WaitPage(p, I04_FAX_ID);
        SetItemText(h, I04_NAME, c.pszName);
        SetItemText(h, I04_FAX_ID, c.pszId);
        PostClick(h, I04_NEXT);
        EXPECT_EQ(AnswerMessageBox(p.Pid(), BOX, IDOK), c.pszMessage);
        EXPECT_TRUE(NoMessageBox(p)); // no second message
        EXPECT_EQ(ReadFileBytes(INI), ORIGINAL);
    }

    // Back after typing leaves the file as it was.
    h = WaitPage(p, I04_FAX_ID);
    SetItemText(h, I04_NAME, "Typed");
    PostClick(h, I04_BACK);
    WaitPage(p, I01_SINGLE);
    EXPECT_EQ(ReadFileBytes(INI), ORIGINAL);
    PostClick(WaitPage(p, I01_SINGLE), I01_SINGLE);
    for (int i = 0; i < 3; i++)
        AnswerMessageBox(p.Pid(), BOX, IDOK);

    // A complete Next: the name is cut to 31 characters, both keys written.
    std::string longName = "Quandermill Faxing Department North West"; // 40
    FillSenderAndNext(WaitPage(p, I04_FAX_ID), longName.c_str(), "3334445555");
    CompleteInstallation(p, false, true);
    EXPECT_EQ(IniValue("Configure", "FaxFromName"), longName.substr(0, 31));
    EXPECT_EQ(IniValue("Configure", "Modem1OurTSI_CSI"), "3334445555");
}

// In this process: the main window's checks of the installation folder and
// the configuration file, with their log lines.
TEST_F(Wizard, OpeningChecksAreLogged)
{
    const std::string ROOT = "C:\\vlmtest_checks";
    const std::string MISSING_DIR =
        "CInstUnInstDlg::OnInitDialog() - access(szThisComputersDir,0) says [%s] does not "
        "exist.\r\nreason: ";
    const std::string NO_PERMISSION =
        "CInstUnInstDlg::OnInitDialog() - access(szThisComputersDir,6) says we do not have "
        "read-write permission to [%s].\r\nreason: ";
    const std::string MISSING_INI =
        "CInstUnInstDlg::OnInitDialog() - access(szProgramIni,6) says [%s] dose not exist.\r\n"
        "reason: ";
    auto Fill = [](std::string text, const std::string &path) {
        return text.replace(text.find("%s"), 2, path);
    };
    struct Case {
        const char *pszDir;
        bool bIniExists;
        bool bMissing, bNoPermission, bMissingIni, bDirAfter;
    } cases[] = {
        {"folder", true, false, false, false, true},
        {"new", false, true, false, true, true},
        {"deep\\new", false, true, true, true, false},
    };
    InstallSettingsRecord &s = InstallSettings;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszDir);
        DeleteTreeForTest(ROOT);
        UseTestFolders(ROOT);
        std::string dir = ROOT + "\\" + c.pszDir, ini = ROOT + "\\folder\\vlmr.ini";
        MakeFolders(ROOT + "\\folder");
        if (c.bIniExists)
            WriteFileBytes(ini, "");
        StrCopyN(s.szThisComputersDir, dir.c_str(), sizeof s.szThisComputersDir);
        StrCopyN(s.szProgramIni, ini.c_str(), sizeof s.szProgramIni);
        CheckInstallFolder();
        std::string log = TestLogText();
        EXPECT_EQ(log.find(Fill(MISSING_DIR, dir)) != std::string::npos, c.bMissing) << log;
        EXPECT_EQ(log.find(Fill(NO_PERMISSION, dir)) != std::string::npos, c.bNoPermission);
        EXPECT_EQ(log.find(Fill(MISSING_INI, ini)) != std::string::npos, c.bMissingIni);
        EXPECT_EQ(CountOf(log, "We will try to create our ini file now."), c.bMissing ? 1 : 0);
        EXPECT_EQ(CountOf(log, "Hmmm...We will try to chmod so we can read and write it."),
                  c.bNoPermission ? 1 : 0);
        EXPECT_EQ(CountOf(log, "We will create it now."), c.bMissingIni ? 1 : 0);
        EXPECT_EQ(FolderExists(dir), c.bDirAfter);
    }
    DeleteTreeForTest(ROOT);
}

TEST_F(Wizard, HelpWindowFromThePages)
{
    Process p = StartWizard();
    PostClick(WaitPage(p, I01_HELP), I01_HELP);
    HWND hHelp = WaitForDialog(p.Pid(), "Velmora Install Help");
    std::string text = ItemText(hHelp, IDC_HELP_TEXT);
    EXPECT_EQ(text.rfind("Velmora Installation Help\r\n", 0), 0u);
    EXPECT_GT(text.size(), 4400u);
    EXPECT_NE(text.find("C:\\qmfax\\fax"), std::string::npos);
    DWORD dwStart = 1, dwEnd = 1;
    SendMessageA(GetDlgItem(hHelp, IDC_HELP_TEXT), EM_GETSEL, WPARAM(&dwStart), LPARAM(&dwEnd));
    EXPECT_EQ(dwStart, 0u);
    EXPECT_EQ(dwEnd, 0u);
    EXPECT_EQ(SendMessageA(GetDlgItem(hHelp, IDC_HELP_TEXT), EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    PostClick(hHelp, IDC_HELP_OK);
    WaitGone(hHelp);

    // From the server page, closed with Escape: the focus is back on Next.
    PostClick(WaitPage(p, I01_MULTIPLE), I01_MULTIPLE);
    PostClick(WaitPage(p, I02_NEXT), I02_NEXT);
    HWND hPage = WaitPage(p, I03_HELP);
    PostClick(hPage, I03_HELP);
    hHelp = WaitForDialog(p.Pid(), "Velmora Install Help");
    PostMessageA(hHelp, WM_COMMAND, IDCANCEL, 0);
    WaitGone(hHelp);
    hPage = WaitPage(p, I03_NEXT);
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    for (int i = 0; i < 50 && info.hwndFocus != GetDlgItem(hPage, I03_NEXT); i++) {
        Sleep(20);
        GetGUIThreadInfo(GetWindowThreadProcessId(hPage, nullptr), &info);
    }
    EXPECT_EQ(info.hwndFocus, GetDlgItem(hPage, I03_NEXT));
    EXPECT_EQ(ListSelection(hPage, I03_DRIVE), 2);
    PostClick(hPage, I03_EXIT);
    ExpectAbort(p);
}

// In this process, with the templates of vlminst.exe.
TEST_F(Wizard, SendMethodQuestion)
{
    HMODULE hResources = LoadLibraryExA(InstallerPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(hResources, nullptr);
    SetDialogResourceModule(hResources);
    enum How { Modem, Internet, CloseBox };
    struct Case {
        How how;
        int bBefore, bAfter;
        INT_PTR nResult;
    } cases[] = {
        {Internet, 0, 1, IDOK},
        {Modem, 1, 0, IDOK},
        {CloseBox, 0, 0, IDCANCEL},
        {CloseBox, 1, 1, IDCANCEL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.how) + " from " + std::to_string(c.bBefore));
        InstallSettings.bSendFaxByInternet = c.bBefore;
        std::string text;
        std::thread user([&] {
            HWND h = WaitForDialog(GetCurrentProcessId(), "Before you send a fax");
            text = ItemText(h, IDC_SEND_TEXT);
            if (c.how == CloseBox)
                PostMessageA(h, WM_CLOSE, 0, 0);
            else
                PostClick(h, c.how == Modem ? IDC_SEND_MODEM : IDC_SEND_INTERNET);
        });
        EXPECT_EQ(RunSendMethodQuestion(nullptr), c.nResult);
        user.join();
        EXPECT_EQ(InstallSettings.bSendFaxByInternet, c.bAfter);
        EXPECT_EQ(text.rfind("Before you send a fax, in the [Send Fax] tab,", 0), 0u);
        EXPECT_NE(text.find("do you plan to send it by Modem or over the Internet?"),
                  std::string::npos);
    }
    SetDialogResourceModule(nullptr);
    FreeLibrary(hResources);
}

namespace
{

// A top-level window of this process, on a thread of its own, that records
// the profile-change notifications broadcast to every window.
class ProfileChangeWatcher
{
  public:
    ProfileChangeWatcher()
    {
        m_thread = std::thread([this] {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = Proc;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = "VlmProfileWatcher";
            RegisterClassA(&wc);
            m_hWnd = CreateWindowA(wc.lpszClassName, "watcher", WS_OVERLAPPED, 0, 0, 10, 10,
                                   nullptr, nullptr, wc.hInstance, nullptr);
            SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            m_bReady = true;
            MSG msg;
            while (GetMessageA(&msg, nullptr, 0, 0) > 0)
                DispatchMessageA(&msg);
        });
        while (!m_bReady)
            Sleep(10);
    }
    ~ProfileChangeWatcher()
    {
        PostMessageA(m_hWnd, WM_QUIT, 0, 0);
        m_thread.join();
    }
    std::vector<std::string> Sections()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sections;
    }

  private:
    static LRESULT CALLBACK Proc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        auto *pThis =
            reinterpret_cast<ProfileChangeWatcher *>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
        if (uMsg == WM_WININICHANGE && pThis && lParam) {
            std::lock_guard<std::mutex> lock(pThis->m_mutex);
            pThis->m_sections.push_back(reinterpret_cast<const char *>(lParam));
        }
        return DefWindowProcA(hWnd, uMsg, wParam, lParam);
    }
    std::thread m_thread;
    std::atomic<bool> m_bReady{false};
    HWND m_hWnd = nullptr;
    std::mutex m_mutex;
    std::vector<std::string> m_sections;
};

} // namespace

// Windows 98: the printer's maker and model go into MSPRINT.INF, the
// finishing tells every window of the four changed profile sections, in
// order, asks no restart question and starts the application at once.
TEST_F(Wizard, Windows9xFinishesWithoutTheRestartQuestion)
{
    const std::string inf = WinDir() + "\\inf\\MSPRINT.INF";
    WriteFileBytes(inf, "[Manufacturer]\r\n\"Epson\"\r\n");
    ProfileChangeWatcher watcher;
    WindowWatch watch;
    Process p = StartWizard("win98");
    FillSenderAndNext(SingleToSender(p), "Nine X", "5550198");
    // The modem search and the install run; no question comes up on the way:
    // only the main window, the pages (whose static texts are numbered as a
    // message box's text is), the search and the install run show.
    EXPECT_EQ(p.WaitExit(RUN_WAIT_MS), 0u);
    EXPECT_EQ(watch.Stop(), "[Searching for COM-Ports and Modems] [Velmora Installation] "
                            "[Velmora Installation 14.10.01 [install run]] "
                            "[Velmora Installation 14.10.01 [message box]] ");
    EXPECT_EQ(WaitForWholeLines(DIR + "\\started.log"), "InstallingTheProgram\r\n");
    CloseStartedApplication();
    const std::string printer = "Quandermill Print to Fax,C:\\qmfax\\fax";
    EXPECT_EQ(watcher.Sections(),
              (std::vector<std::string>{printer, "ports", "devices", "PrinterPorts"}));
    std::string text = ReadFileBytes(inf);
    EXPECT_EQ(text.find("[Manufacturer]\r\n\"Quandermill\"\r\n\"Epson\"\r\n"), 0u) << text;
    EXPECT_EQ(CountOf(text, "\"Quandermill Print to Fax\"=kx_pn_95.drv"), 1) << text;
    DeleteFileA(inf.c_str());
}

// A program group that cannot be made (a file of its name stands in the
// programs folder): the two messages, then the installation goes on.
TEST_F(Wizard, GroupThatCannotBeMadeIsReported)
{
    char sz[MAX_PATH];
    FindSpecialFolder(nullptr, FOLDER_PROGRAMS, sz, sizeof sz);
    const std::string blocker = std::string(sz) + "\\Velmora";
    DeleteTreeForTest(blocker);
    WriteFileBytes(blocker, "in the way");
    Process p = StartWizard();
    FillSenderAndNext(SingleToSender(p), "Group Test", "5550197");
    EXPECT_EQ(AnswerMessageBox(p.Pid(), BOX, IDOK, RUN_WAIT_MS),
              "There was an error while creating the group.");
    EXPECT_EQ(AnswerMessageBox(p.Pid(), BOX, IDOK), TextOf(TXT_PERMISSIONS_HELP));
    std::string question = AnswerMessageBox(p.Pid(), "Velmora", IDNO, 30000);
    EXPECT_EQ(question.substr(0, 41), "To create the [Quandermill Print to Fax],");
    EXPECT_EQ(p.WaitExit(30000), 0u);
    CloseStartedApplication();
    DeleteFileA(blocker.c_str());
}

// Yes to the restart question: the restart is asked for and the fax
// application is not started. Only the 64-bit test build stops at that call
// (it logs the request instead); the shipped 32-bit program would restart
// Windows, so the 32-bit kinds leave this case out.
TEST_F(Wizard, YesToTheRestartQuestionRestarts)
{
    Process p = StartWizard();
    FillSenderAndNext(SingleToSender(p), "Restart Test", "5550196");
    std::string question = AnswerMessageBox(p.Pid(), "Velmora", IDYES, RUN_WAIT_MS);
    EXPECT_EQ(question.substr(0, 41), "To create the [Quandermill Print to Fax],");
    EXPECT_EQ(p.WaitExit(30000), 0u);
    EXPECT_NE(ReadFileBytes(LOG).find("RebootComputer: restart requested"), std::string::npos);
    // The installer has ended, so a start it made would be running now.
    EXPECT_TRUE(WaitProgramGone("vlmr.exe", 0));
    EXPECT_FALSE(FileExists(DIR + "\\started.log"));
}
