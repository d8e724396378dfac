// The answer file's keys and the checks of their values.
#include "answer_rules.h"

#include <cstring>
#include <initializer_list>

#include "../common/product.h"
#include "../common/profile_engine.h"
#include "../common/strutil.h"
#include "../pages/modem_catalogue.h"
#include "../common/texts.h"

namespace
{

// The order is that of the Ans indexes. FindAnswerKey returns a position in this table, and the
// same number then addresses abGiven and the value texts, so a key added or moved here must be
// added or moved there too.
const char *const s_apszKeys[ANSWER_KEYS] = {
    "InstallType", "Platform",      "Workstation",     "DateFormat", "TimeFormat",
    "ServerDrive", "SenderName",    "FaxId",           "Modem",      "ModemName",
    "FlowControl", "ClassOverride", "WaitForDialTone", "SendMethod", "Restart"};

constexpr unsigned LARGEST_PORT = 255; // the stored port number is one byte
constexpr char CTRL_Z = '\x1A';
// Both this limit and the next count characters without the ending NUL.
constexpr size_t SENDER_NAME_MAX = 31;
constexpr size_t FAX_ID_MAX = 20;

// One word of a value and the number it stands for.
struct Word {
    const char *pszText;
    int nValue;
};

// PickOf ignores letter case and lists the words in table order when a value matches none, so the
// order within these tables shows in the message.
const Word s_aInstallTypes[] = {{"Single", 1}, {"Multiple", 0}};
const Word s_aPlatforms[] = {{"Detected", PlatformDetected}, {"Win95", PlatformWin95},
                             {"WinNT3", PlatformWinNT3},     {"WinNT4", PlatformWinNT4},
                             {"Win2000", PlatformWin2000},   {"WinVista", PlatformWinVista}};
const Word s_aDateFormats[] = {{"USA", 1}, {"UK", 2}, {"WORLD", 3}};
const Word s_aTimeFormats[] = {{"AmPm", 1}, {"24Hour", 2}};
const Word s_aFlowControls[] = {{"RtsCts", 1}, {"XonXoff", 2}};
// Values are compared whole, so "Class2" and "Class2.0" stay apart as 2 and 3.
const Word s_aClasses[] = {{"Dynamic", 0}, {"Class1", 1}, {"Class2", 2}, {"Class2.0", 3}};
const Word s_aYesNo[] = {{"Yes", 1}, {"No", 0}};
const Word s_aSendMethods[] = {{"Modem", 0}, {"Internet", 1}};
const Word s_aRestarts[] = {
    {"Never", RestartNever}, {"IfNeeded", RestartIfNeeded}, {"Always", RestartAlways}};

// One run of the checks over one set of answers. Keys must come first, since Values reads the
// abGiven marks it sets, and Combinations relies on the numbers Values has converted. The first
// failure fills the problem and ends the run, so one problem is reported at a time. The three
// references are borrowed and must outlive the object.
class Checker
{
  public:
    Checker(const AnswerTexts &texts, Answers *pAnswers, AnswerProblem *pProblem)
        : m_texts(texts), m_a(*pAnswers), m_problem(*pProblem)
    {
    }

    bool Keys(const char *pszKeys, int nKeys);
    bool CtrlZ(const char *pszKey);
    bool Values(unsigned long dwDriveMask);
    bool Combinations();

  private:
    // The positions 3 and 4 count the hidden this pointer as 1.
    bool Problem(int nKey, const char *pszFormat, ...) VLM_PRINTF(3, 4);
    bool ProblemAt(const char *pszKey, const char *pszFormat, va_list args);
    const char *Text(int nKey) const { return m_texts.aszValue[nKey]; }
    // Taking the table by reference lets the compiler supply its length, so adding a word needs no
    // count changed.
    template <size_t N> bool Pick(int nKey, const Word (&aWords)[N], int *pnValue)
    {
        return PickOf(nKey, aWords, N, pnValue);
    }
    bool PickOf(int nKey, const Word *aWords, size_t nWords, int *pnValue);
    bool Platform();
    bool Workstation();
    bool ServerDrive(unsigned long dwDriveMask);
    bool SenderName();
    bool FaxId();
    bool Modem();
    bool ModemName();

    const AnswerTexts &m_texts;
    Answers &m_a;
    AnswerProblem &m_problem;
};

// The result is always false, so that a check can report and fail in one return statement.
bool Checker::ProblemAt(const char *pszKey, const char *pszFormat, va_list args)
{
    StrCopyN(m_problem.szKey, pszKey, sizeof m_problem.szKey);
    FormatV(m_problem.szText, sizeof m_problem.szText, pszFormat, args);
    return false;
}

bool Checker::Problem(int nKey, const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    // A negative index means that no single key is at fault: the key stays empty, and
    // FormatAnswerProblem then words the message without one.
    ProblemAt(nKey >= 0 ? s_apszKeys[nKey] : "", pszFormat, args);
    va_end(args);
    return false;
}

// A value must be one of the words; names the words when it is not.
bool Checker::PickOf(int nKey, const Word *aWords, size_t nWords, int *pnValue)
{
    // When no word matches, *pnValue keeps what it held.
    for (size_t i = 0; i < nWords; i++)
        if (StrEqualNoCase(Text(nKey), aWords[i].pszText)) {
            *pnValue = aWords[i].nValue;
            return true;
        }
    char szWords[256] = "";
    // The separator goes before each word but the first, with " or " before the last: the date
    // formats give "USA, UK or WORLD", and a table of two gives "Yes or No".
    for (size_t i = 0; i < nWords; i++) {
        StrCatN(szWords, i == 0 ? "" : i + 1 == nWords ? " or " : ", ", sizeof szWords);
        StrCatN(szWords, aWords[i].pszText, sizeof szWords);
    }
    return Problem(nKey, TextOf(TXT_S_IS_NOT_A), Text(nKey), szWords);
}

// A Ctrl-Z ends a file for the C library's text mode, in which the values
// are read: a line that holds one would be cut there, and the lines after
// it lost. Only one after the last key, where old editors end a file, is
// harmless.
bool Checker::CtrlZ(const char *pszKey)
{
    if (!strchr(pszKey, CTRL_Z))
        return true;
    const char *pszEnd = pszKey;
    while (*pszEnd == CTRL_Z)
        pszEnd++;
    // Each entry ends in NUL and an empty entry ends the list, so a second NUL right here means
    // that no key follows.
    if (!*pszEnd && !pszEnd[1]) // only marks, and the last entry of the list
        return true;
    // Named as an editor shows it.
    size_t n = 0;
    // One mark becomes two characters, so each round needs room for two and the ending NUL. A key
    // "Mo", Ctrl-Z, "dem" is shown as "Mo^Zdem"; a longer one is cut.
    for (const char *p = pszKey; *p && n + 3 < sizeof m_problem.szKey; p++) {
        if (*p == CTRL_Z)
            m_problem.szKey[n++] = '^', m_problem.szKey[n++] = 'Z';
        else
            m_problem.szKey[n++] = *p;
    }
    m_problem.szKey[n] = '\0';
    StrCopyN(m_problem.szText, TextOf(TXT_HOLDS_A_CTRL_Z), sizeof m_problem.szText);
    return false;
}

// Walks the key names, marks each known one in abGiven and refuses the first bad one. The texts
// are looked at only at the end, for being empty; their meaning is left to Values.
bool Checker::Keys(const char *pszKeys, int nKeys)
{
    if (nKeys == PROFILE_KEYS_UNREAD)
        return Problem(-1, "it could not be read to its end");
    if (nKeys < 0)
        return Problem(-1, TextOf(TXT_SECTION_S_HOLDS_MORE), ANSWER_SECTION);
    int nGiven = 0;
    // The count only signals errors. The walk itself ends at the empty entry that closes the list.
    for (const char *pszKey = pszKeys; *pszKey; pszKey += strlen(pszKey) + 1) {
        // This comes before the test for notes, so a note that holds a Ctrl-Z is refused too.
        if (!CtrlZ(pszKey))
            return false;
        // An entry that begins with Ctrl-Z and got past CtrlZ is nothing but end marks, so it is
        // no key.
        if (IsAnswerNote(pszKey) || *pszKey == CTRL_Z)
            continue;
        if (!strcmp(pszKey, "="))
            return Problem(-1, TextOf(TXT_SECTION_S_HOLDS_A), ANSWER_SECTION);
        int nKey = FindAnswerKey(pszKey);
        // The trimmed copy serves only to find a better message: " Modem" is still refused, but
        // the user is told which key was meant.
        if (nKey < 0) {
            char szTrimmed[ANSWER_TEXT];
            const char *psz = pszKey;
            while (*psz == ' ' || *psz == '\t')
                psz++;
            StrCopyN(szTrimmed, psz, sizeof szTrimmed);
            TrimEnd(szTrimmed);
            int nNear = FindAnswerKey(szTrimmed);
            if (nNear >= 0) {
                StrCopyN(m_problem.szKey, pszKey, sizeof m_problem.szKey);
                FormatN(m_problem.szText, sizeof m_problem.szText, TextOf(TXT_BLANKS_AROUND_A_KEY),
                        s_apszKeys[nNear]);
                return false;
            }
            // The name is not in the table, so it has no index to give to Problem, and the fields
            // are filled here.
            StrCopyN(m_problem.szKey, pszKey, sizeof m_problem.szKey);
            char szKnown[256] = "";
            for (int i = 0; i < ANSWER_KEYS; i++) {
                StrCatN(szKnown, i ? ", " : "", sizeof szKnown);
                StrCatN(szKnown, s_apszKeys[i], sizeof szKnown);
            }
            FormatN(m_problem.szText, sizeof m_problem.szText, TextOf(TXT_NO_SUCH_KEY_THE),
                    ANSWER_SECTION, szKnown);
            return false;
        }
        // FindAnswerKey ignores letter case, so "Modem" followed by "MODEM" counts as the same key
        // given twice.
        if (m_a.abGiven[nKey])
            return Problem(nKey, "given twice; each key may be given once");
        m_a.abGiven[nKey] = true;
        nGiven++;
    }
    // A section with nothing but notes ends here as well, since notes are not counted.
    if (nGiven == 0)
        return Problem(-1, TextOf(TXT_THE_FILE_HAS_NO), ANSWER_SECTION);
    // Values reads these three without looking at abGiven, which holds only because their absence
    // is refused here.
    for (int nKey : {AnsInstallType, AnsSenderName, AnsFaxId})
        if (!m_a.abGiven[nKey])
            return Problem(nKey, "missing; every answer file names it");
    // Keys that were not given are passed over; their texts mean nothing.
    for (int nKey = 0; nKey < ANSWER_KEYS; nKey++)
        if (m_a.abGiven[nKey] && !Text(nKey)[0])
            return Problem(nKey, "has no value");
    return true;
}

bool Checker::Platform()
{
    // These two names get a message of their own instead of the list of accepted words.
    if (StrEqualNoCase(Text(AnsPlatform), "Win310") || StrEqualNoCase(Text(AnsPlatform), "Win311"))
        return Problem(AnsPlatform, TextOf(TXT_S_IS_A_32BIT), PRODUCT_NAME);
    return Pick(AnsPlatform, s_aPlatforms, &m_a.nPlatform);
}

bool Checker::Workstation()
{
    const char *psz = Text(AnsWorkstation);
    // Exactly one digit is accepted, so "01" and "10" fail. The comparison works only while
    // ANSWER_WORKSTATIONS is at most 9, as the character after '9' is no digit.
    if (psz[0] >= '1' && psz[0] < char('1' + ANSWER_WORKSTATIONS) && !psz[1]) {
        m_a.nWorkstation = psz[0] - '0';
        return true;
    }
    return Problem(AnsWorkstation, TextOf(TXT_S_IS_NOT_A_2), psz, ANSWER_WORKSTATIONS);
}

bool Checker::ServerDrive(unsigned long dwDriveMask)
{
    const char *psz = Text(AnsServerDrive);
    char cDrive = AsciiUpper(psz[0]);
    // The tests run left to right, so an empty text fails on its first character and nothing past
    // its end is read. "d:" passes and is stored as 'D'; "D:\" fails on its third character.
    if (cDrive < 'A' || cDrive > 'Z' || psz[1] != ':' || psz[2])
        return Problem(AnsServerDrive, TextOf(TXT_S_IS_NO_DRIVE), psz);
    // Bit 0 stands for A, so D is bit 3 and needs the value 8 in the mask.
    if (!(dwDriveMask & (1UL << (cDrive - 'A'))))
        return Problem(AnsServerDrive, TextOf(TXT_DRIVE_C_DOES_NOT), cDrive);
    m_a.cServerDrive = cDrive;
    return true;
}

// The sender page cuts a longer name without a word; here it is refused, so
// that no answer is changed on the way.
bool Checker::SenderName()
{
    size_t nLength = strlen(Text(AnsSenderName));
    if (nLength > SENDER_NAME_MAX)
        return Problem(AnsSenderName, TextOf(TXT_S_HAS_U_CHARACTERS), Text(AnsSenderName),
                       unsigned(nLength), unsigned(SENDER_NAME_MAX));
    StrCopyN(m_a.szSenderName, Text(AnsSenderName), sizeof m_a.szSenderName);
    return true;
}

// Digits only: the modem stores the fax ID, and other characters make some
// modems malfunction.
bool Checker::FaxId()
{
    const char *psz = Text(AnsFaxId);
    // Only a leading space gets this message; a space further on is reported as a wrong character
    // by the loop below.
    if (psz[0] == ' ')
        return Problem(AnsFaxId, "%s", TextOf(TXT_THE_PHONE_NUMBER_FOR));
    for (const char *p = psz; *p; p++)
        if (*p < '0' || *p > '9')
            return Problem(AnsFaxId, TextOf(TXT_S_C_IS_AN), psz, *p);
    // The length is tested after the characters, so every character counted here is a digit.
    if (strlen(psz) > FAX_ID_MAX)
        return Problem(AnsFaxId, TextOf(TXT_S_HAS_U_DIGITS), psz, unsigned(strlen(psz)),
                       unsigned(FAX_ID_MAX));
    StrCopyN(m_a.szFaxId, psz, sizeof m_a.szFaxId);
    return true;
}

bool Checker::Modem()
{
    const char *psz = Text(AnsModem);
    if (StrEqualNoCase(psz, "None")) {
        m_a.nModem = ModemNone;
        return true;
    }
    if (StrEqualNoCase(psz, "Search")) {
        m_a.nModem = ModemSearch;
        return true;
    }
    unsigned nPort = 0;
    // psz[3] is read only once "COM" has matched, when it is at worst the ending NUL. The first
    // digit must be 1 to 9, which refuses "COM", "COM0" and "COM01".
    bool bPort = StrStartsNoCase(psz, "COM") && psz[3] >= '1' && psz[3] <= '9';
    for (const char *p = psz + 3; bPort && *p; p++) {
        // The bound stops long numbers before they can overflow: "COM12345" reaches 1234, and the
        // 5 then fails the test. After a failure nPort is meaningless, but bPort is false and ends
        // the loop.
        bPort = *p >= '0' && *p <= '9' && nPort < 1000;
        nPort = nPort * 10 + unsigned(*p - '0');
    }
    // "COM256" has a message of its own, being a well-formed name just past what one byte holds;
    // "COM257" falls to the general one below.
    if (bPort && nPort == LARGEST_PORT + 1)
        return Problem(AnsModem, TextOf(TXT_COM_U_CAN_NOT_2), nPort, PRODUCT_NAME, LARGEST_PORT);
    if (!bPort || nPort > LARGEST_PORT)
        return Problem(AnsModem, TextOf(TXT_S_IS_NOT_A_3), psz, LARGEST_PORT);
    m_a.nModem = ModemOnPort;
    m_a.nComPort = nPort;
    return true;
}

bool Checker::ModemName()
{
    // The catalogue name must match in letter case too, unlike the keys and the words of the
    // tables.
    m_a.nModemIndex = FindModemCatalogueName(Text(AnsModemName));
    if (m_a.nModemIndex < 0)
        return Problem(AnsModemName, TextOf(TXT_S_IS_NO_ENTRY), Text(AnsModemName));
    return true;
}

// Converts the texts in a fixed order, which decides the problem reported when several values are
// bad. The field of an optional key that was not given keeps the value a new Answers has.
bool Checker::Values(unsigned long dwDriveMask)
{
    int nValue = 0;
    if (!Pick(AnsInstallType, s_aInstallTypes, &m_a.bSingleComputer))
        return false;
    if (m_a.abGiven[AnsPlatform] && !Platform())
        return false;
    if (m_a.abGiven[AnsWorkstation] && !Workstation())
        return false;
    if (m_a.abGiven[AnsDateFormat]) {
        if (!Pick(AnsDateFormat, s_aDateFormats, &nValue))
            return false;
        // The cast loses nothing, since the tables read through nValue hold no number above 3.
        m_a.byDateFormat = uint8_t(nValue);
    }
    if (m_a.abGiven[AnsTimeFormat]) {
        if (!Pick(AnsTimeFormat, s_aTimeFormats, &nValue))
            return false;
        m_a.byTimeFormat = uint8_t(nValue);
    }
    if (m_a.abGiven[AnsServerDrive] && !ServerDrive(dwDriveMask))
        return false;
    // No test of abGiven is needed, as Keys has refused a file without them.
    if (!SenderName() || !FaxId())
        return false;
    if (m_a.abGiven[AnsModem] && !Modem())
        return false;
    if (m_a.abGiven[AnsModemName] && !ModemName())
        return false;
    if (m_a.abGiven[AnsFlowControl]) {
        if (!Pick(AnsFlowControl, s_aFlowControls, &nValue))
            return false;
        m_a.wFlowControl = uint16_t(nValue);
    }
    if (m_a.abGiven[AnsClassOverride]) {
        if (!Pick(AnsClassOverride, s_aClasses, &nValue))
            return false;
        m_a.wClassOverRide = uint16_t(nValue);
    }
    if (m_a.abGiven[AnsWaitForDialTone]) {
        if (!Pick(AnsWaitForDialTone, s_aYesNo, &nValue))
            return false;
        m_a.byWaitForDialTone = uint8_t(nValue);
    }
    if (m_a.abGiven[AnsSendMethod] && !Pick(AnsSendMethod, s_aSendMethods, &m_a.bSendFaxByInternet))
        return false;
    if (m_a.abGiven[AnsRestart] && !Pick(AnsRestart, s_aRestarts, &m_a.nRestart))
        return false;
    return true;
}

// Answers that each pass but that no path through the wizard gives together.
bool Checker::Combinations()
{
    // Without a Workstation key, this compares the value a new Answers starts with.
    if (m_a.bSingleComputer && m_a.nWorkstation != 1)
        return Problem(AnsWorkstation, "%s", TextOf(TXT_A_SINGLE_COMPUTER_INSTALLATION));
    if (m_a.bSingleComputer && m_a.bSendFaxByInternet)
        return Problem(AnsSendMethod, "%s", TextOf(TXT_A_SINGLE_COMPUTER_INSTALLATION_2));
    // Modem settings are refused for other workstations even when each is valid by itself. The
    // early return also spares them the modem requirements below.
    if (m_a.nWorkstation != 1) {
        for (int nKey :
             {AnsModem, AnsModemName, AnsFlowControl, AnsClassOverride, AnsWaitForDialTone})
            if (m_a.abGiven[nKey])
                return Problem(nKey, TextOf(TXT_ONLY_WORKSTATION_1_HAS), m_a.nWorkstation);
        return true;
    }
    // From here on nModem comes from the file, not from a default, so the two tests below can rely
    // on it.
    if (!m_a.abGiven[AnsModem])
        return Problem(AnsModem, "%s", TextOf(TXT_MISSING_WORKSTATION_1_TAKES));
    // A port needs a modem name with it, while "None" and "Search" must come without one: "COM2"
    // alone fails here, and "Search" with a name fails in the next test.
    if (m_a.nModem == ModemOnPort && !m_a.abGiven[AnsModemName])
        return Problem(AnsModemName, TextOf(TXT_MISSING_MODEM_COM_U), m_a.nComPort);
    if (m_a.nModem != ModemOnPort && m_a.abGiven[AnsModemName])
        return Problem(AnsModemName, TextOf(TXT_GOES_WITH_MODEM_COM1), LARGEST_PORT,
                       Text(AnsModem));
    return true;
}

} // namespace

const char *AnswerKeyName(int nKey)
{
    return nKey >= 0 && nKey < ANSWER_KEYS ? s_apszKeys[nKey] : "";
}

// Blanks are not trimmed, so a name with blanks around it gives -1.
int FindAnswerKey(const char *pszName)
{
    for (int i = 0; i < ANSWER_KEYS; i++)
        if (StrEqualNoCase(pszName, s_apszKeys[i]))
            return i;
    return -1;
}

// The semicolon must be the very first character; with a blank before it the entry is taken for a
// key.
bool IsAnswerNote(const char *pszKey)
{
    return pszKey && pszKey[0] == ';';
}

// A null key list is read as an empty one. After a failure *pAnswers may be partly filled, so it
// is of use only when the result is true; the problem is then empty.
bool CheckAnswers(const char *pszKeys, int nKeys, const AnswerTexts &texts,
                  unsigned long dwDriveMask, Answers *pAnswers, AnswerProblem *pProblem)
{
    *pAnswers = Answers();
    pProblem->Clear();
    Checker checker(texts, pAnswers, pProblem);
    return checker.Keys(pszKeys ? pszKeys : "", nKeys) && checker.Values(dwDriveMask) &&
           checker.Combinations();
}

int FormatAnswerProblem(char *pszBuf, size_t nCapacity, const char *pszFile,
                        const AnswerProblem &problem)
{
    if (problem.szKey[0])
        return FormatN(pszBuf, nCapacity, TextOf(TXT_THE_ANSWER_FILE_S), pszFile, problem.szKey,
                       ANSWER_SECTION, problem.szText);
    return FormatN(pszBuf, nCapacity, TextOf(TXT_THE_ANSWER_FILE_S_2), pszFile, problem.szText);
}

// The reverse of the lookup in Platform. A number outside the table gives an empty string, not
// null, and the caller must not free the result.
const char *PlatformAnswerName(int nPlatform)
{
    for (const Word &w : s_aPlatforms)
        if (w.nValue == nPlatform)
            return w.pszText;
    return "";
}

const char *RestartPolicyName(int nRestart)
{
    for (const Word &w : s_aRestarts)
        if (w.nValue == nRestart)
            return w.pszText;
    return "";
}

int FindModemCatalogueName(const char *pszName)
{
    // Names are compared exactly, the first match wins, and a null name matches nothing and gives
    // -1.
    for (int i = 0; i < MODEM_CATALOGUE_SIZE; i++)
        if (pszName && !strcmp(ModemCatalogueName(i), pszName))
            return i;
    return -1;
}
