// Shell links: creation read back through the shell link object, replacing
// an old desktop link, the group kept when it holds a sub-folder, the
// temporary file away from the installer's folders, and the folder
// fallbacks.
#include "bench.h"

#include "common/strutil.h"
#include "shell/settings.h"
#include "shell/shortcuts.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <objbase.h>
#include <shlobj.h>

namespace
{

struct LinkInfo {
    std::string target, args, workDir, icon;
    int nIcon = -1;
};

LinkInfo ReadLink(const std::string &path)
{
    LinkInfo info;
    CoInitialize(nullptr);
    IShellLinkA *pLink = nullptr;
    IPersistFile *pFile = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void **>(&pLink))))
        throw std::runtime_error("no shell link object");
    pLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&pFile));
    WCHAR wsz[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wsz, MAX_PATH);
    if (SUCCEEDED(pFile->Load(wsz, STGM_READ))) {
        char sz[MAX_PATH] = "";
        pLink->GetPath(sz, MAX_PATH, nullptr, SLGP_RAWPATH);
        info.target = sz;
        pLink->GetArguments(sz, MAX_PATH);
        info.args = sz;
        pLink->GetWorkingDirectory(sz, MAX_PATH);
        info.workDir = sz;
        pLink->GetIconLocation(sz, MAX_PATH, &info.nIcon);
        info.icon = sz;
    }
    pFile->Release();
    pLink->Release();
    return info;
}

std::string WindowsFolder()
{
    char sz[MAX_PATH] = "";
    GetWindowsDirectoryA(sz, sizeof sz);
    return sz;
}

// The folders of the links' temporary files that the user's temporary
// folder holds.
int TempLinkFolders()
{
    char szTemp[MAX_PATH] = "";
    GetTempPathA(sizeof szTemp, szTemp);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((std::string(szTemp) + "vlms*").c_str(), &fd);
    int n = 0;
    if (h != INVALID_HANDLE_VALUE) {
        do
            n++;
        while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    return n;
}

std::string ShellPath(int nFolder)
{
    char sz[MAX_PATH];
    FindSpecialFolder(nullptr, nFolder, sz, sizeof sz);
    return sz;
}

class Shortcuts : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        MakeFolders("C:\\vlmlink");
        StrCopyN(InstallSettings.szWorkDir, "C:\\vlmlink", sizeof InstallSettings.szWorkDir);
        StrCopyN(InstallSettings.szThisComputersDir, "C:\\velmora",
                 sizeof InstallSettings.szThisComputersDir);
        RemoveAllShortcuts(nullptr, 0);
    }
    void TearDown() override
    {
        RemoveAllShortcuts(nullptr, 0);
        DeleteTreeForTest("C:\\vlmlink");
    }
};

} // namespace

TEST_F(Shortcuts, LinksReadBack)
{
    ASSERT_TRUE(CreateAllShortcuts(nullptr, nullptr));
    std::string group = ShellPath(FOLDER_PROGRAMS) + "\\Velmora";
    struct Case {
        std::string path;
        LinkInfo want;
    } cases[] = {
        {ShellPath(FOLDER_DESKTOP) + "\\Velmora.lnk",
         {"C:\\velmora\\vlmr.exe", "", "C:\\velmora", "C:\\velmora\\vlmr.exe", 0}},
        // The system's program by its full path, never searched for.
        {group + "\\Manual.lnk",
         {WindowsFolder() + "\\write.exe", "C:\\velmora\\manual.txt", "C:\\velmora",
          "C:\\velmora\\manual.ico", 0}},
        {group + "\\Modem Tester.lnk",
         {"C:\\velmora\\vlminst.exe", "ModemTester", "C:\\velmora", "C:\\velmora\\vlminst.exe", 1}},
        {group + "\\UnInstall.lnk",
         {"C:\\vlmlink\\vlminst.exe", "UnInstall", "C:\\vlmlink", "C:\\vlmlink\\uninstl.ico", 0}},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(FileExists(c.path)) << c.path;
        LinkInfo got = ReadLink(c.path);
        EXPECT_EQ(got.target, c.want.target) << c.path;
        EXPECT_EQ(got.args, c.want.args) << c.path;
        EXPECT_EQ(got.workDir, c.want.workDir) << c.path;
        EXPECT_EQ(got.icon, c.want.icon) << c.path;
        EXPECT_EQ(got.nIcon, c.want.nIcon) << c.path;
    }
    for (const char *pszName : {"Velmora", "Read Me", "Q and A", "Velmora Tutor", "Velmora Help"})
        EXPECT_TRUE(FileExists(group + "\\" + pszName + ".lnk")) << pszName;
    for (const char *pszName : {"Read Me", "Q and A"})
        EXPECT_EQ(ReadLink(group + "\\" + pszName + ".lnk").target, WindowsFolder() + "\\write.exe")
            << pszName;

    EXPECT_EQ(UpdateAutoStart(1, nullptr), 1);
    LinkInfo start = ReadLink(ShellPath(FOLDER_STARTUP) + "\\Velmora.lnk");
    EXPECT_EQ(start.target, "C:\\velmora\\vlmr.exe");
    EXPECT_EQ(start.args, "AutoStart");
    EXPECT_EQ(UpdateAutoStart(0, nullptr), 1);
    EXPECT_FALSE(FileExists(ShellPath(FOLDER_STARTUP) + "\\Velmora.lnk"));
}

TEST_F(Shortcuts, OldDesktopLinkIsReplacedAndNamesKeepOneExtension)
{
    std::string link = ShellPath(FOLDER_DESKTOP) + "\\Velmora.lnk";
    WriteFileBytes(link, "old link");
    EXPECT_EQ(CreateShortcut(nullptr, FOLDER_DESKTOP, "C:\\x.exe", "", "Velmora", "", "", 0, false,
                             false),
              0); // a link of that name stays until removed
    RemoveAllShortcuts(nullptr, 0);
    EXPECT_EQ(CreateShortcut(nullptr, FOLDER_DESKTOP, "C:\\x.exe", "", "Velmora", "", "", 0, false,
                             false),
              1);
    EXPECT_EQ(ReadLink(link).target, "C:\\x.exe");
    EXPECT_EQ(CreateShortcut(nullptr, FOLDER_DESKTOP, "C:\\x.exe", "", "Other.LNK", "", "", 0,
                             false, false),
              1);
    EXPECT_TRUE(FileExists(ShellPath(FOLDER_DESKTOP) + "\\Other.LNK"));
    DeleteFileA((ShellPath(FOLDER_DESKTOP) + "\\Other.LNK").c_str());
}

// The temporary file of a link is made new in a folder of its own in the
// user's temporary folder: whatever stands under its old name beside the
// installer (here a link-like file someone holds open) is neither used nor
// touched, and nothing is left behind.
TEST_F(Shortcuts, TemporaryFileIsMadeNewAwayFromTheInstaller)
{
    const std::string old = "C:\\vlmlink\\tmp";
    WriteFileBytes(old, "not a link");
    int nBefore = TempLinkFolders();
    {
        Held held(old, 0);
        EXPECT_EQ(CreateShortcut(nullptr, FOLDER_DESKTOP, "C:\\x.exe", "", "Velmora", "", "", 0,
                                 false, false),
                  1);
    }
    EXPECT_EQ(ReadLink(ShellPath(FOLDER_DESKTOP) + "\\Velmora.lnk").target, "C:\\x.exe");
    EXPECT_EQ(ReadFileBytes(old), "not a link");
    EXPECT_EQ(TempLinkFolders(), nBefore);
}

TEST_F(Shortcuts, GroupWithASubFolderIsKept)
{
    ASSERT_TRUE(CreateAllShortcuts(nullptr, nullptr));
    std::string group = ShellPath(FOLDER_PROGRAMS) + "\\Velmora";
    MakeFolders(group + "\\Extras");
    EXPECT_EQ(RemoveShortcut(nullptr, FOLDER_PROGRAMS, "Velmora", true), 0);
    EXPECT_TRUE(FolderExists(group + "\\Extras"));
    EXPECT_FALSE(FileExists(group + "\\Manual.lnk"));
    RemoveDirectoryA((group + "\\Extras").c_str());
    EXPECT_EQ(RemoveShortcut(nullptr, FOLDER_PROGRAMS, "Velmora", true), 1);
    EXPECT_FALSE(FolderExists(group));
}

TEST_F(Shortcuts, FolderFallbacks)
{
    // An identifier the shell does not know: the registry's value, then the
    // Windows folder's Start Menu\Programs.
    const int nUnknown = 0x7E;
    const char *pszKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    DeleteRegValue(HKEY_CURRENT_USER, pszKey, "");
    EXPECT_EQ(ShellPath(nUnknown), "C:\\windows\\Start Menu\\Programs");
    WriteRegString(HKEY_CURRENT_USER, pszKey, "Common ", "C:\\vlmlink\\common\\");
    EXPECT_EQ(ShellPath(nUnknown), "C:\\vlmlink\\common");
    WriteRegString(HKEY_CURRENT_USER, pszKey, "", "C:\\vlmlink\\own");
    EXPECT_EQ(ShellPath(nUnknown), "C:\\vlmlink\\own");
    DeleteRegValue(HKEY_CURRENT_USER, pszKey, "");
    DeleteRegValue(HKEY_CURRENT_USER, pszKey, "Common ");
}
