// Classification of Windows versions into platform identifiers and texts.
#include "common/platform_table.h"

#include <gtest/gtest.h>

TEST(ClassifyWindows, EveryRowOfTheTable)
{
    struct Case {
        unsigned long dwId, dwMajor, dwMinor;
        uint8_t byType;
        const char *pszName;
    } cases[] = {
        {0, 3, 1, Win310, "Windows 3.1"},
        {0, 3, 11, Win311, "Windows 3.11"},
        {0, 3, 95, Win311, "Windows Unknown(1) PF0 3.95"},
        {1, 4, 0, Win95, "Windows 95"},
        {1, 4, 10, Win95, "Windows 98"},
        {1, 4, 90, Win95, "Windows ME"},
        {1, 5, 0, Win95, "Windows Unknown(2) PF1 5.0"},
        {2, 3, 51, WinNT3, "Windows NT 3.51"},
        {2, 3, 10, WinNT3, "Windows NT 3.10"},
        {2, 4, 0, WinNT4, "Windows NT 4.0"},
        {2, 4, 1, WinLater, "Windows Unknown(3) PF2 4.1"},
        {2, 5, 0, Win2000, "Windows 2000"},
        {2, 5, 1, WinXP, "Windows XP"},
        {2, 5, 2, Win2003, "Windows Server 2003 family"},
        {2, 6, 0, WinVista, "Windows Vista"},
        {2, 6, 1, WinLater, "Windows 7 or 2008 R2"},
        {2, 6, 2, WinLater, "Windows 8"},
        {2, 6, 3, WinLater, "Windows Unknown(3) PF2 6.3"},
        {2, 10, 0, WinLater, "Windows Unknown(3) PF2 10.0"},
        {3, 1, 0, WinLater, "Windows Unknown(4) PF3 1.0"},
    };
    for (const Case &c : cases) {
        char szName[96];
        EXPECT_EQ(ClassifyWindows(c.dwId, c.dwMajor, c.dwMinor, szName, sizeof szName), c.byType)
            << c.pszName;
        EXPECT_STREQ(szName, c.pszName);
    }
}

TEST(PlatformTexts, DescriptionAndCaption)
{
    char sz[128];
    FormatPlatformText(sz, sizeof sz, "Windows 7 or 2008 R2", 64, "AMD64");
    EXPECT_STREQ(sz, "Windows 7 or 2008 R2, 64bit, CPU: AMD64");
    FormatPlatformText(sz, sizeof sz, "Windows XP", 32, "x86");
    EXPECT_STREQ(sz, "Windows XP, 32bit, CPU: x86");
    FormatWinTypeCaption(sz, sizeof sz, true, 2, 5, 1);
    EXPECT_STREQ(sz, "&Windows Type: 2.5.1 - QM:14.10.01");
    FormatWinTypeCaption(sz, sizeof sz, false, 1, 4, 10);
    EXPECT_STREQ(sz, "Windows Type: 1.4.10 - QM:14.10.01");
}

// Windows on another drive moves the installation there: the default paths
// take the letter of the Windows folder.
TEST(WindowsDrive, LetterOfTheWindowsFolder)
{
    struct Case {
        const char *pszFolder;
        char cDrive;
    } cases[] = {{"C:\\WINDOWS", 'C'}, {"c:\\windows", 'C'},   {"e:\\winnt", 'E'},
                 {"D:\\WIN", 'D'},     {"\\\\server\\win", 0}, {"", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(WindowsDriveOf(c.pszFolder), c.cDrive) << c.pszFolder;
}
