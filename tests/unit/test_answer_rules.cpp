// The answer file's checks: the keys of its section and each value, by the
// rules of the page that asks the same question. Files are read here with
// the profile engine, as the installer reads them.
#include "common/profile_engine.h"
#include "common/strutil.h"
#include "shell/answer_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Bit 0 stands for drive A, so C is bit 2 and M is bit 12, and the mask is 4 + 4096 = 4100. The
// ServerDrive cases depend on it: C: and M: pass, while Q: (bit 16, clear here) is refused as a
// drive that does not exist.
constexpr unsigned long DRIVES_C_AND_M = (1UL << ('C' - 'A')) | (1UL << ('M' - 'A'));

// The good file that most tests start from: the smallest set of keys a single computer needs.
// RefusedFiles relies on its form: each key stands directly after a CR LF, which is how an edit
// finds it, and the text ends with a CR LF, so that a line can be appended as it is. No other
// section follows [Install], so an appended line falls into that section.
const char SINGLE[] = "[Install]\r\nInstallType=Single\r\nSenderName=Example Company\r\n"
                      "FaxId=5550100\r\nModem=None\r\n";

// What one run of CheckAnswers left behind. The tests read the answers once bOk has proved true,
// and the problem once it is false or when a check that should have passed has to explain itself.
struct Result {
    bool bOk;
    Answers answers;
    AnswerProblem problem;
};

// The file as a binary read gives it, as the key list reads it: every byte,
// a Ctrl-Z too.
class BinarySource final : public ProfileSource
{
  public:
    // Only a reference to the text is kept, so the string must outlive the source. Check() meets
    // this by reading from its own parameter; a temporary passed here would be gone before the
    // first piece is read.
    explicit BinarySource(const std::string &text) : m_text(text) {}
    // Gives one line per call with its LF included, or the next nCapacity - 1 characters of a
    // longer one. With a capacity of 4, the text "abcdef\n" comes out as "abc", "def" and "\n".
    // The result is false once nothing is left to read, and the buffer then holds an empty string.
    bool ReadPiece(char *pszBuf, int nCapacity) override
    {
        int n = 0;
        // The n + 1 keeps a place for the closing NUL. A capacity of 1 therefore takes no
        // character and gives the same false as the end of the text.
        while (n + 1 < nCapacity && m_nPos < m_text.size()) {
            char c = m_text[m_nPos++];
            pszBuf[n++] = c;
            if (c == '\n')
                break;
        }
        pszBuf[n] = '\0';
        return n > 0;
    }

  private:
    const std::string &m_text;
    size_t m_nPos = 0;
};

// Takes the file text through the whole check: the key names come from a binary reading, the
// values from a text reading, and CheckAnswers compares the two. That difference is what brings a
// Ctrl-Z to light, as a key behind it is still listed while its value comes back empty. A nonzero
// nKeysOverride takes the place of the count from the key list, to play a reader that failed.
Result Check(const std::string &file, int nKeysOverride = 0)
{
    char szKeys[ANSWER_KEY_LIST];
    BinarySource keySource(file);
    int nKeys = ProfileListKeys(keySource, ANSWER_SECTION, szKeys, sizeof szKeys);
    // Zero means "keep the real count", so this parameter can not be used to play a file with no
    // keys; the cases without a section do that with real text.
    if (nKeysOverride) {
        nKeys = nKeysOverride;
        // The names are emptied together with the count, so that the verdict can not come from a
        // key that was listed before the override.
        szKeys[0] = szKeys[1] = '\0';
    }
    // Static, so one set of buffers serves every call and the values of the file before are still
    // in it when the next check starts. The loop below clears each one before it is filled.
    static AnswerTexts texts;
    for (int nKey = 0; nKey < ANSWER_KEYS; nKey++) {
        // A new source for each key starts every search at the top of the file, so the keys may
        // stand in any order.
        MemoryTextSource src(file.data(), file.size());
        // The result of ProfileFindValue is not looked at, so a key that is not in the file has to
        // show as an empty text. Without this line the value of an earlier test could stay in the
        // buffer and pass for an answer.
        texts.aszValue[nKey][0] = '\0';
        ProfileFindValue(src, ANSWER_SECTION, AnswerKeyName(nKey), texts.aszValue[nKey],
                         ANSWER_TEXT);
        TrimEnd(texts.aszValue[nKey]); // as the reader returns values
    }
    Result r;
    // The drives are given as a fixed mask instead of being asked from Windows, which keeps the
    // result the same on every machine that runs the tests.
    r.bOk = CheckAnswers(szKeys, nKeys, texts, DRIVES_C_AND_M, &r.answers, &r.problem);
    return r;
}

} // namespace

// The good file gives four keys only, so every other answer checked here is a default that
// CheckAnswers has to fill in itself. A changed default shows up in this test first.
TEST(AnswerRules, SingleComputerDefaults)
{
    Result r = Check(SINGLE);
    ASSERT_TRUE(r.bOk) << r.problem.szKey << ": " << r.problem.szText;
    const Answers &a = r.answers;
    EXPECT_EQ(a.bSingleComputer, 1);
    EXPECT_EQ(a.nPlatform, PlatformDetected);
    EXPECT_EQ(a.nWorkstation, 1);
    EXPECT_EQ(a.byDateFormat, 1);
    EXPECT_EQ(a.byTimeFormat, 1);
    EXPECT_EQ(a.cServerDrive, '\0');
    EXPECT_STREQ(a.szSenderName, "Example Company");
    EXPECT_STREQ(a.szFaxId, "5550100");
    EXPECT_EQ(a.nModem, ModemNone);
    EXPECT_EQ(a.wFlowControl, 0);
    EXPECT_EQ(a.byWaitForDialTone, 1);
    EXPECT_EQ(a.bSendFaxByInternet, 0);
    EXPECT_EQ(a.nRestart, RestartNever);
    // A default and a given value can be the same, so abGiven keeps them apart: Platform was left
    // out and has its default, Modem was written in the file.
    EXPECT_FALSE(a.abGiven[AnsPlatform]);
    EXPECT_TRUE(a.abGiven[AnsModem]);
}

// Every key at once, with values that mostly differ from the defaults. The section name, the key
// installtype and the values multiple, winnt4 and world are written in another case than the usual
// one and must still be known. The notes and the key of [Other] must not count as keys of
// [Install], or the file would be refused for an unknown key.
TEST(AnswerRules, EveryKeyGiven)
{
    Result r = Check("; deployment of the second floor\r\n[install]\r\n; notes are fine\r\n"
                     "installtype=multiple\r\nPlatform=winnt4\r\nWorkstation=1\r\n"
                     "DateFormat=world\r\nTimeFormat=24Hour\r\nServerDrive=m:\r\n"
                     "SenderName= Quandermill Sales  \r\nFaxId=00498912345678901234\r\n"
                     "Modem=COM255\r\nModemName=MultiTech II, MultiModem, class 2\r\n"
                     "FlowControl=XonXoff\r\nClassOverride=Class2.0\r\nWaitForDialTone=No\r\n"
                     "SendMethod=Internet\r\nRestart=IfNeeded\r\n[Other]\r\nAnything=goes\r\n");
    ASSERT_TRUE(r.bOk) << r.problem.szKey << ": " << r.problem.szText;
    const Answers &a = r.answers;
    EXPECT_EQ(a.bSingleComputer, 0);
    EXPECT_EQ(a.nPlatform, PlatformWinNT4);
    EXPECT_EQ(a.byDateFormat, 3);
    EXPECT_EQ(a.byTimeFormat, 2);
    // The file says "m:"; the answer is the capital letter without its colon.
    EXPECT_EQ(a.cServerDrive, 'M');
    EXPECT_STREQ(a.szSenderName, " Quandermill Sales"); // the reader trims the end only
    // Twenty digits, the most that are taken; RefusedFiles has the case with 21. The ID stays
    // text, as a number would lose the two leading zeros.
    EXPECT_STREQ(a.szFaxId, "00498912345678901234");
    EXPECT_EQ(a.nModem, ModemOnPort);
    // The highest port that is taken. COM0 and COM256 are the refused neighbours on both sides.
    EXPECT_EQ(a.nComPort, 255u);
    // The name in the file has been turned into its place in the modem list, the same 178 that
    // CatalogueNamesExactFirstOfTwins expects for it.
    EXPECT_EQ(a.nModemIndex, 178);
    EXPECT_EQ(a.wFlowControl, 2);
    EXPECT_EQ(a.wClassOverRide, 3);
    EXPECT_EQ(a.byWaitForDialTone, 0);
    EXPECT_EQ(a.bSendFaxByInternet, 1);
    EXPECT_EQ(a.nRestart, RestartIfNeeded);
    // Runs over all of ANSWER_KEYS, so a key added to the rules fails here, by its name, until
    // this test's file gives it too.
    for (int nKey = 0; nKey < ANSWER_KEYS; nKey++)
        EXPECT_TRUE(a.abGiven[nKey]) << AnswerKeyName(nKey);
}

// Leaving out Modem is right for workstation 2, while workstation 1 is refused without it and
// workstation 2 is refused with it; RefusedFiles holds both of those cases.
TEST(AnswerRules, WorkstationTwoHasNoModem)
{
    Result r = Check("[Install]\r\nInstallType=Multiple\r\nWorkstation=2\r\nSenderName=WS2\r\n"
                     "FaxId=1\r\nServerDrive=C:\r\n");
    ASSERT_TRUE(r.bOk) << r.problem.szKey << ": " << r.problem.szText;
    EXPECT_EQ(r.answers.nWorkstation, 2);
    EXPECT_EQ(r.answers.cServerDrive, 'C');
}

// Each platform name goes in as text, becomes a number and must come back from PlatformAnswerName
// spelled exactly as it was. This ties the reading table and the naming table together, so a
// platform added to one only, or put in another order, is noticed once it is listed here.
TEST(AnswerRules, SearchAndPlatforms)
{
    for (const char *pszPlatform :
         {"Detected", "Win95", "WinNT3", "WinNT4", "Win2000", "WinVista"}) {
        Result r = Check(std::string(SINGLE) + "Platform=" + pszPlatform + "\r\n");
        ASSERT_TRUE(r.bOk) << pszPlatform << ": " << r.problem.szText;
        EXPECT_STREQ(PlatformAnswerName(r.answers.nPlatform), pszPlatform);
    }
    std::string search = SINGLE;
    // The 10 is the length of "Modem=None", so the whole entry is replaced and its CR LF stays.
    // The small letters of "search" show that the case of this value does not matter.
    search.replace(search.find("Modem=None"), 10, "Modem=search");
    Result r = Check(search);
    ASSERT_TRUE(r.bOk) << r.problem.szText;
    EXPECT_EQ(r.answers.nModem, ModemSearch);
}

// One clear problem per file: the key at fault and what is wrong with it.
TEST(AnswerRules, RefusedFiles)
{
    // One refused file: its name for the trace, the edit that makes it, the key the problem must
    // name and a part of its text. An empty key stands for a problem that no key can be named for,
    // such as a file without the section or a line that begins with "=".
    struct Case {
        const char *pszName;
        std::string edit;
        const char *pszKey, *pszText;
    } cases[] = {
        {"no section", "[Instal]\r\nInstallType=Single\r\n", "",
         "the file has no section [Install], or the section holds no key"},
        {"notes only", "[Install]\r\n; InstallType=Single\r\n", "",
         "the file has no section [Install], or the section holds no key"},
        {"unknown key", "+Silent=Yes\r\n", "Silent", "no such key; the keys of [Install] are"},
        {"blank in key", "+FaxId =5\r\n", "FaxId ",
         "blanks around a key are part of its name: write FaxId= without them"},
        {"line without key", "+=5\r\n", "", "holds a line that begins with \"=\""},
        {"twice", "+FaxId=5\r\n", "FaxId", "given twice; each key may be given once"},
        {"missing type", "-InstallType", "InstallType", "missing; every answer file names it"},
        {"missing name", "-SenderName", "SenderName", "missing; every answer file names it"},
        {"missing fax ID", "-FaxId", "FaxId", "missing; every answer file names it"},
        {"empty value", "+Restart=\r\n", "Restart", "has no value"},
        {"type", "=InstallType=Network", "InstallType",
         "\"Network\" is not a value of this key; it takes Single or Multiple"},
        {"Windows 3.1", "+Platform=Win310\r\n", "Platform",
         "Velmora is a 32bit program and will only work on 32bit Windows Oporating Systems."},
        {"platform", "+Platform=XP\r\n", "Platform",
         "it takes Detected, Win95, WinNT3, WinNT4, Win2000 or WinVista"},
        {"workstation 3", "=InstallType=Multiple\r\n+Workstation=3\r\n", "Workstation",
         "\"3\" is not a number the workstation page offers; it takes 1 to 2"},
        {"workstation 2 single", "+Workstation=2\r\n", "Workstation",
         "a single-computer installation is workstation 1"},
        {"date", "+DateFormat=ISO\r\n", "DateFormat", "it takes USA, UK or WORLD"},
        {"time", "+TimeFormat=12\r\n", "TimeFormat", "it takes AmPm or 24Hour"},
        {"drive form", "+ServerDrive=M\r\n", "ServerDrive", "\"M\" is no drive"},
        {"drive path", "+ServerDrive=M:\\velmora\r\n", "ServerDrive", "is no drive"},
        {"drive missing", "+ServerDrive=Q:\r\n", "ServerDrive",
         "drive Q: does not exist on this computer"},
        {"name length", "=SenderName=" + std::string(32, 'n') + "\r\n", "SenderName",
         "has 32 characters; the sender name takes at most 31"},
        {"fax ID dash", "=FaxId=555-0100\r\n", "FaxId",
         "\"555-0100\": [ - ] is an invalid character; the fax ID takes the digits 0 to 9 only"},
        {"fax ID plus", "=FaxId=+49 89\r\n", "FaxId", "[ + ] is an invalid character"},
        {"fax ID blank", "=FaxId= 5550100\r\n", "FaxId",
         "The [Phone Number for Fax] [Your Modem ID] field can not begin with a space."},
        {"fax ID length", "=FaxId=123456789012345678901\r\n", "FaxId",
         "has 21 digits; the fax ID takes at most 20"},
        {"modem", "=Modem=COM0\r\n", "Modem",
         "\"COM0\" is not a value of this key; it takes None, Search or a port from COM1 to "
         "COM255"},
        {"COM256", "=Modem=COM256\r\n", "Modem",
         "COM256 can not be used by Velmora. Please select a port from COM1 to COM255."},
        {"COM300", "=Modem=COM300\r\n", "Modem", "a port from COM1 to COM255"},
        {"modem missing", "-Modem", "Modem", "missing; workstation 1 takes None, Search or a COM"},
        {"port without name", "=Modem=COM3\r\n", "ModemName",
         "missing; Modem=COM3 takes the name of its entry of the modem list"},
        {"name without port", "+ModemName=Altima class 1\r\n", "ModemName",
         "goes with Modem=COM1 to COM255 only; Modem=None names no entry"},
        {"name not exact", "=Modem=COM3\r\n+ModemName=altima class 1\r\n", "ModemName",
         "\"altima class 1\" is no entry of the modem list"},
        {"flow", "+FlowControl=Hardware\r\n", "FlowControl", "it takes RtsCts or XonXoff"},
        {"class", "+ClassOverride=2\r\n", "ClassOverride",
         "it takes Dynamic, Class1, Class2 or Class2.0"},
        {"dial tone", "+WaitForDialTone=1\r\n", "WaitForDialTone", "it takes Yes or No"},
        {"internet single", "+SendMethod=Internet\r\n", "SendMethod",
         "a single-computer installation sends faxes by modem"},
        {"send method", "+SendMethod=Fax\r\n", "SendMethod", "it takes Modem or Internet"},
        {"restart", "+Restart=Later\r\n", "Restart", "it takes Never, IfNeeded or Always"},
        {"modem on workstation 2", "=InstallType=Multiple\r\n+Workstation=2\r\n", "Modem",
         "only workstation 1 has a modem; leave this key out for workstation 2"},
        // The values are read in text mode, which ends the file at a Ctrl-Z:
        // what follows one must not be lost without a word.
        {"Ctrl-Z before a key", "+\x1ARestart=Always\r\n", "^ZRestart",
         "holds a Ctrl-Z (^Z, character 26), an old mark of the end of a file"},
        {"Ctrl-Z line before keys", "+\x1A\r\n+Restart=Always\r\n", "^Z", "holds a Ctrl-Z"},
        {"Ctrl-Z ending a value", "=Modem=None\x1A\r\n+Restart=Always\r\n", "Restart",
         "has no value"},
        {"Ctrl-Z in a key",
         "+Rest\x1A"
         "art=Always\r\n",
         "Rest^Zart", "holds a Ctrl-Z"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        // "+line" adds a line to the good file, "-Key" drops one, "=Key=value" replaces one.
        std::string file = SINGLE;
        const std::string &edit = c.edit;
        // No edit mark is a "[", so an edit that begins with one is taken as the whole file, in
        // place of the good one.
        if (edit[0] == '[') {
            file = edit;
        } else {
            // An edit may hold several lines, carried out from left to right on the same file. The
            // last one may lack its CR LF, as in "-Modem", and then reaches to the end of the
            // edit.
            for (size_t nPos = 0; nPos < edit.size();) {
                size_t nEnd = edit.find("\r\n", nPos);
                std::string line =
                    edit.substr(nPos, nEnd == std::string::npos ? std::string::npos : nEnd - nPos);
                nPos = nEnd == std::string::npos ? edit.size() : nEnd + 2;
                // The search for "=" starts at 1 to pass over an edit mark that is itself a "=":
                // in "=Modem=COM3" it finds position 6 and takes 5 characters, "Modem". In
                // "-FaxId" there is no further "=", and the huge count that results takes all the
                // rest of the line.
                std::string key = line.substr(1, line.find('=', 1) - 1);
                // The CR LF in front and the "=" behind make this match a whole key: looking for
                // Modem does not stop at ModemName. The first key is found as well, since it
                // follows the line break of the section header.
                size_t nAt = file.find("\r\n" + key + "=");
                if (line[0] == '+') {
                    // An added line is not checked against the file, so a key can be given twice,
                    // which one case needs. The line goes to the very end, behind everything
                    // already there.
                    file += line.substr(1) + "\r\n";
                } else {
                    // A dropped or replaced key has to be there, or the case would quietly test
                    // the good file instead.
                    ASSERT_NE(nAt, std::string::npos) << key;
                    size_t nLineEnd = file.find("\r\n", nAt + 2);
                    // Removes the line together with its own CR LF and leaves the one before it.
                    // For InstallType nAt is 9 and nLineEnd is 29, so 20 characters go from
                    // position 11 on: the 18 of "InstallType=Single" and two for the line break. A
                    // replacement goes in at the same place, which keeps the order of the keys.
                    file.erase(nAt + 2, nLineEnd - nAt);
                    if (line[0] == '=')
                        file.insert(nAt + 2, line.substr(1) + "\r\n");
                }
            }
        }
        Result r = Check(file);
        ASSERT_FALSE(r.bOk) << file;
        // The key must match exactly, down to the blank in "FaxId " and the ^Z shown for a Ctrl-Z.
        // Of the text only a part is asked for, so its wording may grow around that part.
        EXPECT_STREQ(r.problem.szKey, c.pszKey);
        EXPECT_NE(std::string(r.problem.szText).find(c.pszText), std::string::npos)
            << r.problem.szText;
    }
}

// Old editors end a file with a Ctrl-Z: after the last key it hides nothing.
TEST(AnswerRules, CtrlZAfterTheLastKey)
{
    // The good file ends with a line break, so the Ctrl-Z begins a line of its own here. Nothing
    // but another Ctrl-Z or line breaks follows it, which separates these files from the refused
    // ones, where a key comes after it or on the same line.
    for (const char *pszEnd : {"\x1A", "\x1A\x1A", "\x1A\r\n", "\x1A\r\n\r\n"}) {
        Result r = Check(std::string(SINGLE) + pszEnd);
        EXPECT_TRUE(r.bOk) << r.problem.szKey << ": " << r.problem.szText;
    }
}

// A file that could not be read to its end is refused as a whole: the keys
// that were read may not be all.
TEST(AnswerRules, UnreadFile)
{
    // The text itself is good, so the refusal can come from the count alone. Check() passes the
    // constant on only because it is not zero.
    Result r = Check(SINGLE, PROFILE_KEYS_UNREAD);
    ASSERT_FALSE(r.bOk);
    EXPECT_STREQ(r.problem.szKey, "");
    EXPECT_STREQ(r.problem.szText, "it could not be read to its end");
}

// The message has two forms, chosen by whether the problem names a key, and both must say that
// nothing has been installed.
TEST(AnswerRules, MessageNamesFileKeyAndProblem)
{
    AnswerProblem problem;
    StrCopyN(problem.szKey, "FaxId", sizeof problem.szKey);
    StrCopyN(problem.szText, "has no value", sizeof problem.szText);
    char sz[1024];
    FormatAnswerProblem(sz, sizeof sz, "C:\\deploy\\a.ini", problem);
    EXPECT_STREQ(sz, "The answer file\nC:\\deploy\\a.ini\ncan not be used.\n\nKey FaxId of "
                     "section [Install]: has no value\n\nNothing has been installed.");
    // With the key emptied, the problem follows "can not be used" directly after a colon, and
    // neither a key nor the section is mentioned.
    problem.szKey[0] = '\0';
    StrCopyN(problem.szText, "there is no such file", sizeof problem.szText);
    FormatAnswerProblem(sz, sizeof sz, "C:\\deploy\\a.ini", problem);
    EXPECT_STREQ(sz, "The answer file\nC:\\deploy\\a.ini\ncan not be used: there is no such "
                     "file\n\nNothing has been installed.");
}

// The result is an index into the list. 0 is a real entry, the first one, so only -1 means that
// nothing was found and a caller must not test the result as true or false.
TEST(AnswerRules, CatalogueNamesExactFirstOfTwins)
{
    EXPECT_EQ(FindModemCatalogueName("Quandermill USB Fax Modem SL"), 0);
    EXPECT_EQ(FindModemCatalogueName("MultiTech II, MultiModem, class 2"), 178);
    // Listed twice: the first entry.
    EXPECT_EQ(FindModemCatalogueName("Best Data Products SmartOne class 1"), 30);
    // One blank too many is enough for no match: the name is compared whole, without trimming.
    EXPECT_EQ(FindModemCatalogueName("Best Data Products SmartOne class 1 "), -1);
    EXPECT_EQ(FindModemCatalogueName(""), -1);
}
