// The whole cycle as a user runs it: the installer started without
// arguments, a single-computer installation to the restart question (No),
// then the uninstall started from the entry in the list of installed
// programs, with the fax application still running at its start.
#include "../../resources/pages.h"
#include "bench.h"
#include "windriver.h"

#include "shell/shortcuts.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>

namespace
{

const std::string DIR = "C:\\velmora";
const std::string INI = DIR + "\\vlmr.ini";
const std::string PAGE = "Velmora Installation 14.10.01";
const std::string PORT = "C:\\qmfax\\fax";
const std::string PRINTER = "Quandermill amd64 Fax"; // XP on 64-bit Windows
const char UNINSTALL_KEY[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora";

std::string ShellPath(int nFolder)
{
    char sz[MAX_PATH];
    FindSpecialFolder(nullptr, nFolder, sz, sizeof sz);
    return sz;
}

std::string LinkTarget(const std::string &path, std::string *pArgs)
{
    CoInitialize(nullptr);
    IShellLinkA *pLink = nullptr;
    IPersistFile *pFile = nullptr;
    CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                     reinterpret_cast<void **>(&pLink));
    pLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&pFile));
    WCHAR wsz[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wsz, MAX_PATH);
    char szTarget[MAX_PATH] = "", szArgs[MAX_PATH] = "";
    if (SUCCEEDED(pFile->Load(wsz, STGM_READ))) {
        pLink->GetPath(szTarget, MAX_PATH, nullptr, SLGP_RAWPATH);
        pLink->GetArguments(szArgs, MAX_PATH);
    }
    pFile->Release();
    pLink->Release();
    *pArgs = szArgs;
    return szTarget;
}

std::string Ini(const char *pszSection, const char *pszKey, const std::string &file = INI)
{
    char sz[256] = "";
    GetPrivateProfileStringA(pszSection, pszKey, "<none>", sz, sizeof sz, file.c_str());
    return sz;
}

DWORD RegNumber(const char *pszValue)
{
    HKEY hKey;
    DWORD dwValue = 0, dwSize = sizeof dwValue;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, UNINSTALL_KEY, 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
        RegQueryValueExA(hKey, pszValue, nullptr, nullptr, reinterpret_cast<BYTE *>(&dwValue),
                         &dwSize);
        RegCloseKey(hKey);
    }
    return dwValue;
}

std::string RegText(HKEY hRoot, const std::string &key, const char *pszValue)
{
    std::string value = "<none>";
    ReadRegString(hRoot, key, pszValue, &value);
    return value;
}

class Cycle : public ::testing::Test
{
  protected:
    void SetUp() override { ResetState(); }
    void TearDown() override
    {
        ResetState();
        SetWindowsVersion("vlminst.exe", nullptr);
    }
};

} // namespace

TEST_F(Cycle, InstallThenUninstallFromTheEntry)
{
    SetWindowsVersion("vlminst.exe", "winxp");
    Process first = StartProcess(InstallerPath(), "", "C:\\");
    EXPECT_EQ(first.WaitExit(), 0u);

    // The copy in the installation folder runs the wizard.
    HWND hPage = WaitForDialogWithItem(0, PAGE, I01_SINGLE, 30000);
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hPage, &dwPid);
    PostClick(hPage, I01_SINGLE);
    hPage = WaitForDialogWithItem(dwPid, PAGE, I04_FAX_ID, 30000);
    SetItemText(hPage, I04_NAME, "Cycle Test");
    SetItemText(hPage, I04_FAX_ID, "5550100");
    PostClick(hPage, I04_NEXT);
    std::string question = AnswerMessageBox(dwPid, "Velmora", IDNO, 120000);
    EXPECT_EQ(question.substr(0, 41), "To create the [Quandermill Print to Fax],");
    for (int i = 0; i < 250 && !FileExists(DIR + "\\started.log"); i++)
        Sleep(20);
    EXPECT_EQ(ReadFileBytes(DIR + "\\started.log"), "InstallingTheProgram\r\n");

    // WIN.INI as Wine keeps it: devices and PrinterPorts in the registry,
    // the rest in the file.
    const std::string NT = "Software\\Microsoft\\Windows NT\\CurrentVersion\\";
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, NT + "Devices", PRINTER.c_str()), "amd64fax," + PORT);
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, NT + "PrinterPorts", PRINTER.c_str()),
              "amd64fax," + PORT + ",15,45");
    char sz[64] = "<none>";
    GetProfileStringA("ports", PORT.c_str(), "<none>", sz, sizeof sz);
    EXPECT_STREQ(sz, "");
    GetProfileStringA((PRINTER + "," + PORT).c_str(), "Paper Size", "<none>", sz, sizeof sz);
    EXPECT_STREQ(sz, "1");
    GetProfileStringA((PRINTER + "," + PORT).c_str(), "Orientation", "<none>", sz, sizeof sz);
    EXPECT_STREQ(sz, "1");

    // Shortcuts, read back through the shell link object.
    std::string args;
    EXPECT_EQ(LinkTarget(ShellPath(FOLDER_DESKTOP) + "\\Velmora.lnk", &args), DIR + "\\vlmr.exe");
    EXPECT_EQ(LinkTarget(ShellPath(FOLDER_STARTUP) + "\\Velmora.lnk", &args), DIR + "\\vlmr.exe");
    EXPECT_EQ(args, "AutoStart");
    std::string group = ShellPath(FOLDER_PROGRAMS) + "\\Velmora";
    EXPECT_EQ(LinkTarget(group + "\\UnInstall.lnk", &args), DIR + "\\vlminst.exe");
    EXPECT_EQ(args, "UnInstall");

    // The entry in the list of installed programs.
    std::string uninstall = RegText(HKEY_CURRENT_USER, UNINSTALL_KEY, "UninstallString");
    EXPECT_EQ(uninstall, "\"" + DIR + "\\vlminst.exe\" UnInstall");
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, UNINSTALL_KEY, "DisplayName"), "Velmora");
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, UNINSTALL_KEY, "InstallLoaction"), DIR);
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, UNINSTALL_KEY, "Publisher"), "Quandermill");
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, UNINSTALL_KEY, "DisplayVersion"), "14.10.01");
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, UNINSTALL_KEY, "DisplayIcon"), DIR + "\\vlmr.exe,0");
    EXPECT_EQ(RegNumber("NoModify"), 1u);
    EXPECT_EQ(RegNumber("NoRepair"), 1u);
    EXPECT_GT(RegNumber("EstimatedSize"), 100u);

    // The last keys of the configuration.
    struct Key {
        const char *pszKey, *pszValue;
    } keys[] = {{"SendFaxByInternet", "0"}, {"InstallingTheProgram", "1"},
                {"WinInteraction", "200"},  {"ModuleTuccType", "0"},
                {"RunAsNtService", "0"},    {"AutoStart", "1"},
                {"EmailFileFormat", "1"},   {"FaxFromName", "Cycle Test"}};
    for (const Key &k : keys)
        EXPECT_EQ(Ini("Configure", k.pszKey), k.pszValue) << k.pszKey;
    // The application runs and has published its window.
    for (int i = 0; i < 250 && Ini("Handles", "TransHandle") == "0"; i++)
        Sleep(20);
    EXPECT_NE(Ini("Handles", "TransHandle"), "0");

    // The uninstall, from the entry, while the application still runs.
    ASSERT_TRUE(AddTestPrinter(PRINTER));
    std::string exe = uninstall.substr(1, uninstall.find('"', 1) - 1);
    Process p = StartProcess(exe, "UnInstall", "C:\\");
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora", IDOK),
              "Closing [Velmora] as it can not be running while doing this operation...");
    EXPECT_EQ(p.WaitExit(20000), 0u);
    EXPECT_EQ(Ini("Handles", "TransHandle"), "0");
    std::string copy = ShellPath(FOLDER_LOCAL_APPDATA) + "\\TEMP\\vlmr\\vlminst.exe";
    EXPECT_TRUE(FileExists(copy));
    EXPECT_EQ(AnswerMessageBox(0, "Velmora", IDYES, 20000),
              "Do you really want to UnInstall Velmora?");
    PostClick(WaitForDialog(0, "Velmora UnInstall"), 1082);
    EXPECT_EQ(AnswerMessageBox(0, "Velmora", IDOK, 30000), "Velmora has been UnInstalled.");
    EXPECT_FALSE(FolderExists(DIR));
    EXPECT_FALSE(PrinterExists(PRINTER));
    EXPECT_FALSE(FileExists(ShellPath(FOLDER_DESKTOP) + "\\Velmora.lnk"));
    EXPECT_FALSE(FileExists(ShellPath(FOLDER_STARTUP) + "\\Velmora.lnk"));
    EXPECT_FALSE(FolderExists(group));
}
