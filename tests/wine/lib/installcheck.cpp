// The expected results of an installation and of the uninstall.
#include "installcheck.h"

#include "bench.h"
#include "installdriver.h"
#include "windriver.h"
#include "shell/shortcuts.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>

namespace
{

const std::string DIR = "C:\\velmora";
const std::string INI = DIR + "\\vlmr.ini";
const std::string PORT = "C:\\qmfax\\fax";
const char UNINSTALL_KEY[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora";
const std::string NT = "Software\\Microsoft\\Windows NT\\CurrentVersion\\";

std::string RegText(const std::string &key, const std::string &value)
{
    std::string data = "<none>";
    ReadRegString(HKEY_CURRENT_USER, key, value, &data);
    return data;
}

DWORD EntryNumber(const char *pszValue)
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

std::string ProfileText(const std::string &section, const std::string &key)
{
    char sz[256] = "";
    GetProfileStringA(section.c_str(), key.c_str(), "<none>", sz, sizeof sz);
    return sz;
}

void Check(const Expected &e)
{
    SCOPED_TRACE(e.where + " " + e.name);
    switch (e.kind) {
    case Expected::IniKey:
        EXPECT_EQ(IniText(INI, e.where.c_str(), e.name.c_str()), e.value);
        break;
    case Expected::EntryValue:
        EXPECT_EQ(EntryText(e.name.c_str()), e.value);
        break;
    case Expected::EntryNumber:
        if (e.value[0] == '>')
            EXPECT_GT(EntryNumber(e.name.c_str()), std::stoul(e.value.substr(2)));
        else
            EXPECT_EQ(EntryNumber(e.name.c_str()), std::stoul(e.value));
        break;
    case Expected::DevicesValue:
        EXPECT_EQ(RegText(NT + "Devices", e.name), e.value);
        break;
    case Expected::PortsValue:
        EXPECT_EQ(RegText(NT + "PrinterPorts", e.name), e.value);
        break;
    case Expected::ProfileValue:
        EXPECT_EQ(ProfileText(e.where, e.name), e.value);
        break;
    case Expected::LinkTarget: {
        std::string args;
        std::string target = LinkTargetOf(e.where, &args);
        EXPECT_EQ(target + "|" + args, e.value);
        break;
    }
    case Expected::PayloadFiles:
        ExpectStepPayload(false); // Wine's system folder holds msvcr71.dll
        ExpectPrintfaxTree(true);
        break;
    case Expected::Folder:
        EXPECT_TRUE(FolderExists(e.where));
        break;
    case Expected::NoFolder:
        EXPECT_FALSE(FolderExists(e.where));
        break;
    }
}

} // namespace

std::string XpPrinter()
{
    return Windows64() ? "Quandermill amd64 Fax" : "Quandermill NT Print to Fax";
}

std::string XpDriverStem()
{
    return Windows64() ? "amd64fax" : "kx_pn_nt";
}

std::string ShellPath(int nFolder)
{
    char sz[MAX_PATH] = "";
    FindSpecialFolder(nullptr, nFolder, sz, sizeof sz);
    return sz;
}

std::string LinkTargetOf(const std::string &path, std::string *pArgs)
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

std::string IniText(const std::string &file, const char *pszSection, const char *pszKey)
{
    char sz[256] = "";
    GetPrivateProfileStringA(pszSection, pszKey, "<none>", sz, sizeof sz, file.c_str());
    return sz;
}

std::string EntryText(const char *pszValue)
{
    return RegText(UNINSTALL_KEY, pszValue);
}

std::vector<Expected> InstalledResults(const std::string &senderName, const std::string &faxId)
{
    const std::string group = ShellPath(FOLDER_PROGRAMS) + "\\Velmora";
    const std::string installer = "\"" + DIR + "\\vlminst.exe\" UnInstall";
    return {
        {Expected::PayloadFiles, "", "", ""},
        {Expected::Folder, DIR + "\\messages", "", ""},
        {Expected::Folder, DIR + "\\faxnums", "", ""},
        {Expected::Folder, DIR + "\\faxin", "", ""},
        {Expected::Folder, DIR + "\\faxout", "", ""},
        {Expected::Folder, DIR + "\\data", "", ""},
        {Expected::Folder, DIR + "\\queue", "", ""},
        {Expected::Folder, "C:\\qmfax", "", ""},
        {Expected::NoFolder, PORT, "", ""},
        // WIN.INI as Wine keeps it: devices and PrinterPorts in the
        // registry, the rest in the file.
        {Expected::DevicesValue, "", XpPrinter(), XpDriverStem() + "," + PORT},
        {Expected::PortsValue, "", XpPrinter(), XpDriverStem() + "," + PORT + ",15,45"},
        {Expected::ProfileValue, "ports", PORT, ""},
        {Expected::ProfileValue, XpPrinter() + "," + PORT, "Paper Size", "1"},
        {Expected::ProfileValue, XpPrinter() + "," + PORT, "Orientation", "1"},
        // Shortcuts, read back through the shell link object.
        {Expected::LinkTarget, ShellPath(FOLDER_DESKTOP) + "\\Velmora.lnk", "",
         DIR + "\\vlmr.exe|"},
        {Expected::LinkTarget, ShellPath(FOLDER_STARTUP) + "\\Velmora.lnk", "",
         DIR + "\\vlmr.exe|AutoStart"},
        {Expected::LinkTarget, group + "\\Velmora.lnk", "", DIR + "\\vlmr.exe|"},
        {Expected::LinkTarget, group + "\\Modem Tester.lnk", "", DIR + "\\vlminst.exe|ModemTester"},
        {Expected::LinkTarget, group + "\\UnInstall.lnk", "", DIR + "\\vlminst.exe|UnInstall"},
        // The entry in the list of installed programs.
        {Expected::EntryValue, "", "UninstallString", installer},
        {Expected::EntryValue, "", "QuietUninstallString", installer + " /Silent"},
        {Expected::EntryValue, "", "DisplayName", "Velmora"},
        {Expected::EntryValue, "", "InstallLoaction", DIR},
        {Expected::EntryValue, "", "Publisher", "Quandermill"},
        {Expected::EntryValue, "", "DisplayVersion", "14.10.01"},
        {Expected::EntryValue, "", "DisplayIcon", DIR + "\\vlmr.exe,0"},
        {Expected::EntryNumber, "", "NoModify", "1"},
        {Expected::EntryNumber, "", "NoRepair", "1"},
        {Expected::EntryNumber, "", "EstimatedSize", "> 100"},
        // The configuration: pages, install run and the last keys.
        {Expected::IniKey, "Paths", "ServerDrive", "C:"},
        {Expected::IniKey, "Configure", "FaxFromName", senderName},
        {Expected::IniKey, "Configure", "Modem1OurTSI_CSI", faxId},
        {Expected::IniKey, "Configure", "Modem1ComPort", "0"},
        {Expected::IniKey, "Configure", "Modem1FlowControl", "1"},
        {Expected::IniKey, "Configure", "Modem1WaitForDialTone", "1"},
        {Expected::IniKey, "Configure", "SendFaxByInternet", "0"},
        {Expected::IniKey, "Configure", "InstallingTheProgram", "1"},
        {Expected::IniKey, "Configure", "WinInteraction", "200"},
        {Expected::IniKey, "Configure", "ModuleTuccType", "0"},
        {Expected::IniKey, "Configure", "RunAsNtService", "0"},
        {Expected::IniKey, "Configure", "AutoStart", "1"},
        {Expected::IniKey, "Configure", "EmailFileFormat", "1"},
        {Expected::IniKey, "CurrentFaxBookEntry", "CurrentRecipient", "Quandermill"},
    };
}

void ExpectInstalled(const std::string &senderName, const std::string &faxId)
{
    // The application has recorded its start and published its window.
    EXPECT_EQ(WaitForWholeLines(DIR + "\\started.log", INFINITE), "InstallingTheProgram\r\n");
    while (IniText(INI, "Handles", "TransHandle") == "0")
        Sleep(20);
    for (const Expected &e : InstalledResults(senderName, faxId))
        Check(e);
}

void ExpectUninstalled()
{
    EXPECT_FALSE(FolderExists(DIR));
    EXPECT_FALSE(PrinterExists(XpPrinter()));
    EXPECT_FALSE(FileExists(ShellPath(FOLDER_DESKTOP) + "\\Velmora.lnk"));
    EXPECT_FALSE(FileExists(ShellPath(FOLDER_STARTUP) + "\\Velmora.lnk"));
    EXPECT_FALSE(FolderExists(ShellPath(FOLDER_PROGRAMS) + "\\Velmora"));
    EXPECT_TRUE(ProcessesNamed("vlmr.exe").empty());
    // Windows lists the product no longer.
    EXPECT_EQ(EntryText("DisplayName"), "<none>");
}

void CloseStartedApplication()
{
    // The application may not have published its window yet: ask until it
    // has gone.
    for (std::vector<DWORD> pids; !(pids = ProcessesNamed("vlmr.exe")).empty();) {
        std::string handle = IniText(INI, "Handles", "TransHandle");
        HWND hApp =
            reinterpret_cast<HWND>(static_cast<ULONG_PTR>(strtoul(handle.c_str(), nullptr, 10)));
        if (hApp && IsWindow(hApp))
            PostMessageA(hApp, WM_COMMAND, MAKEWPARAM(65000, 0), 0);
        if (HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pids.front())) {
            WaitForSingleObject(h, 200);
            CloseHandle(h);
        }
    }
}

void CloseMainWindow(Process &p, HWND hWnd)
{
    PostMessageA(hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora Installation", IDOK),
              "Conditions Prevented Proper Installation.\n\nThe computer has been put back as it "
              "was before the installation began.");
    EXPECT_EQ(p.WaitExit(), 1602u);
}

FirstStage StartFirstStageToPage(const char *pszVersion, int nItemId)
{
    SetWindowsVersion("vlminst.exe", pszVersion);
    FirstStage stage;
    stage.first = StartProcess(InstallerPath(), "", "C:\\");
    stage.hPage = WaitForDialogWithItem(0, "Velmora Installation 14.10.01", nItemId, 30000);
    GetWindowThreadProcessId(stage.hPage, &stage.dwCopyPid);
    return stage;
}
