// MakePath on real folders: drive letter checks, every missing level, a file
// standing in the way, the length limit, and the current folder afterwards.
#include "bench.h"
#include "inproc.h"

#include "common/makepath.h"

#include <gtest/gtest.h>

namespace
{

const std::string ROOT = "C:\\vlmpath";

std::string CurrentFolder()
{
    char sz[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof sz, sz);
    return sz;
}

struct Result {
    bool bOk;
    std::string message;
};

Result Make(const std::string &path)
{
    Result r{false, ""};
    r.message = WithMessageBoxAnswer("Velmora", IDOK,
                                     [&] { r.bOk = MakePath(nullptr, path.c_str(), true); });
    return r;
}

class MakePathTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        DeleteTreeForTest(ROOT);
        SetCurrentDirectoryA("C:\\windows");
    }
    void TearDown() override
    {
        EXPECT_EQ(CurrentFolder(), "C:\\windows");
        DeleteTreeForTest(ROOT);
    }
};

} // namespace

TEST_F(MakePathTest, CreatesEveryMissingLevel)
{
    Result r = Make("c:\\vlmpath\\a\\b\\\\ \r\n");
    EXPECT_TRUE(r.bOk);
    EXPECT_EQ(r.message, "");
    EXPECT_TRUE(FolderExists(ROOT + "\\a\\b"));
    EXPECT_TRUE(Make(ROOT + "\\a").bOk); // existing folders pass
}

TEST_F(MakePathTest, RefusesPathsWithoutDriveLetter)
{
    for (const char *pszPath : {"1:\\vlmpath", "\\vlmpath\\x", "\\\\server\\share"}) {
        Result r = Make(pszPath);
        EXPECT_FALSE(r.bOk);
        EXPECT_EQ(r.message, std::string("The Path you Specified:\n") + pszPath +
                                 "\ncould not be created because it does not include a valid "
                                 "drive letter.");
    }
}

TEST_F(MakePathTest, FileInTheWayStopsWithThePartialPath)
{
    MakeFolders(ROOT);
    WriteFileBytes(ROOT + "\\file", "x");
    Result r = Make(ROOT + "\\file\\sub\\deeper");
    EXPECT_FALSE(r.bOk);
    EXPECT_EQ(r.message, "The Path you Specified:\n" + ROOT + "\\file\ncould not be created.");
    EXPECT_FALSE(MakePath(nullptr, (ROOT + "\\file\\sub").c_str(), false)); // silent form
}

TEST_F(MakePathTest, PathPastTheWalkLimitIsNotReportedAsMade)
{
    std::string path = ROOT;
    while (path.size() < 300)
        path += "\\" + std::string(20, 'd');
    Result r = Make(path);
    EXPECT_FALSE(r.bOk);
    // The routine works on a copy of at most 259 characters.
    EXPECT_EQ(r.message,
              "The Path you Specified:\n" + path.substr(0, 259) + "\ncould not be created.");
    // Folders ending within the first 235 characters were made, no further.
    std::string within = path.substr(0, path.rfind('\\', 235));
    EXPECT_TRUE(FolderExists(within));
    EXPECT_FALSE(FolderExists(path.substr(0, path.find('\\', 236))));
}
