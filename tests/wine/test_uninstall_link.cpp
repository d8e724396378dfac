// Symbolic links met by the uninstall (made by tests/wine/with_linked_install.sh
// and by the cases on the Linux side, as Wine's own calls make none): a link
// goes at most, never what its target holds; also a link swapped in for a
// folder while the tree is being walked. Windows removes a link itself;
// Wine cannot remove one, and opens what it leads to even when told not to,
// so there the link remains and the removal reports it.
#include "bench.h"
#include "unixside.h"
#include "windriver.h"

#include "uninstall/uninstall.h"

#include <gtest/gtest.h>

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

// The moment the walk is about to open a folder it has listed, the folder is
// swapped for a link to a folder outside the tree, as someone racing the
// uninstall would: what the link leads to stays whole.
TEST(UninstallLinks, FolderSwappedForALinkDuringTheWalk)
{
    const std::string tree = "C:\\vlmswap", swapped = tree + "\\data";
    const std::string outside = "M:\\linked_inner";
    if (!FolderExists(outside))
        GTEST_SKIP() << outside << " is missing: run through with_linked_install.sh";
    DeleteTreeForTest(tree);
    MakeFolders(swapped);
    WriteFileBytes(swapped + "\\inside.txt", "x");
    WriteFileBytes(outside + "\\also precious.txt", "keep me too");
    struct Swap {
        std::string folder, target;
        bool bDone = false;
        static void Before(const char *pszPath, void *pContext)
        {
            Swap &swap = *static_cast<Swap *>(pContext);
            if (swap.bDone || swap.folder != pszPath)
                return;
            swap.bDone = true;
            const std::string unixFolder = UnixPath(swap.folder);
            StartUnixCommand("mv '" + unixFolder + "' '" + unixFolder + ".old' && ln -s '" +
                             UnixPath(swap.target) + "' '" + unixFolder + "'");
            if (!WaitUntil(IsLink, swap.folder))
                ADD_FAILURE() << "the folder was not swapped for a link";
        }
    } swap{swapped, outside};
    TreeWalkHook hook = {Swap::Before, &swap};
    TreeFailure failure = {};
    int nResult = DeleteTree(tree.c_str(), &failure, &hook);
    EXPECT_TRUE(swap.bDone);
    EXPECT_EQ(ReadFileBytes(outside + "\\precious.txt"), "keep me\n");
    EXPECT_EQ(ReadFileBytes(outside + "\\also precious.txt"), "keep me too");
    // Removed (Windows), the link is gone; left (Wine), it is the entry that
    // failed, and the walk stopped there.
    bool bLinkLeft = IsLink(swapped);
    EXPECT_EQ(std::string(failure.szPath) == swapped, bLinkLeft) << failure.szPath;
    if (bLinkLeft) {
        EXPECT_EQ(nResult, 0);
        StartUnixCommand("rm -f '" + UnixPath(swapped) + "'");
        EXPECT_TRUE(WaitUntil([](const std::string &s) { return !IsLink(s); }, swapped));
    }
    DeleteTreeForTest(tree);
    DeleteFileA((outside + "\\also precious.txt").c_str());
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
