// CopyFileKeepTime in this process: block copy to the end of the file, the
// source's last-write time on the copy, a locked source waited for, a
// locked destination failing at once.
#include "bench.h"
#include "install/filecopy.h"

#include <gtest/gtest.h>

namespace
{

const std::string ROOT = "C:\\vlmtest_copy";
const std::string SRC = ROOT + "\\source.bin";
const std::string DST = ROOT + "\\dest.bin";

class CopyKeepTime : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        DeleteTreeForTest(ROOT);
        MakeFolders(ROOT);
    }
    void TearDown() override { DeleteTreeForTest(ROOT); }
};

FILETIME WriteTimeOf(const std::string &path)
{
    FILETIME ft = {};
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    GetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
    return ft;
}

// 2001-02-03 04:05:06 UTC: far from "now", so a copy without the time shows.
void SetOldWriteTime(const std::string &path)
{
    SYSTEMTIME st = {2001, 2, 0, 3, 4, 5, 6, 0};
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
}

bool SameTime(const FILETIME &a, const FILETIME &b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

std::string Pattern(size_t n)
{
    std::string data(n, '\0');
    for (size_t i = 0; i < n; i++)
        data[i] = char(i * 7 + i / 8192);
    return data;
}

} // namespace

TEST_F(CopyKeepTime, CopiesEveryByteAndTheTime)
{
    for (size_t nSize :
         {size_t(0), size_t(1), size_t(8191), size_t(8192), size_t(16384), size_t(20000)}) {
        SCOPED_TRACE("size " + std::to_string(nSize));
        std::string data = Pattern(nSize);
        WriteFileBytes(SRC, data);
        SetOldWriteTime(SRC);
        WriteFileBytes(DST, std::string(30000, 'x')); // truncated by the copy
        EXPECT_EQ(CopyFileKeepTime(SRC.c_str(), DST.c_str(), 1), 1);
        EXPECT_EQ(ReadFileBytes(DST), data);
        EXPECT_TRUE(SameTime(WriteTimeOf(DST), WriteTimeOf(SRC)));
    }
}

TEST_F(CopyKeepTime, WithoutTheFlagTheCopyIsNew)
{
    WriteFileBytes(SRC, Pattern(100));
    SetOldWriteTime(SRC);
    EXPECT_EQ(CopyFileKeepTime(SRC.c_str(), DST.c_str(), 0), 1);
    EXPECT_EQ(ReadFileBytes(DST), Pattern(100));
    EXPECT_FALSE(SameTime(WriteTimeOf(DST), WriteTimeOf(SRC)));
}

TEST_F(CopyKeepTime, LockedFiles)
{
    // A locked source is waited for (50 attempts 100 ms apart); a locked
    // destination fails at once, so well before the source's wait would end.
    struct Case {
        const char *pszWhat;
        bool bLockSource;
        DWORD dwTook;
    } cases[] = {
        {"locked source", true, 0},
        {"locked destination", false, 0},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.pszWhat);
        WriteFileBytes(SRC, Pattern(5000));
        WriteFileBytes(DST, "untouched");
        const std::string &locked = c.bLockSource ? SRC : DST;
        HANDLE hLock = CreateFileA(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(hLock, INVALID_HANDLE_VALUE);
        DWORD dwStart = GetTickCount();
        EXPECT_EQ(CopyFileKeepTime(SRC.c_str(), DST.c_str(), 1), 0);
        c.dwTook = GetTickCount() - dwStart;
        CloseHandle(hLock);
        EXPECT_EQ(ReadFileBytes(DST), "untouched");
    }
    EXPECT_GE(cases[0].dwTook, 4500u);
    EXPECT_LT(cases[1].dwTook * 2, cases[0].dwTook);
}

TEST_F(CopyKeepTime, MissingSourceFails)
{
    EXPECT_EQ(CopyFileKeepTime((ROOT + "\\none.bin").c_str(), DST.c_str(), 0), 0);
    EXPECT_FALSE(FileExists(DST));
}
