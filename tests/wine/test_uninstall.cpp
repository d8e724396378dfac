// The uninstall: DeleteTree and DeleteFaxService in-process, and the real
// two-process uninstall driven through its questions and dialog 203.
#include "bench.h"
#include "inproc.h"
#include "windriver.h"

#include "shell/shortcuts.h"
#include "uninstall/uninstall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{

const std::string DIR = "C:\\velmora";
const std::string TREE = "C:\\vlmtree";
const char ASK[] = "Do you really want to UnInstall Velmora?";

class Uninstall : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ResetState();
        DeleteTreeForTest(TREE);
    }
    void TearDown() override
    {
        ResetState();
        DeleteTreeForTest(TREE);
    }
};

// An installation folder holding the installer, as an installation leaves it.
void PrepareInstallation(const std::string &ini = "")
{
    MakeFolders(DIR + "\\data");
    MakeFolders(DIR + "\\sessions");
    ASSERT_TRUE(CopyFileA(InstallerPath().c_str(), (DIR + "\\vlminst.exe").c_str(), FALSE));
    WriteFileBytes(DIR + "\\vlmr.ini", ini);
    WriteFileBytes(DIR + "\\data\\faxcover.pcx", "picture");
}

// The names Windows is to remove at the next restart.
std::vector<std::string> PendingRemovals()
{
    std::vector<std::string> names;
    HKEY hKey;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, SESSION_MANAGER_KEY, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return names;
    std::vector<char> data(65536);
    DWORD dwSize = DWORD(data.size() - 2), dwType = 0;
    if (RegQueryValueExA(hKey, "PendingFileRenameOperations", nullptr, &dwType,
                         reinterpret_cast<BYTE *>(data.data()), &dwSize) == ERROR_SUCCESS)
        // Pairs of a name and its new name, empty for a removal.
        for (const char *p = data.data(); p < data.data() + dwSize && *p; p += strlen(p) + 1) {
            std::string name = p;
            p += strlen(p) + 1;
            if (p < data.data() + dwSize && !*p)
                names.push_back(name);
        }
    RegCloseKey(hKey);
    return names;
}

bool ServiceExists()
{
    SC_HANDLE hManager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    SC_HANDLE hService = OpenServiceA(hManager, "VelmoraSrv", SERVICE_QUERY_STATUS);
    if (hService)
        CloseServiceHandle(hService);
    CloseServiceHandle(hManager);
    return hService != nullptr;
}

void CreateTestService()
{
    SC_HANDLE hManager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    SC_HANDLE hService =
        CreateServiceA(hManager, "VelmoraSrv", "Velmora test service", SERVICE_ALL_ACCESS,
                       SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                       "C:\\velmora\\vlmr.exe", nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hService, nullptr) << GetLastError();
    CloseServiceHandle(hService);
    CloseServiceHandle(hManager);
}

} // namespace

TEST_F(Uninstall, DeleteTreeCases)
{
    MakeFolders(TREE + "\\a\\b");
    WriteFileBytes(TREE + "\\a\\b\\f.txt", "x");
    WriteFileBytes(TREE + "\\top.txt", "x");
    EXPECT_EQ(DeleteTree(TREE.c_str()), 1);
    EXPECT_FALSE(FolderExists(TREE));

    // A folder whose name begins with a dot is left, and so is the tree.
    MakeFolders(TREE + "\\.keep");
    WriteFileBytes(TREE + "\\x.txt", "x");
    EXPECT_EQ(DeleteTree(TREE.c_str()), 0);
    EXPECT_TRUE(FolderExists(TREE + "\\.keep"));
    EXPECT_FALSE(FileExists(TREE + "\\x.txt"));
    DeleteTreeForTest(TREE);

    // A file in use stops the walk.
    MakeFolders(TREE);
    WriteFileBytes(TREE + "\\busy.txt", "x");
    HANDLE h = CreateFileA((TREE + "\\busy.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           0, nullptr);
    EXPECT_EQ(DeleteTree(TREE.c_str()), 0);
    CloseHandle(h);
    EXPECT_TRUE(FolderExists(TREE));
    EXPECT_EQ(DeleteTree("no-backslash-here"), 0); // nothing to list
}

TEST_F(Uninstall, DeleteFaxServiceMessages)
{
    CreateTestService();
    std::string text =
        WithMessageBoxAnswer("Velmora", IDOK, [] { EXPECT_EQ(DeleteFaxService(nullptr), 1); });
    EXPECT_EQ(text, "Velmora, VelmoraSrv, Service is uninstalled!");
    EXPECT_FALSE(ServiceExists());
    text = WithMessageBoxAnswer("Velmora", IDOK, [] { EXPECT_EQ(DeleteFaxService(nullptr), 0); });
    EXPECT_EQ(text, "OpenService to DeleteService failed.");
}

// Each uninstall's copy runs from a folder made new for it in Windows'
// temporary folder, named so that nobody could make it beforehand, with
// rights for administrators only, and marked for removal at the next
// restart.
TEST_F(Uninstall, NoAndCancelLeaveEverything)
{
    PrepareInstallation();
    for (int nButton : {IDNO, IDCANCEL}) {
        Process p = StartProcess(DIR + "\\vlminst.exe", "UnInstall", "C:\\");
        EXPECT_EQ(AnswerMessageBox(0, "Velmora", nButton == IDNO ? IDNO : IDYES), ASK);
        if (nButton == IDCANCEL) {
            HWND hDlg = WaitForDialog(0, "Velmora UnInstall");
            EXPECT_NE(
                ItemText(hDlg, 1080).find("You are UnInstalling [Velmora] from Folder:\n" + DIR),
                std::string::npos);
            PostClick(hDlg, 1081);
            WaitGone(hDlg);
        }
        // Both processes have ended: nothing more can be removed.
        EXPECT_TRUE(WaitProgramGone("vlminst.exe"));
        EXPECT_TRUE(FileExists(DIR + "\\data\\faxcover.pcx"));
    }
    std::vector<std::string> copies = UninstallerCopyFolders(), pending = PendingRemovals();
    ASSERT_EQ(copies.size(), 2u);
    const std::string log = ReadFileBytes(DIR + "\\sessions\\main_log.txt");
    for (const std::string &folder : copies) {
        SCOPED_TRACE(folder);
        std::string name = folder.substr(folder.rfind('\\') + 1);
        EXPECT_EQ(name.size(), 20u);
        EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF", 4), std::string::npos);
        EXPECT_TRUE(FileExists(folder + "\\vlminst.exe"));
        EXPECT_NE(log.find("Rights of [" + folder +
                           "] (private folders): administrators full "
                           "control, system full control, users none, owner administrators\r\n"),
                  std::string::npos);
        for (const std::string &gone : {folder + "\\vlminst.exe", folder})
            EXPECT_NE(std::find_if(pending.begin(), pending.end(),
                                   [&](const std::string &name) {
                                       return lstrcmpiA(name.c_str(), ("\\??\\" + gone).c_str()) ==
                                              0;
                                   }),
                      pending.end())
                << gone << " is not among the removals at the next restart:\n"
                << log;
    }
    EXPECT_NE(copies[0], copies[1]);
}

TEST_F(Uninstall, FinishRemovesServiceFolderAndShortcuts)
{
    PrepareInstallation("[Configure]\r\nRunAsNtService=1\r\n");
    CreateTestService();
    std::string desktop;
    {
        char sz[MAX_PATH];
        FindSpecialFolder(nullptr, FOLDER_DESKTOP, sz, sizeof sz);
        desktop = std::string(sz) + "\\Velmora.lnk";
    }
    WriteFileBytes(desktop, "link");
    // The entry an earlier version, which kept no journal, wrote.
    const std::string entry = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora";
    WriteRegString(HKEY_CURRENT_USER, entry, "DisplayName", "Velmora");
    Process p = StartProcess(DIR + "\\vlminst.exe", "UnInstall", "C:\\");
    EXPECT_EQ(AnswerMessageBox(0, "Velmora", IDYES), ASK);
    HWND hDlg = WaitForDialog(0, "Velmora UnInstall");
    PostClick(hDlg, 1082);
    EXPECT_EQ(AnswerMessageBox(0, "Velmora", IDOK), "Velmora, VelmoraSrv, Service is uninstalled!");
    EXPECT_EQ(AnswerMessageBox(0, "Velmora", IDOK, 20000), "Velmora has been UnInstalled.");
    EXPECT_FALSE(FolderExists(DIR));
    EXPECT_FALSE(ServiceExists());
    EXPECT_FALSE(FileExists(desktop));
    std::string name;
    EXPECT_FALSE(ReadRegString(HKEY_CURRENT_USER, entry, "DisplayName", &name));
}

// A file in use deep in the installation folder stops the removal of the
// tree but not the uninstall, and the last message says what remains and why
// (also in the log) rather than claim that everything went.
TEST_F(Uninstall, FileInUseStopsTheTreeButNotTheUninstall)
{
    PrepareInstallation();
    const std::string busy = DIR + "\\data\\deep\\busy.txt";
    MakeFolders(DIR + "\\data\\deep");
    WriteFileBytes(busy, "in use");
    std::string said;
    {
        Held held(busy, 0);
        Process p = StartProcess(DIR + "\\vlminst.exe", "UnInstall", "C:\\");
        EXPECT_EQ(AnswerMessageBox(0, "Velmora", IDYES), ASK);
        PostClick(WaitForDialog(0, "Velmora UnInstall"), 1082);
        said = AnswerMessageBox(0, "Velmora", IDOK, 20000);
    }
    const std::string head = "Velmora has been UnInstalled, but the folder\n" + DIR +
                             "\nremains, because\n" + busy + "\ncould not be deleted: ";
    EXPECT_EQ(said.substr(0, head.size()), head) << said;
    EXPECT_TRUE(said.find(SystemText(ERROR_SHARING_VIOLATION)) != std::string::npos ||
                said.find(SystemText(ERROR_ACCESS_DENIED)) != std::string::npos)
        << said;
    EXPECT_TRUE(FileExists(busy));
    EXPECT_NE(ReadFileBytes(DIR + "\\sessions\\main_log.txt")
                  .find("UnInstall: [" + DIR + "] remains, [" + busy + "] could not be deleted: "),
              std::string::npos);
}

// Windows 95 and 98 know no local application data folder: the
// uninstaller copy goes to the temporary folder. Here the shell's lookup is
// made to fail for real: the user's folder setting names a missing drive.
TEST_F(Uninstall, TemporaryFolderWhenTheShellKnowsNoLocalAppData)
{
    // The user's folder settings, put back however the case ends.
    struct Setting {
        Setting(std::string k, DWORD dw) : key(std::move(k)), dwType(dw)
        {
            bRead = ReadRegString(HKEY_CURRENT_USER, key, "Local AppData", &data);
        }
        std::string key, data;
        DWORD dwType;
        bool bRead;
        ~Setting()
        {
            if (bRead)
                WriteRegString(HKEY_CURRENT_USER, key, "Local AppData", data, dwType);
        }
    };
    const std::string explorer = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";
    Setting user{explorer + "User Shell Folders", REG_EXPAND_SZ};
    Setting shell{explorer + "Shell Folders", REG_SZ};
    ASSERT_TRUE(user.bRead && shell.bRead);
    char szTemp[MAX_PATH];
    GetTempPathA(sizeof szTemp, szTemp);
    const std::string copy = std::string(szTemp) + "vlmr\\vlminst.exe";
    DeleteFileA(copy.c_str());
    PrepareInstallation();
    // Windows 9x, which has no access rights and no folder of its own for
    // the copy.
    SetWindowsVersion("vlminst.exe", "win98");
    for (const Setting *p : {&user, &shell})
        WriteRegString(HKEY_CURRENT_USER, p->key, "Local AppData", "Q:\\nowhere");

    Process p = StartProcess(DIR + "\\vlminst.exe", "UnInstall", "C:\\");
    // The copy started: no "Unable to access a folder" came first.
    EXPECT_EQ(AnswerMessageBox(0, "Velmora", IDNO), ASK);
    EXPECT_TRUE(FileExists(copy));
    EXPECT_TRUE(FileExists(DIR + "\\data\\faxcover.pcx"));
}

// The installation folder already gone when the uninstall runs: the main
// window's opening makes it again, so the warning shows for an empty folder,
// and Finish removes it again.
TEST_F(Uninstall, FolderAlreadyGone)
{
    MakeFolders(TREE);
    const std::string copy = TREE + "\\vlminst.exe";
    ASSERT_TRUE(CopyFileA(InstallerPath().c_str(), copy.c_str(), FALSE));
    ASSERT_FALSE(FolderExists(DIR));
    Process p = StartProcess(copy, "UnInstall2", TREE);
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora", IDYES), ASK);
    HWND hDlg = WaitForDialog(p.Pid(), "Velmora UnInstall");
    EXPECT_EQ(ItemText(hDlg, 1080).find("You are UnInstalling [Velmora] from Folder:\n" + DIR), 0u);
    PostClick(hDlg, 1082);
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora", IDOK, 20000), "Velmora has been UnInstalled.");
    EXPECT_EQ(p.WaitExit(), 0u);
    EXPECT_FALSE(FolderExists(DIR));
}

TEST_F(Uninstall, MissingInstallerCopy)
{
    MakeFolders(DIR);
    Process p = StartProcess(InstallerPath(), "UnInstall", "C:\\");
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora Installation", IDOK),
              "Source File:\n" + DIR + "\\vlminst.exe\nis missing!");
    EXPECT_EQ(p.WaitExit(), 0u);
}
