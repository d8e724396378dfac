// Line rules of the configuration file reader and writer, on text in memory
// read as the C runtime reads a text-mode file.
#include "common/profile_engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

class StringSink final : public ProfileSink
{
  public:
    bool Write(const char *pszText, int nWrite) override
    {
        writes.push_back(nWrite);
        if (nWrite == nFailOn)
            return false;
        out += pszText;
        return true;
    }
    std::string out;
    std::vector<int> writes;
    int nFailOn = 0;
};

std::string Rewrite(const std::string &in, const char *pszSection, const char *pszKey,
                    const char *pszValue)
{
    MemoryTextSource src(in.data(), in.size());
    StringSink sink;
    EXPECT_EQ(ProfileRewrite(src, sink, pszSection, pszKey, pszValue), 0);
    return sink.out;
}

std::string Find(const std::string &in, const char *pszSection, const char *pszKey,
                 size_t nCapacity = 260)
{
    MemoryTextSource src(in.data(), in.size());
    char szValue[260] = "<default>";
    ProfileFindValue(src, pszSection, pszKey, szValue, nCapacity);
    return szValue;
}

} // namespace

TEST(ProfileReader, Lookups)
{
    const std::string file = "top=1\r\n[configure] ; note\r\nEmpty=\r\nNoEquals\r\nSP= x \r\n"
                             "modem1comport=3\r\nMODEM1COMPORT=4\r\n[Other]\r\nKey=o\r\n"
                             "[Configure]\r\nLate=never\r\n";
    struct Case {
        const char *pszSection, *pszKey, *pszExpected;
    } cases[] = {
        {"Configure", "Modem1ComPort", "3"},    // case-blind, first key wins
        {"Configure", "Empty", "<default>"},    // empty value yields the default
        {"Configure", "NoEquals", "<default>"}, // so does a line without "="
        {"Configure", "SP", " x "},             // blanks kept (the caller trims)
        {"Configure", "Late", "<default>"},     // only the first section counts
        {"Other", "key", "o"},
        {"Missing", "Key", "<default>"},
        {"Configure", "top", "<default>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Find(file, c.pszSection, c.pszKey), c.pszExpected)
            << c.pszSection << "/" << c.pszKey;
    EXPECT_EQ(Find("[S]\nK=abcdef\n", "S", "K", 5), "abcd");
    EXPECT_EQ(Find("[S]\nK=v\r\n[T]\nK=w", "T", "K"), "w"); // LF-only and no final line end
}

TEST(ProfileWriter, LayoutOfTheExamples)
{
    struct Case {
        const char *pszName, *pszIn, *pszSection, *pszKey, *pszValue, *pszOut;
    } cases[] = {
        {"new key at end of section", "[A]\r\nx=1\r\n\r\n[S]\r\ny=2\r\n", "S", "K", "v",
         "[A]\r\nx=1\r\n\r\n[S]\r\ny=2\r\nK=v\r\n"},
        {"empty file", "", "S", "K", "v", "\r\n[S]\r\nK=v\r\n"},
        {"existing key keeps its place", "[S]\r\na=1\r\nk=old\r\nb=2\r\n", "S", "K", "new",
         "[S]\r\na=1\r\nK=new\r\nb=2\r\n"},
        {"every matching line replaced", "[S]\r\nK=1\r\nk=2\r\n", "S", "K", "3",
         "[S]\r\nK=3\r\nK=3\r\n"},
        {"blank line before next header", "[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n", "S", "K", "v",
         "[S]\r\na=1\r\nK=v\r\n\r\n\r\n[T]\r\nb=2\r\n"},
        {"no blank line before next header", "[S]\r\na=1\r\n[T]\r\nb=2\r\n", "S", "K", "v",
         "[S]\r\na=1\r\nK=v\r\n\r\n[T]\r\nb=2\r\n"},
        {"blank lines folded, LF ends", "[A]\n\n\nx=1\n\n\n[B]\ny=2", "B", "y", "3",
         "[A]\r\nx=1\r\n\r\n[B]\r\ny=3\r\n"},
        {"null value", "[S]\r\n", "S", "K", nullptr, "[S]\r\nK=\r\n"},
        {"value and key trimmed", "", "S", "K \r\n", "v  \r\n", "\r\n[S]\r\nK=v\r\n"},
        {"top-level lines cut at last ]", "a]b\r\nc=d\r\n[S] ;note\r\nx=1\r\n", "S", "x", "2",
         "a\r\nc=d\r\n[S]\r\nx=2\r\n"},
        {"new section after top-level lines", "a=1\r\n", "S", "K", "v", "a=1\r\n[S]\r\nK=v\r\n"},
        {"section name spelled as the file has it", "[configure]\r\n", "Configure", "K", "v",
         "[configure]\r\nK=v\r\n"},
        {"delete section only", "[A]\r\nx=1\r\n\r\n[S]\r\ny=2\r\n\r\n[B]\r\nz=3\r\n", "S", nullptr,
         nullptr, "[A]\r\nx=1\r\n\r\n[B]\r\nz=3\r\n"},
        {"semicolon line is a plain line", "[S]\r\n;K=1\r\n", "S", "K", "2",
         "[S]\r\n;K=1\r\nK=2\r\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Rewrite(c.pszIn, c.pszSection, c.pszKey, c.pszValue), c.pszOut) << c.pszName;
}

TEST(ProfileWriter, SecondWriteFoldsTheDoubleBlankLine)
{
    std::string once = Rewrite("[S]\r\na=1\r\n\r\n[T]\r\n", "S", "K", "v");
    EXPECT_EQ(Rewrite(once, "T", "b", "2"), "[S]\r\na=1\r\nK=v\r\n\r\n[T]\r\nb=2\r\n");
}

TEST(ProfileWriter, ReportsFailedWritesByNumber)
{
    std::string in = "top\r\n[A]\r\nx=1\r\n\r\n[S]\r\ny=2\r\n\r\n[B]\r\n";
    MemoryTextSource src(in.data(), in.size());
    StringSink sink;
    sink.nFailOn = 3;
    EXPECT_EQ(ProfileRewrite(src, sink, "S", "K", "v"), 1);
    // top-level, header A, line, blank before S, header S, line, key, blank, blank, header B
    EXPECT_EQ(sink.writes, (std::vector<int>{8, 2, 7, 6, 1, 7, 3, 4, 6, 2}));
}

TEST(ProfileWriter, LongLinesAreHandledInPieces)
{
    std::string longValue(300, 'x');
    std::string in = "[S]\r\nK=" + longValue + "\r\n";
    std::string out = Rewrite(in, "S", "Other", "1");
    // 258 characters, then the rest as a line of its own
    EXPECT_EQ(out, "[S]\r\nK=" + std::string(256, 'x') + "\r\n" + std::string(44, 'x') +
                       "\r\nOther=1\r\n");
}

TEST(MemoryTextSource, BehavesLikeTextModeFgets)
{
    std::string in = "a\r\nb\rc\n\x1a"
                     "after";
    MemoryTextSource src(in.data(), in.size());
    char sz[PROFILE_PIECE];
    ASSERT_TRUE(src.ReadPiece(sz, sizeof sz));
    EXPECT_STREQ(sz, "a\n");
    ASSERT_TRUE(src.ReadPiece(sz, sizeof sz));
    EXPECT_STREQ(sz, "b\rc\n");
    EXPECT_FALSE(src.ReadPiece(sz, sizeof sz)); // Ctrl-Z ends the file
}

namespace
{

// Settings as the defaults write them: many keys of one section, numbers and
// paths, a key given twice, a key of another section and a dropped section.
std::vector<ProfileSetting> BatchSettings()
{
    static std::vector<std::string> s_texts;
    s_texts.clear();
    for (int i = 0; i < 70; i++) {
        s_texts.push_back("Key" + std::to_string(i));
        s_texts.push_back(i % 3 ? std::to_string(i * 7) : "C:\\velmora\\faxnums\\sample.fbk ");
    }
    std::vector<ProfileSetting> v;
    for (size_t i = 0; i < s_texts.size(); i += 2)
        v.push_back({"Configure", s_texts[i].c_str(), s_texts[i + 1].c_str()});
    v.push_back({"Configure", "key5", "again"});
    v.push_back({"Paths", "ServerDrive", "C:"});
    v.push_back({"Old", nullptr, nullptr});
    v.push_back({"Configure", "Empty", nullptr});
    return v;
}

std::string OneByOne(std::string text, const std::vector<ProfileSetting> &v)
{
    for (const ProfileSetting &s : v)
        text = Rewrite(text, s.pszSection, s.pszKey, s.pszValue);
    return text;
}

std::string Batched(const std::string &in, const std::vector<ProfileSetting> &v,
                    size_t nCapacity = 0)
{
    if (!nCapacity)
        nCapacity = 2 * in.size() + v.size() * PROFILE_PASS_GROWTH;
    std::vector<char> a(nCapacity), b(nCapacity);
    MemoryTextSource src(in.data(), in.size());
    StringSink sink;
    int nFailed =
        ProfileRewriteSettings(src, sink, v.data(), int(v.size()), a.data(), b.data(), nCapacity);
    return nFailed ? "failed" : sink.out;
}

} // namespace

TEST(ProfileBatch, SameAsSingleWritesFromAnEmptyFile)
{
    std::vector<ProfileSetting> v = BatchSettings();
    EXPECT_EQ(Batched("", v), OneByOne("", v));
    std::vector<ProfileSetting> one(v.begin(), v.begin() + 1);
    EXPECT_EQ(Batched("", one), "\r\n[Configure]\r\nKey0=C:\\velmora\\faxnums\\sample.fbk\r\n");
}

TEST(ProfileBatch, SameAsSingleWritesFromAFileWithOtherSectionsAndComments)
{
    const std::string in = "top=1\n; a note before any section\n\n[Handles]\r\nTransHandle=0\r\n"
                           "\r\n[configure] ; lower case, with a note\nKEY3=old\n;Key4=commented\n"
                           "Other=kept\n\n\n[Old]\nx=1\n[Paths]\nServerDrive=M:\n[Tail]\nlast=1"
                           "\nlonely line without equals\n\x1a after the end mark\n";
    std::vector<ProfileSetting> v = BatchSettings();
    std::string expected = OneByOne(in, v);
    EXPECT_EQ(Batched(in, v), expected);
    // The existing key keeps its place and takes the caller's spelling.
    EXPECT_NE(expected.find("[configure]\r\nKey3=C:\\velmora"), std::string::npos) << expected;
    EXPECT_EQ(expected.find("[Old]"), std::string::npos);
    // Every prefix of the list too: each pass reads the one before as a file.
    for (size_t n = 1; n < v.size(); n += 9) {
        std::vector<ProfileSetting> part(v.begin(), v.begin() + long(n));
        EXPECT_EQ(Batched(in, part), OneByOne(in, part)) << n;
    }
}

TEST(ProfileBatch, WorkBufferTooSmallFails)
{
    std::vector<ProfileSetting> v = BatchSettings();
    EXPECT_EQ(Batched("", v, 64), "failed");
}

TEST(ProfileKeys, FirstSectionInFileOrder)
{
    const std::string file = "top=1\r\n[Install] ; note\r\nInstallType=Single\r\n\r\n; a note\r\n"
                             "FaxId=1\r\nNoEquals\r\n=value\r\n FaxId =2\r\n[Other]\r\nX=1\r\n"
                             "[install]\r\nLate=1\r\n";
    MemoryTextSource src(file.data(), file.size());
    char szKeys[256];
    ASSERT_EQ(ProfileListKeys(src, "INSTALL", szKeys, sizeof szKeys), 6);
    std::vector<std::string> keys;
    for (const char *p = szKeys; *p; p += strlen(p) + 1)
        keys.push_back(p);
    EXPECT_EQ(keys, (std::vector<std::string>{"InstallType", "; a note", "FaxId", "NoEquals", "=",
                                              " FaxId "}));

    MemoryTextSource none(file.data(), file.size());
    EXPECT_EQ(ProfileListKeys(none, "Missing", szKeys, sizeof szKeys), 0);
    EXPECT_EQ(szKeys[0], '\0');

    // Keys that do not all fit: those that do, and -1.
    MemoryTextSource small(file.data(), file.size());
    ASSERT_EQ(ProfileListKeys(small, "Install", szKeys, 20), -1);
    EXPECT_STREQ(szKeys, "InstallType");
    EXPECT_EQ(szKeys[strlen(szKeys) + 1], '\0');
}
