// Time stamps and banner lines of the session log.
#include "common/logformat.h"

#include <gtest/gtest.h>

#include <string>

TEST(TimeStamp, TwelveHourClock)
{
    struct Case {
        int nHour, nMinute, nDay;
        const char *pszExpected;
    } cases[] = {
        {0, 30, 1, "2026-03-01 12:30:00am"},  {12, 5, 9, "2026-03-09 12:05:00pm"},
        {13, 0, 10, "2026-03-10 01:00:00pm"}, {11, 59, 31, "2026-03-31 11:59:00am"},
        {23, 1, 15, "2026-03-15 11:01:00pm"},
    };
    for (const Case &c : cases) {
        char sz[LOG_STAMP_SIZE];
        FormatTimeStampParts(sz, sizeof sz, 2026, 3, c.nDay, c.nHour, c.nMinute, 0);
        EXPECT_STREQ(sz, c.pszExpected);
    }
}

TEST(Banner, EightLinesWithPlatformAndPath)
{
    char sz[512];
    ASSERT_TRUE(FormatLogBannerLine(1, sz, sizeof sz, "", "x"));
    EXPECT_STREQ(sz, "Velmora version 14.10.01");
    ASSERT_TRUE(FormatLogBannerLine(7, sz, sizeof sz, "Windows XP, 32bit, CPU: x86", "x"));
    EXPECT_STREQ(sz, "Windows XP, 32bit, CPU: x86");
    ASSERT_TRUE(FormatLogBannerLine(8, sz, sizeof sz, "", "C:\\velmora\\sessions\\main_log.txt"));
    EXPECT_STREQ(sz, "Session Log File: C:\\velmora\\sessions\\main_log.txt");
    for (int i = 2; i <= 6; i++) {
        ASSERT_TRUE(FormatLogBannerLine(i, sz, sizeof sz, "", "x"));
        EXPECT_GT(std::string(sz).size(), 10u) << "notice line " << i;
    }
    EXPECT_FALSE(FormatLogBannerLine(9, sz, sizeof sz, "", "x"));
}

TEST(CopyWithCrLf, LineFeedsBecomeCrLf)
{
    char sz[16];
    EXPECT_STREQ(CopyWithCrLf(sz, sizeof sz, "a\nb\r\nc\n"), "a\r\nb\r\nc\r\n");
    EXPECT_STREQ(CopyWithCrLf(sz, sizeof sz, ""), "");
    EXPECT_STREQ(CopyWithCrLf(sz, 5, "abc\nd"), "abc"); // no half line end
    EXPECT_STREQ(CopyWithCrLf(sz, 6, "abc\nd"), "abc\r\n");
    EXPECT_STREQ(CopyWithCrLf(sz, 4, "abcdef"), "abc");
}
