// Symbolic links met by the uninstall (made by tests/wine/with_linked_install.sh,
// as Wine's own calls make none): a link goes at most, never what its target
// holds. Windows removes a link itself; Wine cannot remove one, so there the
// link remains and the removal reports it.
#include "bench.h"
#include "windriver.h"

#include "uninstall/uninstall.h"

#include <gtest/gtest.h>

namespace
{
bool IsLink(const std::string &path)
{
    DWORD dwAttr = GetFileAttributesA(path.c_str());
    return dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_REPARSE_POINT);
}
} // namespace

TEST(UninstallLinks, LinkInsideTheTreeIsNotEntered)
{
    const std::string link = "C:\\vlmtree\\inside\\link";
    if (!IsLink(link))
        GTEST_SKIP() << link << " is no link: run through with_linked_install.sh";
    WriteFileBytes("C:\\vlmtree\\top.txt", "x");
    TreeFailure failure = {};
    int nResult = DeleteTree("C:\\vlmtree", &failure);
    EXPECT_EQ(ReadFileBytes("M:\\linked_inner\\precious.txt"), "keep me\n");
    // Removed, the link takes the tree with it; left (Wine), it is the entry
    // that failed.
    bool bLinkLeft = GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES;
    EXPECT_EQ(nResult, bLinkLeft ? 0 : 1);
    EXPECT_EQ(std::string(failure.szPath), bLinkLeft ? link : "");
    EXPECT_EQ(FolderExists("C:\\vlmtree"), bLinkLeft);
}

TEST(UninstallLinks, InstallationFolderTargetIsNeverEmptied)
{
    const std::string dir = "C:\\velmora";
    if (!IsLink(dir))
        GTEST_SKIP() << dir << " is no link: run through with_linked_install.sh";
    MakeFolders(dir + "\\data");
    ASSERT_TRUE(CopyFileA(InstallerPath().c_str(), (dir + "\\vlminst.exe").c_str(), FALSE));
    WriteFileBytes(dir + "\\vlmr.ini", "");
    WriteFileBytes(dir + "\\data\\faxcover.pcx", "picture");

    Process p = StartProcess(dir + "\\vlminst.exe", "UnInstall", "C:\\");
    EXPECT_EQ(AnswerMessageBox(0, "Velmora", IDYES), "Do you really want to UnInstall Velmora?");
    PostClick(WaitForDialog(0, "Velmora UnInstall"), 1082);
    std::string said = AnswerMessageBox(0, "Velmora", IDOK, 20000);
    // A link removed (Windows) is the whole uninstall; one left (Wine) is named.
    bool bLinkLeft = GetFileAttributesA(dir.c_str()) != INVALID_FILE_ATTRIBUTES;
    EXPECT_EQ(said.find(bLinkLeft
                            ? "Velmora has been UnInstalled, but the folder\n" + dir + "\nremains"
                            : std::string("Velmora has been UnInstalled.")),
              0u)
        << said;
    const std::string target = "M:\\linked_target";
    EXPECT_EQ(ReadFileBytes(target + "\\data\\faxcover.pcx"), "picture");
    EXPECT_TRUE(FileExists(target + "\\vlminst.exe"));
}
