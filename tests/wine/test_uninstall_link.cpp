// The uninstall of an installation folder that is a symbolic link (made by
// tests/wine/with_linked_install.sh, as Wine's own calls make none): the
// link goes at most, never what its target holds.
#include "bench.h"
#include "windriver.h"

#include <gtest/gtest.h>

TEST(UninstallLinkedFolder, TargetIsNeverEmptied)
{
    const std::string dir = "C:\\velmora";
    DWORD dwAttr = GetFileAttributesA(dir.c_str());
    if (dwAttr == INVALID_FILE_ATTRIBUTES || !(dwAttr & FILE_ATTRIBUTE_REPARSE_POINT))
        GTEST_SKIP() << dir << " is no link: run through with_linked_install.sh";
    MakeFolders(dir + "\\data");
    ASSERT_TRUE(CopyFileA(InstallerPath().c_str(), (dir + "\\vlminst.exe").c_str(), FALSE));
    WriteFileBytes(dir + "\\vlmr.ini", "");
    WriteFileBytes(dir + "\\data\\faxcover.pcx", "picture");

    Process p = StartProcess(dir + "\\vlminst.exe", "UnInstall", "C:\\");
    EXPECT_EQ(AnswerMessageBox(0, "Velmora", IDYES), "Do you really want to UnInstall Velmora?");
    PostClick(WaitForDialog(0, "Velmora UnInstall"), 1082);
    std::string said = AnswerMessageBox(0, "Velmora", IDOK, 20000);
    // Windows removes the link itself; Wine cannot remove a link, so there
    // the folder remains and the message says so.
    if (GetFileAttributesA(dir.c_str()) != INVALID_FILE_ATTRIBUTES) {
        EXPECT_EQ(said.find("Velmora has been UnInstalled, but the folder\n" + dir + "\nremains"),
                  0u)
            << said;
    }
    const std::string target = "M:\\linked_target";
    EXPECT_EQ(ReadFileBytes(target + "\\data\\faxcover.pcx"), "picture");
    EXPECT_TRUE(FileExists(target + "\\vlminst.exe"));
}
