// Run modes chosen by the command line.
#include "runmode.h"

#include "../common/strutil.h"
#include "../common/texts.h"

namespace
{

// The parsers skip a matched switch by sizeof minus 1, its length without the closing zero, so
// these must stay arrays: on a pointer sizeof would give the pointer's size. HAND_OVER ends in one
// blank, and ParseCommandLine accepts exactly that one before "/Answers=".
const char ANSWERS_SWITCH[] = "/Answers=";
const char SILENT_SWITCH[] = "/Silent";
const char HAND_OVER[] = "StartInstall ";
const char CALLER_SWITCH[] = "UnInstall2 /Silent /Caller=";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

const char *SkipBlanks(const char *psz)
{
    while (IsBlank(*psz))
        psz++;
    return psz;
}

// What follows "/Answers=": the file, quoted or up to the first blank, then
// nothing or "/Silent".
void ParseAnswersTail(const char *psz, CommandLine *pCmd)
{
    // Set before the checks, so a line with a bad file name still counts as an answer file run and
    // carries its szError.
    pCmd->bAnswers = true;
    const char *pszEnd;
    if (*psz == '"') {
        psz++;
        pszEnd = psz;
        while (*pszEnd && *pszEnd != '"')
            pszEnd++;
        if (!*pszEnd) {
            StrCopyN(pCmd->szError, TextOf(TXT_THE_ANSWER_FILE_S_3), sizeof pCmd->szError);
            return;
        }
    } else {
        pszEnd = psz;
        while (*pszEnd && !IsBlank(*pszEnd))
            pszEnd++;
    }
    size_t nLength = size_t(pszEnd - psz);
    // The switches after the file: "/Silent" counts wherever it stands, so
    // that a refusal of the others is not shown to nobody.
    const char *pszUnknown = nullptr;
    size_t nUnknown = 0;
    // Steps over the closing quote if there is one; an unquoted name has ended at a blank or at
    // the end of the line.
    for (const char *p = SkipBlanks(*pszEnd == '"' ? pszEnd + 1 : pszEnd); *p; p = SkipBlanks(p)) {
        const char *pszWord = p;
        while (*p && !IsBlank(*p))
            p++;
        size_t nWord = size_t(p - pszWord);
        // The word is not zero-terminated, so equality takes both tests: the length rules out
        // "/SilentX", the prefix test a different word of seven characters.
        if (nWord == sizeof SILENT_SWITCH - 1 && StrStartsNoCase(pszWord, SILENT_SWITCH))
            pCmd->bSilent = true;
        else if (!pszUnknown)
            pszUnknown = pszWord, nUnknown = nWord;
    }
    if (nLength == 0) {
        StrCopyN(pCmd->szError, TextOf(TXT_ANSWERS_NAMES_NO_ANSWER), sizeof pCmd->szError);
        return;
    }
    // The longest name that passes has 259 characters, which leaves one byte for the closing zero.
    if (nLength >= sizeof pCmd->szAnswerFile) {
        StrCopyN(pCmd->szError, TextOf(TXT_THE_ANSWER_FILE_S_4), sizeof pCmd->szError);
        return;
    }
    // The capacity nLength + 1 ends the copy at the name; psz itself runs on into the quote and
    // the switches.
    StrCopyN(pCmd->szAnswerFile, psz, nLength + 1);
    if (pszUnknown)
        FormatN(pCmd->szError, sizeof pCmd->szError, TextOf(TXT_S_AFTER_THE_ANSWER),
                int(nUnknown < 100 ? nUnknown : 100), pszUnknown);
}

} // namespace

RunMode ParseRunMode(const char *pszCmdLine)
{
    static const struct {
        const char *pszWord;
        RunMode mode;
    } s_aModes[] = {{"StartInstall", RunStartInstall},
                    {"UnInstall", RunUnInstall},
                    {"UnInstall2", RunUnInstall2},
                    {"ModemTester", RunModemTester}};
    for (const auto &m : s_aModes)
        if (StrEqualNoCase(pszCmdLine, m.pszWord))
            return m.mode;
    return RunFirstStage;
}

const char *ArgumentsOf(const char *pszCommandLine)
{
    const unsigned char *psz = reinterpret_cast<const unsigned char *>(pszCommandLine);
    bool bQuoted = false;
    // Read as unsigned, since a signed char above 127 would be negative and end the name like a
    // blank. A quote left open runs to the end of the line and gives empty arguments.
    for (; *psz > ' ' || (*psz && bQuoted); psz++)
        if (*psz == '"')
            bQuoted = !bQuoted;
    while (*psz && *psz <= ' ')
        psz++;
    return reinterpret_cast<const char *>(psz);
}

void ParseCommandLine(const char *pszCmdLine, CommandLine *pCmd)
{
    *pCmd = CommandLine();
    const char *psz = pszCmdLine ? pszCmdLine : "";
    if (StrStartsNoCase(psz, ANSWERS_SWITCH)) {
        pCmd->mode = RunFirstStage;
        ParseAnswersTail(psz + sizeof ANSWERS_SWITCH - 1, pCmd);
        return;
    }
    if (StrStartsNoCase(psz, HAND_OVER) &&
        StrStartsNoCase(psz + sizeof HAND_OVER - 1, ANSWERS_SWITCH)) {
        pCmd->mode = RunStartInstall;
        ParseAnswersTail(psz + sizeof HAND_OVER - 1 + sizeof ANSWERS_SWITCH - 1, pCmd);
        return;
    }
    if (StrEqualNoCase(psz, "UnInstall /Silent") || StrEqualNoCase(psz, "UnInstall2 /Silent")) {
        // "UnInstall" has nine letters, so index 9 holds either the "2" or the blank before
        // "/Silent".
        pCmd->mode = AsciiLower(psz[9]) == '2' ? RunUnInstall2 : RunUnInstall;
        pCmd->bSilent = true;
        return;
    }
    if (StrStartsNoCase(psz, CALLER_SWITCH)) {
        unsigned long dwCaller = 0;
        const char *p = psz + sizeof CALLER_SWITCH - 1;
        bool bNumber = *p != '\0';
        for (; *p && bNumber; p++) {
            unsigned nDigit = unsigned(*p - '0');
            // The digit test comes first because nDigit wraps for characters below '0'. The last
            // test keeps the next step within 32 bits: after 429496729 a 5 passes (4294967290 / 10
            // = 429496729), while a 6 is refused (4294967289 / 10 = 429496728).
            bNumber = *p >= '0' && *p <= '9' && dwCaller <= (0xFFFFFFFFUL - nDigit) / 10;
            dwCaller = dwCaller * 10 + nDigit;
        }
        if (bNumber) {
            pCmd->mode = RunUnInstall2;
            pCmd->bSilent = true;
            pCmd->dwCaller = dwCaller;
            return;
        }
    }
    pCmd->mode = ParseRunMode(psz);
}

int FormatAnswersHandOver(char *pszBuf, size_t nCapacity, const char *pszAnswerFile, bool bSilent)
{
    // The file is quoted so that ParseAnswersTail reads a path with blanks as one name.
    return FormatN(pszBuf, nCapacity, "%s%s\"%s\"%s", HAND_OVER, ANSWERS_SWITCH, pszAnswerFile,
                   bSilent ? " /Silent" : "");
}

int FormatQuietUninstallHandOver(char *pszBuf, size_t nCapacity, unsigned long dwCaller)
{
    return FormatN(pszBuf, nCapacity, "%s%lu", CALLER_SWITCH, dwCaller);
}

int ChainedExitCode(unsigned long dwExitCode)
{
    // EXIT_UNSET is left out, so a process that ends with -1 (0xFFFFFFFF) counts as failed, as
    // does STILL_ACTIVE.
    static const int s_anCodes[] = {EXIT_DONE,          EXIT_BAD_ANSWERS,   EXIT_CANCELLED,
                                    EXIT_FAILED,        EXIT_NOT_INSTALLED, EXIT_ANOTHER_RUN,
                                    EXIT_RESTART_NEEDED};
    for (int nCode : s_anCodes)
        if (dwExitCode == static_cast<unsigned long>(nCode))
            return nCode;
    return EXIT_FAILED;
}
