// The whole cycle as a user runs it: the installer started without
// arguments, a single-computer installation to the restart question (No),
// then the uninstall started from the entry in the list of installed
// programs, with the fax application still running at its start. What it
// leaves is checked against the table that the unattended installation
// meets too (installcheck.h).
#include "../../resources/pages.h"
#include "bench.h"
#include "installcheck.h"
#include "windriver.h"

#include "shell/shortcuts.h"

#include <gtest/gtest.h>

namespace
{

const std::string DIR = "C:\\velmora";
const std::string INI = DIR + "\\vlmr.ini";
const std::string PAGE = "Velmora Installation 14.10.01";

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
    // The copy in the installation folder runs the wizard; the first stage
    // waits for it.
    FirstStage stage = StartFirstStageToPage("winxp", I01_SINGLE);
    Process &first = stage.first;
    DWORD dwPid = stage.dwCopyPid;
    PostClick(stage.hPage, I01_SINGLE);
    HWND hPage = WaitForDialogWithItem(dwPid, PAGE, I04_FAX_ID, 30000);
    SetItemText(hPage, I04_NAME, "Cycle Test");
    SetItemText(hPage, I04_FAX_ID, "5550100");
    PostClick(hPage, I04_NEXT);
    // The modem search and the install run: a bound only for a run that never ends.
    std::string question = AnswerMessageBox(dwPid, "Velmora", IDNO, 600000);
    EXPECT_EQ(question.substr(0, 41), "To create the [Quandermill Print to Fax],");
    EXPECT_EQ(first.WaitExit(60000), 0u);

    ExpectInstalled("Cycle Test", "5550100");

    // The uninstall, from the entry, while the application still runs.
    ASSERT_TRUE(AddTestPrinter(XpPrinter()));
    std::string uninstall = EntryText("UninstallString");
    std::string exe = uninstall.substr(1, uninstall.find('"', 1) - 1);
    Process p = StartProcess(exe, "UnInstall", "C:\\");
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora", IDOK),
              "Closing [Velmora] as it can not be running while doing this operation...");
    EXPECT_EQ(p.WaitExit(20000), 0u);
    EXPECT_EQ(IniText(INI, "Handles", "TransHandle"), "0");
    // The copy runs from a folder made new for it.
    std::vector<std::string> copies = UninstallerCopyFolders();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(FileExists(copies[0] + "\\vlminst.exe"));
    EXPECT_EQ(AnswerMessageBox(0, "Velmora", IDYES, 20000),
              "Do you really want to UnInstall Velmora?");
    PostClick(WaitForDialog(0, "Velmora UnInstall"), 1082);
    EXPECT_EQ(AnswerMessageBox(0, "Velmora", IDOK, 30000), "Velmora has been UnInstalled.");
    WaitUntilNoneRuns("vlminst.exe");
    ExpectUninstalled();
}
