// Fuzz target for what other machines answer: a modem's replies to the
// probe's commands and the support web server's reply. Nothing may crash;
// line breaks come out as single CR LF pairs; the success tests agree with
// plain searches of the same text.
#include "common/strutil.h"
#include "modem/modem_text.h"
#include "support/formpost.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

bool Contains(const std::string &text, const char *pszWord)
{
    std::string lower = text, word = pszWord;
    for (char &c : lower)
        c = AsciiLower(c);
    for (char &c : word)
        c = AsciiLower(c);
    return lower.find(word) != std::string::npos;
}

void CheckModemAnswer(const std::string &raw, unsigned uAccepted)
{
    // As the serial layer hands it over: NUL bytes dropped, at most 2047.
    char szAnswer[MODEM_ANSWER_SIZE];
    size_t nLength = raw.size() < sizeof szAnswer - 1 ? raw.size() : sizeof szAnswer - 1;
    memcpy(szAnswer, raw.data(), nLength);
    nLength = DropNulBytes(szAnswer, nLength);
    if (strlen(szAnswer) != nLength)
        abort();
    std::string dropped(szAnswer);
    if (HasFinalResult(szAnswer) != (Contains(dropped, "OK\r") || Contains(dropped, "ERROR\r")) ||
        IsAccepted(szAnswer) != Contains(dropped, "OK"))
        abort();
    NormalizeLineBreaks(szAnswer);
    for (const char *p = szAnswer; *p; p++)
        if ((*p == '\r' && p[1] != '\n') || (*p == '\n' && (p == szAnswer || p[-1] != '\r')) ||
            (*p == '\n' && p[1] == '\r'))
            abort();
    char szIdent[MODEM_IDENT_SIZE];
    ExtractModemIdent(szAnswer, szIdent, sizeof szIdent);
    if (strlen(szIdent) >= sizeof szIdent)
        abort();
    ClassifyModem(szIdent, uAccepted);
    ReplaceAngleBrackets(szAnswer);
    if (strchr(szAnswer, '<') || strchr(szAnswer, '>'))
        abort();
}

void CheckServerReply(const std::string &raw)
{
    // As the sender looks at it: at most 4096 bytes, ended, trailing blanks
    // and line breaks gone.
    char szReply[4097];
    size_t nLength = raw.size() < 4096 ? raw.size() : 4096;
    memcpy(szReply, raw.data(), nLength);
    szReply[nLength] = '\0';
    TrimEnd(szReply);
    if (ReplyThanks(szReply) != Contains(szReply, "Thank"))
        abort();
}

} // namespace

// Input: one byte of accepted commands, then the modem's answer; the same
// bytes are also taken as the server's reply.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    if (nSize < 1)
        return 0;
    std::string raw(reinterpret_cast<const char *>(pData) + 1, nSize - 1);
    CheckModemAnswer(raw, pData[0]);
    CheckServerReply(raw);
    return 0;
}
