// The rights the installer asks Windows for: the table against README's,
// the security descriptors byte for byte, reading them back, and which of
// the installer's paths gets which rights.
#include "common/folder_rights.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Takes off blanks only, no tabs. A cell of nothing but blanks ends up empty: the first erase
// removes everything, and in the second npos + 1 wraps round to 0, which is a valid place in an
// empty string.
std::string Trim(std::string s)
{
    s.erase(0, s.find_first_not_of(" "));
    s.erase(s.find_last_not_of(" ") + 1);
    return s;
}

// The rows of README's rights table: first cell -> the other two.
std::map<std::string, std::vector<std::string>> ReadmeRights()
{
    // The path is joined to VLM_SOURCE_DIR while compiling, so the build has to define that as a
    // string literal. A README that can not be opened gives no rows, which the count in the test
    // then reports.
    std::ifstream in(VLM_SOURCE_DIR "/README.md");
    std::map<std::string, std::vector<std::string>> rows;
    std::string line;
    bool bInTable = false;
    while (std::getline(in, line)) {
        // Looking with rfind from position 0 asks whether the line begins with this text. The
        // table is known by its first heading, so a change to that heading in README makes the
        // rows vanish and the test fail.
        if (line.rfind("| made by the installer |", 0) == 0) {
            bInTable = true;
            continue;
        }
        if (bInTable && line.rfind("|---", 0) == 0)
            continue;
        // The first line without a bar ends the table, so later tables in README are not read.
        if (bInTable && line.rfind("|", 0) != 0)
            break;
        if (!bInTable)
            continue;
        std::vector<std::string> cells;
        // The leading bar is cut off first; otherwise an empty cell would come before the real
        // first one and shift all the columns.
        std::stringstream ss(line.substr(1));
        std::string cell;
        while (std::getline(ss, cell, '|'))
            cells.push_back(Trim(cell));
        if (cells.size() >= 3)
            rows[cells[0]] = {cells[1], cells[2]};
    }
    return rows;
}

std::string Describe(RightsKind kind, int nTrustee)
{
    const RightsEntry *pEntries;
    int n = RightsEntries(kind, &pEntries);
    char sz[128];
    DescribeRights(pEntries, n, nTrustee, sz, sizeof sz);
    return sz;
}

} // namespace

// Goes both ways: the count finds a row of README too many or too few, and the loop finds a kind
// whose row is absent or says something else. RightsNone is skipped, as it stands for no rights of
// its own.
TEST(FolderRights, TheProgramAsksForReadmesTable)
{
    auto rows = ReadmeRights();
    ASSERT_EQ(rows.size(), size_t(RIGHTS_KINDS - 1)) << "README's table of rights";
    for (int k = RightsNone + 1; k < RIGHTS_KINDS; k++) {
        RightsKind kind = RightsKind(k);
        const std::vector<std::string> *pRow = nullptr;
        // The first cell has to begin with the name of the kind and may go on with other words,
        // such as a path. No kind's name should therefore be the beginning of another row's text.
        for (const auto &row : rows)
            if (row.first.rfind(RightsKindName(kind), 0) == 0)
                pRow = &row.second;
        ASSERT_NE(pRow, nullptr) << RightsKindName(kind);
        // Administrators and the system share one column of README, so both are held against the
        // same cell; users have the second one.
        EXPECT_EQ(Describe(kind, TrusteeAdministrators), (*pRow)[0]) << RightsKindName(kind);
        EXPECT_EQ(Describe(kind, TrusteeSystem), (*pRow)[0]) << RightsKindName(kind);
        EXPECT_EQ(Describe(kind, TrusteeUsers), (*pRow)[1]) << RightsKindName(kind);
    }
}

// O:BA D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY) in Windows' self-relative layout.
TEST(FolderRights, PrivateFolderDescriptorByteForByte)
{
    // 88 bytes: a header of 20, the owner at offset 20 with 16, the access list at offset 36 with
    // 52. The list is its own 8 bytes plus entries of 24 and 20. Numbers are stored low byte
    // first, so 0x04, 0x90 is the control word 0x9004: self-relative (0x8000), protected from
    // inheritance (0x1000) and access list present (0x0004).
    const uint8_t want[] = {
        1, 0, 0x04, 0x90, 20,   0, 0,    0, 0,    0, 0, 0, 0,    0, 0, 0, 36, 0, 0,  0, // header
        1, 2, 0,    0,    0,    0, 0,    5, 32,   0, 0, 0, 0x20, 2, 0, 0,               // owner
        2, 0, 52,   0,    2,    0, 0,    0, // access list
        0, 3, 24,   0,    0xFF, 1, 0x1F, 0, 1,    2, 0, 0, 0,    0, 0, 5, 32, 0, 0,  0, 0x20, 2,
        0, 0, 0,    3,    20,   0, 0xFF, 1, 0x1F, 0, 1, 1, 0,    0, 0, 0, 0,  5, 18, 0, 0,    0};
    uint8_t got[256];
    ASSERT_EQ(BuildSecurityDescriptor(RightsPrivateFolder, true, got, sizeof got), sizeof want);
    EXPECT_EQ(memcmp(got, want, sizeof want), 0);
    // Without the protection of Windows 2000 and later: only that bit differs.
    ASSERT_EQ(BuildSecurityDescriptor(RightsPrivateFolder, false, got, sizeof got), sizeof want);
    // 0x90 without the protection bit 0x10. All else, the sizes and offsets included, stays as it
    // was.
    EXPECT_EQ(got[3], 0x80);
    EXPECT_EQ(memcmp(got + 4, want + 4, sizeof want - 4), 0);
    // Too small a buffer holds nothing.
    for (size_t n = 0; n < sizeof want; n++)
        EXPECT_EQ(BuildSecurityDescriptor(RightsPrivateFolder, true, got, n), 0u) << n;
}

// Writer and reader are tested against each other for every kind: what BuildSecurityDescriptor
// writes must come back with the same owner and the same entries in the same order.
TEST(FolderRights, DescriptorsReadBack)
{
    for (int k = RightsNone + 1; k < RIGHTS_KINDS; k++) {
        uint8_t sd[256];
        size_t n = BuildSecurityDescriptor(RightsKind(k), true, sd, sizeof sd);
        ASSERT_GT(n, 0u);
        RightsEntry got[8];
        int nOwner = -3;
        const RightsEntry *pWant;
        int nWant = RightsEntries(RightsKind(k), &pWant);
        ASSERT_EQ(ReadSecurityDescriptor(sd, n, &nOwner, got, 8), nWant);
        EXPECT_EQ(nOwner, TrusteeAdministrators);
        for (int i = 0; i < nWant; i++) {
            EXPECT_EQ(got[i].nTrustee, pWant[i].nTrustee);
            EXPECT_EQ(got[i].dwAccess, pWant[i].dwAccess);
            EXPECT_EQ(got[i].byFlags, pWant[i].byFlags);
        }
        // Every shorter piece is refused, never read past.
        for (size_t nCut = 0; nCut < n; nCut++) {
            // A copy of exactly nCut bytes, so that a memory checker can notice a read past the
            // cut. In sd itself the bytes behind it would still be there to read.
            std::vector<uint8_t> piece(sd, sd + nCut);
            EXPECT_EQ(ReadSecurityDescriptor(piece.data(), piece.size(), &nOwner, got, 8), -1)
                << k << " " << nCut;
        }
    }
}

// A path gets rights only when it is one of the known ones as a whole, whatever its case. A folder
// below the data folder gets none, nor does "C:\velmoradata", which merely begins with the program
// folder's name.
TEST(FolderRights, WhatEachPathGets)
{
    const char *pszDir = "C:\\velmora", *pszIni = "C:\\velmora\\vlmr.ini", *pszFax = "C:\\qmfax";
    struct Case {
        const char *pszPath;
        RightsKind kind;
    } cases[] = {
        {"C:\\velmora", RightsProgramFolder},
        {"c:\\VELMORA", RightsProgramFolder},
        {"C:\\velmora\\vlmr.ini", RightsDataFile},
        {"C:\\velmora\\data", RightsDataFolder},
        {"C:\\velmora\\sessions", RightsDataFolder},
        {"C:\\velmora\\messages", RightsDataFolder},
        {"C:\\velmora\\faxnums", RightsDataFolder},
        {"C:\\velmora\\faxin", RightsDataFolder},
        {"C:\\velmora\\faxout", RightsDataFolder},
        {"C:\\velmora\\queue", RightsDataFolder},
        {"C:\\qmfax", RightsFaxFolder},
        {"C:\\velmora\\printfax", RightsNone},
        {"C:\\velmora\\data\\deeper", RightsNone},
        {"C:\\velmoradata", RightsNone},
        {"C:\\", RightsNone},
        {"C:\\qmfax\\fax", RightsNone},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RightsKindOf(c.pszPath, pszDir, pszIni, pszFax), c.kind) << c.pszPath;
}

// The two SIDs are S-1-5-18 and S-1-5-21-1-2-3-1000; 0xE8, 3 is 1000 with the low byte first. The
// length is 8 bytes plus 4 for each number after the authority, so 12 and 28.
TEST(FolderRights, SidsOfTheTrustees)
{
    const uint8_t system[] = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
    const uint8_t user[] = {1, 5, 0, 0, 0, 0, 0, 5, 21, 0, 0,    0, 1, 0,
                            0, 0, 2, 0, 0, 0, 3, 0, 0,  0, 0xE8, 3, 0, 0};
    size_t nLength;
    EXPECT_EQ(TrusteeOfSid(system, sizeof system, &nLength), TrusteeSystem);
    EXPECT_EQ(nLength, sizeof system);
    EXPECT_EQ(TrusteeOfSid(user, sizeof user, &nLength), TrusteeOther);
    EXPECT_EQ(nLength, sizeof user);
    EXPECT_EQ(TrusteeOfSid(user, sizeof user - 1, &nLength), TrusteeOther);
    // TrusteeOther is the answer both for a whole SID of somebody else and for one that is cut
    // short. Only the length of 0 tells the second apart, so a reader has to look at it before it
    // moves on.
    EXPECT_EQ(nLength, 0u);
}
