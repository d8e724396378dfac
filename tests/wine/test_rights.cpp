// Rights before changes, and the rights of what the installer makes, on the
// real vlminst.exe: the rights it asks Windows for (its session log names
// them) and what Wine keeps of them, against README's table; an existing
// folder of another owner, or a link, refused before anything is written;
// without administrator rights nothing changed (a switch of the test build:
// Wine runs every program as an administrator); and on Windows with
// elevation the fax application started as a child of the user's shell.
#include "bench.h"
#include "installcheck.h"
#include "unixside.h"
#include "windriver.h"

#include "common/folder_rights.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

extern "C" BOOL WINAPI SetShellWindow(HWND);

namespace
{

const std::string DIR = "C:\\velmora";
const std::string FAX = "C:\\qmfax";
const std::string LOG = DIR + "\\sessions\\main_log.txt";
const std::string DEPLOY = "C:\\vlmdeploy";
// A folder of another owner, made by tests/wine/with_foreign_folder.sh.
const std::string FOREIGN = "C:\\vlmforeign";
const std::string ANSWERS = "[Install]\r\nInstallType=Single\r\nSenderName=Rights Test\r\n"
                            "FaxId=5550199\r\nModem=None\r\nRestart=Never\r\n";

class Rights : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ResetState();
        DeleteTreeForTest(DEPLOY);
        MakeFolders(DEPLOY);
        WriteFileBytes(DEPLOY + "\\a.ini", ANSWERS);
    }
    void TearDown() override
    {
        SetEnvironmentVariableA("VLM_TEST_NOT_ADMIN", nullptr);
        CloseStartedApplication();
        WaitUntilNoneRuns("vlminst.exe");
        ResetState();
        DeleteTreeForTest(DEPLOY);
    }
};

std::string Log()
{
    return FileExists(LOG) ? ReadFileBytes(LOG) : "";
}

// README's table of rights: the first cell's words, then the rights of the
// administrators and the system, and of the users.
std::vector<std::array<std::string, 3>> ReadmeRights()
{
    std::string readme = VLM_TEST_RESOURCES_DIR "/../README.md";
    std::replace(readme.begin(), readme.end(), '/', '\\');
    std::istringstream in(ReadFileBytes(readme));
    std::vector<std::array<std::string, 3>> rows;
    std::string line;
    bool bInTable = false;
    while (std::getline(in, line)) {
        if (line.rfind("| made by the installer |", 0) == 0)
            bInTable = true;
        else if (bInTable && line.rfind("| ", 0) != 0 && line.rfind("|---", 0) != 0)
            break;
        else if (bInTable && line.rfind("| ", 0) == 0) {
            std::array<std::string, 3> row;
            std::istringstream cells(line.substr(2));
            for (std::string &cell : row) {
                std::getline(cells, cell, '|');
                cell.erase(cell.find_last_not_of(" \r") + 1);
                cell.erase(0, cell.find_first_not_of(' '));
            }
            rows.push_back(row);
        }
    }
    return rows;
}

const std::array<std::string, 3> &ReadmeRow(RightsKind kind)
{
    static const auto rows = ReadmeRights();
    for (const auto &row : rows)
        if (row[0].rfind(RightsKindName(kind), 0) == 0)
            return row;
    throw DriverError(std::string("README has no row for ") + RightsKindName(kind));
}

// Everything the session log says the program asked for: path -> the rights
// of administrators, system and users, each time the same.
std::map<std::string, std::array<std::string, 4>> AskedRights(const std::string &log)
{
    std::map<std::string, std::array<std::string, 4>> asked;
    std::regex line(R"(Rights of \[([^\]]+)\] \(([^)]+)\): administrators ([^,]*), system )"
                    R"(([^,]*), users ([^,]*), owner administrators(.*))");
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
        std::array<std::string, 4> rights = {(*it)[2], (*it)[3], (*it)[4], (*it)[5]};
        EXPECT_EQ(std::string((*it)[6]), "") << (*it)[0]; // " - not given: ..." when refused
        auto found = asked.find((*it)[1]);
        if (found != asked.end()) {
            EXPECT_EQ(found->second, rights) << (*it)[1];
        }
        asked[(*it)[1]] = rights;
    }
    return asked;
}

// What Wine keeps of a folder's rights: it reads back a list made from the
// Linux file's mode, in which the system keeps its rights and everyone else
// is the Linux "others".
std::string ReadBack(const std::string &path, const char *pszWho)
{
    BYTE sd[4096];
    DWORD dwSize = 0;
    if (!GetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, sd, sizeof sd, &dwSize))
        return "unreadable";
    if (std::string(pszWho) == "system") {
        RightsEntry entries[16];
        int nOwner;
        int n = ReadSecurityDescriptor(sd, dwSize, &nOwner, entries, 16);
        char szText[128];
        DescribeRights(entries, std::min(n, 16), TrusteeSystem, szText, sizeof szText);
        return szText;
    }
    // Everyone (S-1-1-0).
    BOOL bPresent = FALSE, bDefaulted = FALSE;
    PACL pAcl = nullptr;
    GetSecurityDescriptorDacl(sd, &bPresent, &pAcl, &bDefaulted);
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID pEveryone = nullptr;
    AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &pEveryone);
    std::string granted = "none";
    for (DWORD i = 0; pAcl && i < pAcl->AceCount; i++) {
        ACCESS_ALLOWED_ACE *pAce = nullptr;
        if (GetAce(pAcl, i, reinterpret_cast<void **>(&pAce)) &&
            pAce->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
            EqualSid(reinterpret_cast<PSID>(&pAce->SidStart), pEveryone))
            granted = "access " + std::to_string(pAce->Mask);
    }
    FreeSid(pEveryone);
    return granted;
}

Process StartInstaller(const std::string &args, const char *pszVersion = "winxp")
{
    SetWindowsVersion("vlminst.exe", pszVersion);
    return StartProcess(InstallerPath(), args, "C:\\");
}

// A window of this process set as the desktop's shell, as the logged-on
// user's shell sets its own; cleared again by its end.
struct TestShell {
    TestShell()
    {
        hWnd = CreateWindowA("STATIC", "test shell", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr, nullptr);
        if (!hWnd || !SetShellWindow(hWnd) || GetShellWindow() != hWnd)
            throw DriverError("this process could not be made the shell");
    }
    ~TestShell() { DestroyWindow(hWnd); }
    HWND hWnd;
};

DWORD ParentOf(DWORD dwPid)
{
    HANDLE hSnap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 pe = {};
    pe.dwSize = sizeof pe;
    DWORD dwParent = 0;
    for (BOOL b = Process32First(hSnap, &pe); b; b = Process32Next(hSnap, &pe))
        if (pe.th32ProcessID == dwPid)
            dwParent = pe.th32ParentProcessID;
    CloseHandle(hSnap);
    return dwParent;
}

} // namespace

// One silent installation on a Windows with elevation but without a shell
// (the bench's desktop has none): every folder and file of the table was
// asked for its rights as README says, and what Wine keeps agrees; the fax
// application was not started, since it would have run with the
// installer's rights.
TEST_F(Rights, WhatTheInstallerMakesGetsReadmesRights)
{
    Process p = StartInstaller("/Answers=" + DEPLOY + "\\a.ini /Silent", "win7");
    EXPECT_EQ(p.WaitExit(INFINITE), 3010u);
    const std::string log = Log();
    auto asked = AskedRights(log);
    const struct {
        std::string path;
        RightsKind kind;
    } made[] = {
        {DIR, RightsProgramFolder},
        {DIR + "\\vlmr.ini", RightsDataFile},
        {DIR + "\\sessions", RightsDataFolder},
        {DIR + "\\data", RightsDataFolder},
        {DIR + "\\messages", RightsDataFolder},
        {DIR + "\\faxnums", RightsDataFolder},
        {DIR + "\\faxin", RightsDataFolder},
        {DIR + "\\faxout", RightsDataFolder},
        {DIR + "\\queue", RightsDataFolder},
        {FAX, RightsFaxFolder},
    };
    for (const auto &m : made) {
        SCOPED_TRACE(m.path);
        const auto &row = ReadmeRow(m.kind);
        ASSERT_EQ(asked.count(m.path), 1u) << log;
        EXPECT_EQ(asked[m.path][0], RightsKindName(m.kind));
        EXPECT_EQ(asked[m.path][1], row[1]);
        EXPECT_EQ(asked[m.path][2], row[1]);
        EXPECT_EQ(asked[m.path][3], row[2]);
        // Read back: the system's rights as asked, and nothing for everyone
        // else, who had read and execute from the drive's root before.
        EXPECT_EQ(ReadBack(m.path, "system"), row[1]);
        EXPECT_EQ(ReadBack(m.path, "everyone"), "none");
    }
    MakeFolders("C:\\vlmcontrol");
    EXPECT_NE(ReadBack("C:\\vlmcontrol", "everyone"), "none"); // the root's, inherited
    DeleteTreeForTest("C:\\vlmcontrol");
    EXPECT_TRUE(ProcessesNamed("vlmr.exe").empty());
    EXPECT_NE(log.find("\"" + DIR +
                       "\\vlmr.exe\" InstallingTheProgram not started as the "
                       "logged-on user"),
              std::string::npos)
        << log;
}

// With a shell on the desktop, the application the installation starts is
// the shell's child, and so has the logged-on user's rights.
TEST_F(Rights, ApplicationStartsAsAChildOfTheUsersShell)
{
    TestShell shell;
    Process p = StartInstaller("/Answers=" + DEPLOY + "\\a.ini /Silent", "win7");
    EXPECT_EQ(p.WaitExit(INFINITE), 3010u);
    std::vector<DWORD> apps = ProcessesNamed("vlmr.exe");
    ASSERT_EQ(apps.size(), 1u) << Log();
    EXPECT_EQ(ParentOf(apps[0]), GetCurrentProcessId());
}

// An existing installation or fax folder of another owner, or a link where
// the installation folder should be: the installer says so, or with /Silent
// only ends with 1603, and writes nothing, not even its session log.
TEST_F(Rights, ForeignFolderIsRefusedBeforeAnythingIsWritten)
{
    const struct {
        std::string folder;
        bool bLink;
        const char *pszWhy;
    } cases[] = {
        {DIR, false, "belongs to "},
        {FAX, false, "belongs to "},
        {DIR, true, "is a link to another place"},
    };
    const std::string target = "M:\\vlmlinked";
    for (const auto &c : cases) {
        for (bool bSilent : {false, true}) {
            SCOPED_TRACE(c.folder + (c.bLink ? " link" : "") + (bSilent ? " silent" : ""));
            ResetState();
            MakeFolders(target);
            if (c.bLink) {
                StartUnixCommand("ln -s '" + UnixPath(target) + "' '" + UnixPath(DIR) + "'");
                ASSERT_TRUE(WaitUntil(IsLink, c.folder));
            } else {
                if (!IsForeignOwned(FOREIGN))
                    GTEST_SKIP() << FOREIGN << " is missing: run through with_foreign_folder.sh";
                StartUnixCommand("mv '" + UnixPath(FOREIGN) + "' '" + UnixPath(c.folder) + "'");
                ASSERT_TRUE(WaitUntil(IsForeignOwned, c.folder));
            }
            Process p = StartInstaller(bSilent ? "/Answers=" + DEPLOY + "\\a.ini /Silent" : "");
            if (!bSilent) {
                std::string said = AnswerMessageBox(p.Pid(), "Velmora Installation", IDOK);
                EXPECT_EQ(said.find("The folder\n" + c.folder + "\n" + c.pszWhy), 0u) << said;
                EXPECT_NE(said.find("Nothing has been changed."), std::string::npos) << said;
            }
            EXPECT_EQ(p.WaitExit(), bSilent ? 1603u : 0u);
            EXPECT_FALSE(FolderExists(DIR + "\\sessions"));
            EXPECT_FALSE(FileExists(DIR + "\\vlminst.exe"));
            EXPECT_FALSE(FileExists(target + "\\vlminst.exe"));
            if (c.folder == FAX) {
                EXPECT_FALSE(FolderExists(DIR));
            }
            if (c.bLink) {
                StartUnixCommand("rm -f '" + UnixPath(DIR) + "'");
                ASSERT_TRUE(WaitUntil([](const std::string &s) { return !IsLink(s); }, DIR));
            } else {
                StartUnixCommand("mv '" + UnixPath(c.folder) + "' '" + UnixPath(FOREIGN) + "'");
                ASSERT_TRUE(WaitUntil(IsForeignOwned, FOREIGN));
            }
        }
    }
    DeleteTreeForTest(target);
}

// Without administrator rights the installation and the uninstall change
// nothing: one message (or, with /Silent, only the session log, and exit
// code 1603). The session log is the one thing written.
TEST_F(Rights, WithoutAdministratorRightsNothingIsChanged)
{
#ifndef VLM_NOT_ADMIN_SWITCH
    GTEST_SKIP() << "the shipped program has no switch that makes it no administrator";
#else
    const struct {
        const char *pszArgs;
        bool bInstalled, bSilent;
        const char *pszCaption, *pszDone;
    } cases[] = {
        {"", false, false, "Velmora Installation", "installed"},
        {"/Answers=C:\\vlmdeploy\\a.ini /Silent", false, true, "", "installed"},
        {"UnInstall", true, false, "Velmora", "UnInstalled"},
        {"UnInstall /Silent", true, true, "", "UnInstalled"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pszArgs);
        ResetState();
        if (c.bInstalled) {
            MakeFolders(DIR + "\\data");
            ASSERT_TRUE(CopyFileA(InstallerPath().c_str(), (DIR + "\\vlminst.exe").c_str(), FALSE));
            WriteFileBytes(DIR + "\\vlmr.ini", "[Configure]\r\nAutoStart=1\r\n");
        }
        SetEnvironmentVariableA("VLM_TEST_NOT_ADMIN", "1");
        Process p = c.bInstalled ? StartProcess(DIR + "\\vlminst.exe", c.pszArgs, DIR)
                                 : StartInstaller(c.pszArgs);
        SetEnvironmentVariableA("VLM_TEST_NOT_ADMIN", nullptr);
        const std::string text = std::string("Velmora can only be ") + c.pszDone +
                                 " by an administrator of this computer.";
        if (!c.bSilent) {
            EXPECT_EQ(AnswerMessageBox(p.Pid(), c.pszCaption, IDOK).find(text), 0u);
        }
        EXPECT_EQ(p.WaitExit(), c.bSilent ? 1603u : 0u);
        EXPECT_NE(Log().find("Not an administrator: nothing is changed.\r\n" + text),
                  std::string::npos);
        if (c.bInstalled) {
            EXPECT_EQ(ReadFileBytes(DIR + "\\vlmr.ini"), "[Configure]\r\nAutoStart=1\r\n");
            EXPECT_TRUE(FolderExists(DIR + "\\data"));
        } else {
            EXPECT_FALSE(FileExists(DIR + "\\vlminst.exe"));
            EXPECT_FALSE(FileExists(DIR + "\\vlmr.ini"));
        }
        EXPECT_FALSE(FolderExists(FAX));
    }
#endif
}
