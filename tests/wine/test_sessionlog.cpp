// The session log on real files: banner, entry layout, the cut-back past
// 50000 bytes, lost over-long messages, the lock between threads, and
// FormatErrorText.
#include "bench.h"
#include "inproc.h"

#include "common/sessionlog.h"
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>
#include <vector>

namespace
{

const std::string ROOT = "C:\\vlmlogtest";
const char STAMP[] = "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}[ap]m";

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) {
            lines.push_back(text.substr(pos) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

bool IsStamp(const std::string &line)
{
    return std::regex_match(line, std::regex(STAMP));
}

class SessionLog : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        DeleteTreeForTest(ROOT);
        UseTestFolders(ROOT);
        StrCopyN(InstallSettings.szPlatformText, "Windows XP, 32bit, CPU: x86",
                 sizeof InstallSettings.szPlatformText);
    }
    std::string Path() const { return InstallSettings.szMainLogPath; }
};

} // namespace

TEST_F(SessionLog, FirstEntryCreatesTheBanner)
{
    WriteSessionLog(1, 1, "%s, Version %s, Install[%lu] starting", "Velmora", "14.10.01", 42ul);
    auto lines = Lines(ReadFileBytes(Path()));
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], "Velmora version 14.10.01");
    EXPECT_EQ(lines[6], "Windows XP, 32bit, CPU: x86");
    EXPECT_EQ(lines[7], "Session Log File: " + Path());
    EXPECT_TRUE(IsStamp(lines[8])) << lines[8];
    EXPECT_EQ(lines[9], "");
    EXPECT_TRUE(IsStamp(lines[10])) << lines[10];
    EXPECT_EQ(lines[11], "Velmora, Version 14.10.01, Install[42] starting");
    EXPECT_EQ(lines[12], "");
}

TEST_F(SessionLog, EntryFlags)
{
    WriteSessionLog(0, 0, "banner made");
    size_t nBefore = ReadFileBytes(Path()).size();
    WriteSessionLog(1, 1, "both \r\n  \r\n");
    WriteSessionLog(1, 0, "first");
    WriteSessionLog(0, 0, "middle");
    WriteSessionLog(0, 1, "last");
    auto lines = Lines(ReadFileBytes(Path()).substr(nBefore));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_TRUE(IsStamp(lines[0]));
    EXPECT_EQ(lines[1], "both");
    EXPECT_EQ(lines[2], "");
    EXPECT_TRUE(IsStamp(lines[3]));
    EXPECT_EQ(lines[4], "first");
    EXPECT_EQ(lines[5], "middle");
    EXPECT_EQ(lines[6], "last");
    EXPECT_EQ(lines[7], "");
}

TEST_F(SessionLog, OverLongMessageIsLost)
{
    WriteSessionLog(0, 0, "x");
    std::string before = ReadFileBytes(Path());
    WriteSessionLog(1, 1, "%s", std::string(4094, 'a').c_str());
    EXPECT_EQ(ReadFileBytes(Path()), before);
    WriteSessionLog(0, 0, "%s", std::string(4093, 'b').c_str());
    EXPECT_EQ(ReadFileBytes(Path()).size(), before.size() + 4095);
}

TEST_F(SessionLog, CutBackKeepsTheNewerPart)
{
    // Numbered lines, and one of 300 characters past byte 10000. The first
    // line kept is the one whose end is at or past byte 10000.
    std::string old = "old banner\r\n", firstKept;
    int n = 0;
    while (old.size() < 20000) {
        char sz[64];
        snprintf(sz, sizeof sz, "line %05d ..............................", n++);
        old += std::string(sz) + "\r\n";
        if (firstKept.empty() && old.size() >= 10000)
            firstKept = sz;
    }
    old += std::string(300, 'L') + "\r\n";
    while (old.size() <= 50000)
        old += "tail line .............................\r\n";
    WriteFileBytes(Path(), old);

    WriteSessionLog(1, 1, "after the cut");
    std::string text = ReadFileBytes(Path());
    auto lines = Lines(text);
    EXPECT_EQ(lines[0], "Velmora version 14.10.01");
    EXPECT_EQ(lines[7], "Session Log File: " + Path());
    EXPECT_EQ(lines[8], "Log ajusted...");
    EXPECT_TRUE(IsStamp(lines[9]));
    EXPECT_EQ(lines[10], "");
    EXPECT_EQ(lines[11], firstKept);
    EXPECT_EQ(text.find("old banner"), std::string::npos);
    size_t nLong = text.find(std::string(127, 'L') + "\r\n" + std::string(127, 'L') + "\r\n" +
                             std::string(46, 'L') + "\r\n");
    EXPECT_NE(nLong, std::string::npos);
    EXPECT_LT(text.size(), 45000u);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 2], "after the cut");
}

// A cut-back that cannot be written in full (the log on a disk that fills
// up) keeps the old log: it is still there from its first byte on.
TEST_F(SessionLog, CutBackOnAFullDiskKeepsTheOldLog)
{
    if (SmallDrive().empty())
        GTEST_SKIP() << "no small drive N: (mounting a tmpfs needs root)";
    UseTestFolders(SmallDrive() + "\\vlmlog");
    std::string old = "old banner\r\n";
    while (old.size() <= 60000)
        old += "an old entry of the log ...........................\r\n";
    WriteFileBytes(Path(), old);
    FillDrive(SmallDrive(), 0);
    WriteSessionLog(1, 1, "after the cut");
    std::string text = ReadFileBytes(Path());
    DeleteFileA("N:\\filler.bin");
    EXPECT_TRUE(text.compare(0, old.size(), old) == 0) << "the old log was lost";
    EXPECT_EQ(text.find("Log ajusted..."), std::string::npos);
    EXPECT_FALSE(FileExists(SmallDrive() + "\\vlmlog\\sessions\\main_log.TMP"));
}

TEST_F(SessionLog, EntriesOfTwoThreadsNeverInterleave)
{
    auto writer = [](const char *pszWho) {
        for (int i = 0; i < 150; i++)
            WriteSessionLog(1, 1, "%s entry %d", pszWho, i);
    };
    std::thread a(writer, "alpha"), b(writer, "beta");
    a.join();
    b.join();
    auto lines = Lines(ReadFileBytes(Path()));
    int nEntries = 0;
    for (size_t i = 10; i + 2 < lines.size(); i += 3) {
        EXPECT_TRUE(IsStamp(lines[i])) << "line " << i << ": " << lines[i];
        EXPECT_TRUE(std::regex_match(lines[i + 1], std::regex("(alpha|beta) entry \\d+")))
            << lines[i + 1];
        EXPECT_EQ(lines[i + 2], "");
        nEntries++;
    }
    EXPECT_EQ(nEntries, 300);
}

TEST(FormatErrorText, SystemTextWithoutLineBreak)
{
    char sz[256];
    FormatErrorText("Error: ", sz, sizeof sz, ERROR_FILE_NOT_FOUND);
    std::string text = sz;
    EXPECT_EQ(text.substr(0, 7), "Error: ");
    EXPECT_GT(text.size(), 10u);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_NE(text.back(), ' ');
    FormatErrorText("reason: ", sz, sizeof sz, 0xDEADu);
    EXPECT_STREQ(sz, "reason:");
    FormatErrorText("Error: ", sz, 10, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(strlen(sz), 9u);
}
