// Bounded copies, appends, trims and the case-blind search.
#include "common/strutil.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(StrCopyN, BoundsAndNulls)
{
    char sz[8];
    EXPECT_STREQ(StrCopyN(sz, "abcdefghij", sizeof sz), "abcdefg");
    EXPECT_STREQ(StrCopyN(sz, nullptr, sizeof sz), "");
    memcpy(sz, "xyz", 4);
    StrCopyN(sz, "abc", 1);
    EXPECT_STREQ(sz, "");
    EXPECT_EQ(StrCopyN(nullptr, "abc", 4), nullptr);
}

TEST(StrCatN, AppendsWithinCapacity)
{
    char sz[8] = "abc";
    EXPECT_STREQ(StrCatN(sz, "defghij", sizeof sz), "abcdefg");
    EXPECT_STREQ(StrCatN(sz, "x", sizeof sz), "abcdefg"); // already full
    char szEmpty[4] = "ab";
    EXPECT_STREQ(StrCatN(szEmpty, nullptr, sizeof szEmpty), "ab");
    EXPECT_STREQ(StrCatN(szEmpty, "", sizeof szEmpty), "ab");
    EXPECT_EQ(StrCatN(nullptr, "a", 4), nullptr);
}

TEST(Trims, EachSetStopsAtFirstOtherCharacter)
{
    struct Case {
        void (*fn)(char *);
        const char *pszIn, *pszOut;
    } cases[] = {
        {TrimEnd, "abc \r\n \n", "abc"},
        {TrimEnd, "a\\ ", "a\\"},
        {TrimEnd, " \r\n", ""},
        {TrimEndBackslash, "C:\\dir\\\\ \r\n", "C:\\dir"},
        {TrimEndBackslash, "C:/dir/", "C:/dir/"},
        {TrimEndSlashes, "C:\\dir/\\ /", "C:\\dir"},
    };
    for (const Case &c : cases) {
        char sz[64];
        StrCopyN(sz, c.pszIn, sizeof sz);
        c.fn(sz);
        EXPECT_STREQ(sz, c.pszOut) << "input [" << c.pszIn << "]";
    }
    TrimEnd(nullptr);
}

TEST(StrFindNoCase, Positions)
{
    EXPECT_EQ(StrFindNoCase("abc OK\r", "ok\r"), 4);
    EXPECT_EQ(StrFindNoCase("SmArT LiNk 56", "smart link"), 0);
    EXPECT_EQ(StrFindNoCase("abc", "abcd"), -1);
    EXPECT_EQ(StrFindNoCase(nullptr, "a"), -1);
    EXPECT_EQ(StrFindNoCase("a", nullptr), -1);
}

TEST(FormatN, ReportsTruncation)
{
    char sz[6];
    EXPECT_EQ(FormatN(sz, sizeof sz, "%s", "abcde"), 5);
    EXPECT_EQ(FormatN(sz, sizeof sz, "%s", "abcdef"), -1);
    EXPECT_STREQ(sz, "abcde");
}
