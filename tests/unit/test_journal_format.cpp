// The change journal's records: a record reads back as written, whatever its
// texts hold; a cut or damaged record ends the journal there; the state of
// the last installation; the uninstall's rules; the set of recorded targets.
#include "common/journal_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

std::string Line(char cKind, const std::vector<const char *> &fields)
{
    char szLine[JOURNAL_LINE_MAX];
    int n = JournalFormatRecord(szLine, sizeof szLine, cKind, fields.data(), int(fields.size()));
    return n < 0 ? std::string("<refused>") : std::string(szLine, size_t(n));
}

const std::string HEADER = Line(JkHeader, {"1"});

struct Parsed {
    std::string text; // keeps the records' texts alive
    std::vector<JournalRecord> records;
    size_t nValidEnd = 0;
};

void Parse(const std::string &journal, Parsed &p)
{
    p.text = journal;
    p.records.resize(size_t(JournalRecordsRoom(journal.size())));
    int n = JournalParse(&p.text[0], p.text.size(), p.records.data(), int(p.records.size()),
                         &p.nValidEnd);
    p.records.resize(size_t(n));
}

} // namespace

TEST(JournalRecord, ReadsBackWhatWasWritten)
{
    const std::vector<std::vector<const char *>> cases = {
        {"-", "C:\\velmora\\vlmr.exe"},
        {"dQuandermill Vista Fax", "C:\\windows\\system32\\spool\\drivers\\x64\\3\\x.dll"},
        {"o", "tab\there", "line\r\nbreak", "100% sure", "\x01\x1f\x7f"},
        {"-", ""},
    };
    for (const auto &fields : cases) {
        char cKind = fields.size() == 2 ? JkFileNew : JkFileReplaced;
        std::vector<const char *> used(fields.begin(),
                                       fields.begin() + (cKind == JkFileNew ? 2 : 3));
        std::string line = Line(cKind, used);
        ASSERT_NE(line, "<refused>");
        // One line: no break but the end, no tab inside a field.
        EXPECT_EQ(line.find('\n'), line.size() - 1);
        Parsed p;
        Parse(HEADER + line, p);
        ASSERT_EQ(p.records.size(), 2u) << line;
        EXPECT_EQ(p.nValidEnd, HEADER.size() + line.size());
        const JournalRecord &r = p.records[1];
        EXPECT_EQ(r.cKind, cKind);
        ASSERT_EQ(size_t(r.nFields), used.size());
        for (size_t i = 0; i < used.size(); i++)
            EXPECT_STREQ(r.apszField[i], used[i]);
        EXPECT_EQ(r.nOffset, HEADER.size());
    }
}

TEST(JournalRecord, KindAndFieldCountMustAgree)
{
    EXPECT_EQ(Line(JkFileNew, {"-"}), "<refused>");
    EXPECT_EQ(Line(JkCommit, {"x"}), "<refused>");
    EXPECT_EQ(Line('Z', {}), "<refused>");
    char szSmall[20];
    const char *apsz[] = {"-", "C:\\a rather long path\\file.txt"};
    EXPECT_EQ(JournalFormatRecord(szSmall, sizeof szSmall, JkFileNew, apsz, 2), -1);
}

// Whatever is wrong with a record, the journal ends before it: only a
// record's own last line can be cut by a power loss, and its change was
// never made.
TEST(JournalParse, BadRecordEndsTheJournal)
{
    const std::string a = Line(JkBegin, {"123", "0"}), b = Line(JkFileNew, {"-", "C:\\a.txt"});
    std::string damaged = b;
    damaged[5] = 'X';
    std::string badEscape = b;
    badEscape.replace(badEscape.find("a.txt"), 1, "%zz");
    const struct {
        const char *pszWhat;
        std::string text;
        size_t nRecords, nValidEnd;
    } cases[] = {
        {"whole", HEADER + a + b, 3, HEADER.size() + a.size() + b.size()},
        {"cut in the middle", HEADER + a + b.substr(0, b.size() / 2), 2, HEADER.size() + a.size()},
        {"cut before its line feed", HEADER + a + b.substr(0, b.size() - 1), 2,
         HEADER.size() + a.size()},
        {"changed byte", HEADER + a + damaged + b, 2, HEADER.size() + a.size()},
        {"bad escape", HEADER + a + badEscape, 2, HEADER.size() + a.size()},
        {"no header", a + b, 0, 0},
        {"second header", HEADER + HEADER, 1, HEADER.size()},
        {"other version", Line(JkHeader, {"2"}) + a, 0, 0},
        {"empty", "", 0, 0},
        {"bare line feed", HEADER + "B\t1\t00000000\n", 1, HEADER.size()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pszWhat);
        Parsed p;
        Parse(c.text, p);
        EXPECT_EQ(p.records.size(), c.nRecords);
        EXPECT_EQ(p.nValidEnd, c.nValidEnd);
    }
}

TEST(JournalState, LastInstallation)
{
    const std::string begin = Line(JkBegin, {"7", "01dd8dce515452c9"}),
                      change = Line(JkFileNew, {"-", "C:\\x"});
    const std::string hand = Line(JkHandOver, {}), adopt = Line(JkAdopted, {});
    const std::string commit = Line(JkCommit, {}), release = Line(JkReleased, {});
    const struct {
        const char *pszWhat;
        std::string text;
        int nBegin;
        bool bCommitted, bReleased, bHandedOver, bAdopted;
    } cases[] = {
        {"none", HEADER, -1, false, false, false, false},
        {"running", HEADER + begin + change, 1, false, false, false, false},
        {"handed over", HEADER + begin + change + hand, 1, false, false, true, false},
        {"taken over", HEADER + begin + hand + adopt + change, 1, false, false, false, true},
        {"committed", HEADER + begin + change + commit, 1, true, false, false, false},
        {"released", HEADER + begin + commit + release, 1, true, true, false, false},
        {"a second one running", HEADER + begin + commit + release + begin + change, 4, false,
         false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pszWhat);
        Parsed p;
        Parse(c.text, p);
        JournalState st = JournalStateOf(p.records.data(), int(p.records.size()));
        EXPECT_EQ(st.nBegin, c.nBegin);
        EXPECT_EQ(st.bCommitted, c.bCommitted);
        EXPECT_EQ(st.bReleased, c.bReleased);
        EXPECT_EQ(st.bHandedOver, c.bHandedOver);
        EXPECT_EQ(st.bAdopted, c.bAdopted);
    }
}

TEST(JournalHex, RoundTripAndRefusals)
{
    const unsigned char abData[] = {0, 1, 0xab, 0xff, 'Q'};
    char szHex[16];
    EXPECT_EQ(JournalHexEncode(abData, sizeof abData, szHex, sizeof szHex), 10);
    EXPECT_STREQ(szHex, "0001abff51");
    unsigned char abBack[8];
    EXPECT_EQ(JournalHexDecode(szHex, abBack, sizeof abBack), 5);
    EXPECT_EQ(memcmp(abBack, abData, 5), 0);
    EXPECT_EQ(JournalHexDecode("", abBack, sizeof abBack), 0);
    EXPECT_EQ(JournalHexDecode("abc", abBack, sizeof abBack), -1);
    EXPECT_EQ(JournalHexDecode("zz", abBack, sizeof abBack), -1);
    EXPECT_EQ(JournalHexDecode("00112233445566778899", abBack, sizeof abBack), -1);
    EXPECT_EQ(JournalHexEncode(abData, sizeof abData, szHex, 10), -1);
}

TEST(JournalPath, InsideTheFolder)
{
    EXPECT_TRUE(JournalPathInside("C:\\velmora\\vlmr.exe", "C:\\velmora"));
    EXPECT_TRUE(JournalPathInside("c:\\VELMORA", "C:\\velmora"));
    EXPECT_FALSE(JournalPathInside("C:\\velmora2\\x", "C:\\velmora"));
    EXPECT_FALSE(JournalPathInside("C:\\velm", "C:\\velmora"));
    EXPECT_FALSE(JournalPathInside("C:\\x", ""));
}

// The uninstall removes what is ours (unless a remaining printer still uses
// the driver or the port), keeps what the user or the system shares, lets
// the installation folder go as a whole, and otherwise puts back what was.
TEST(JournalUninstall, TagsDecide)
{
    const char szDrivers[] = "Other Driver\0Quandermill Vista Fax\0";
    const char szPorts[] = "LPT1:\0";
    JournalUninstallFacts facts = {"C:\\velmora", szDrivers, szPorts};
    const struct {
        char cKind;
        std::vector<const char *> fields;
        JournalUndo undo;
    } cases[] = {
        {JkFileNew, {"-", "C:\\velmora\\vlmr.exe"}, UndoNothing},
        {JkFileNew, {"o", "C:\\Users\\u\\Desktop\\Velmora.lnk"}, UndoRemove},
        {JkFileNew, {"k", "C:\\windows\\system\\UNIDRV.dll"}, UndoNothing},
        {JkFileNew, {"dQuandermill amd64 Fax", "C:\\drivers\\x64\\3\\amd64fax.dll"}, UndoRemove},
        {JkFileNew,
         {"dQuandermill Vista Fax", "C:\\drivers\\w32x86\\3\\qmwlhfax.dll"},
         UndoNothing},
        {JkFileReplaced, {"-", "C:\\windows\\inf\\MSPRINT.INF", "x.OLD"}, UndoRestore},
        {JkFileReplaced, {"o", "C:\\x.lnk", "C:\\x.lnk.OLD"}, UndoRemove},
        {JkFileGone, {"o", "C:\\x.lnk", "C:\\x.lnk.OLD"}, UndoRemove},
        {JkFolderNew, {"k", "C:\\qmfax"}, UndoNothing},
        {JkFolderNew, {"-", "C:\\drivers\\x64\\3"}, UndoRemoveIfEmpty},
        {JkFolderNew, {"-", "C:\\velmora\\data"}, UndoNothing},
        {JkFolderGone, {"k", "C:\\qmfax\\fax"}, UndoNothing},
        {JkKeyNew, {"-", "HKLM", "SYSTEM\\X\\Version-3"}, UndoRemoveIfEmpty},
        {JkKeyNew, {"dQuandermill amd64 Fax", "HKLM", "SYSTEM\\X\\Version-3\\Q"}, UndoRemove},
        {JkKeyOurs, {"o", "HKCU", "Software\\Uninstall\\Velmora"}, UndoRemove},
        {JkKeyOurs, {"dQuandermill Vista Fax", "HKLM", "SYSTEM\\X\\Q"}, UndoNothing},
        {JkValue, {"pC:\\qmfax\\fax", "HKLM64", "Ports", "C:\\qmfax\\fax", "-", ""}, UndoRemove},
        {JkValue, {"pLPT1:", "HKLM64", "Ports", "LPT1:", "1", "00"}, UndoNothing},
        {JkValue, {"-", "HKCU", "Software\\X", "Y", "4", "01000000"}, UndoRestore},
        {JkProfileEntry, {"o", "devices", "Quandermill Vista Fax", "0", ""}, UndoRemove},
        {JkProfileSection, {"o", "Quandermill Vista Fax,C:\\qmfax\\fax"}, UndoRemoveIfEmpty},
        {JkProfileSection, {"-", "Other"}, UndoRemoveIfEmpty},
        {JkPrinterGone,
         {"k", "P", "", "", "", "", "", "", "", "", "", "0", "0", "0", "0", "0"},
         UndoNothing},
        {JkCommit, {}, UndoNothing},
    };
    for (const auto &c : cases) {
        std::string line = Line(c.cKind, c.fields);
        SCOPED_TRACE(line);
        Parsed p;
        Parse(HEADER + line, p);
        ASSERT_EQ(p.records.size(), 2u);
        EXPECT_EQ(JournalUninstallUndo(p.records[1], facts), c.undo);
    }
}

TEST(JournalCover, RecordedTargets)
{
    JournalCover cover;
    Parsed p;
    Parse(HEADER +
              Line(JkFileReplaced, {"-", "C:\\Velmora\\vlmr.ini", "C:\\velmora\\vlmr.ini.OLD"}) +
              Line(JkKeyNew, {"-", "HKLM", "SYSTEM\\A\\Version-3"}) +
              Line(JkValue, {"o", "HKCU", "Software\\U", "DisplayName", "-", ""}) +
              Line(JkProfileEntry, {"o", "devices", "Quandermill Fax", "0", ""}),
          p);
    ASSERT_EQ(p.records.size(), 5u);
    for (const JournalRecord &r : p.records)
        ASSERT_TRUE(JournalCoverRecord(cover, r));
    char szKey[COVER_KEY_MAX];
    ASSERT_TRUE(JournalCoverKey(szKey, sizeof szKey, COVER_PATH, "c:\\velmora\\VLMR.INI"));
    EXPECT_TRUE(JournalCoverHas(cover, szKey));
    ASSERT_TRUE(JournalCoverKey(szKey, sizeof szKey, COVER_PATH, "C:\\velmora\\vlmr.exe"));
    EXPECT_FALSE(JournalCoverHas(cover, szKey));
    ASSERT_TRUE(
        JournalCoverKey(szKey, sizeof szKey, COVER_VALUE, "HKCU", "Software\\U", "displayname"));
    EXPECT_TRUE(JournalCoverHas(cover, szKey));
    ASSERT_TRUE(JournalCoverKey(szKey, sizeof szKey, COVER_ENTRY, "Devices", "Quandermill Fax"));
    EXPECT_TRUE(JournalCoverHas(cover, szKey));
    // Values and keys below a new key need no record of their own.
    EXPECT_TRUE(JournalCoverHasNewKey(cover, "HKLM", "SYSTEM\\A\\Version-3"));
    EXPECT_TRUE(JournalCoverHasNewKey(cover, "HKLM", "SYSTEM\\A\\Version-3\\Driver\\Sub"));
    EXPECT_FALSE(JournalCoverHasNewKey(cover, "HKLM", "SYSTEM\\A"));
    EXPECT_FALSE(JournalCoverHasNewKey(cover, "HKLM64", "SYSTEM\\A\\Version-3"));
    EXPECT_FALSE(JournalCoverHasNewKey(cover, "HKLM", "SYSTEM\\A\\Version-30"));
    // Many keys: the set grows.
    for (int i = 0; i < 1000; i++) {
        char szPath[32];
        snprintf(szPath, sizeof szPath, "C:\\f%d", i);
        ASSERT_TRUE(JournalCoverKey(szKey, sizeof szKey, COVER_PATH, szPath));
        ASSERT_TRUE(JournalCoverAdd(cover, szKey));
    }
    ASSERT_TRUE(JournalCoverKey(szKey, sizeof szKey, COVER_PATH, "C:\\F999"));
    EXPECT_TRUE(JournalCoverHas(cover, szKey));
    JournalCoverClear(cover);
    EXPECT_FALSE(JournalCoverHas(cover, szKey));
}
