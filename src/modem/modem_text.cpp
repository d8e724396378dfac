// The modem search's text rules.
#include "modem_text.h"

#include <cstring>

#include "../common/strutil.h"
#include "../common/texts.h"

void NormalizeLineBreaks(char *pszText)
{
    if (!pszText)
        return;
    const char *p = pszText;
    for (int i = 0; i < 10 && (*p == '\r' || *p == '\n'); i++)
        p++;
    char szWork[MODEM_ANSWER_SIZE] = "";
    size_t n = 0;
    while (*p && n < MODEM_ANSWER_SIZE - 3) {
        if (*p == '\r' || *p == '\n') {
            while (*p == '\r' || *p == '\n')
                p++;
            szWork[n++] = '\r';
            szWork[n++] = '\n';
        } else {
            szWork[n++] = *p++;
        }
    }
    szWork[n] = '\0';
    memcpy(pszText, szWork, n + 1);
}

size_t DropNulBytes(char *pBuf, size_t nLength)
{
    size_t nKept = 0;
    for (size_t i = 0; i < nLength; i++)
        if (pBuf[i] != '\0')
            pBuf[nKept++] = pBuf[i];
    pBuf[nKept] = '\0';
    return nKept;
}

bool HasFinalResult(const char *pszText)
{
    return StrFindNoCase(pszText, "OK\r") >= 0 || StrFindNoCase(pszText, "ERROR\r") >= 0;
}

bool IsAccepted(const char *pszAnswer)
{
    return StrFindNoCase(pszAnswer, "OK") >= 0;
}

const char *OpenErrorFormat(unsigned long dwError)
{
    switch (dwError) {
    case 2:  // file not found
    case 3:  // path not found
    case 15: // drive not found
    case 20: // unit not found
        return TextOf(TXT_S_RETURN_LU_NO);
    case 4:
        return TextOf(TXT_S_RETURN_LU_TOO);
    case 5:
        return TextOf(TXT_S_RETURN_LU_IN);
    case 32:
        return TextOf(TXT_S_RETURN_LU_IN_2);
    case 7:
        return TextOf(TXT_S_RETURN_LU_THE);
    case 12:
        return TextOf(TXT_S_RETURN_LU_ACCESS);
    case 8:
        return TextOf(TXT_S_RETURN_LU_MEMORY);
    case 21:
        return TextOf(TXT_S_RETURN_LU_S);
    default:
        return TextOf(TXT_S_RETURN_LU_UNSPECIFIED);
    }
}

void FormatOpenError(char *pszBuf, size_t nCapacity, const char *pszLabel, unsigned long dwError)
{
    const char *pszFormat = OpenErrorFormat(dwError);
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    if (dwError == 21)
        FormatN(pszBuf, nCapacity, pszFormat, pszLabel, dwError, pszLabel);
    else
        FormatN(pszBuf, nCapacity, pszFormat, pszLabel, dwError);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
}

const ProbeStep *ProbeSteps()
{
    static const ProbeStep s_aSteps[] = {
        // Identification.
        {"AT&FV1E0", 2000, 0, false, false},
        {"AT&V", 2000, 0, false, false},
        {"ATI0", 2000, 0, false, false},
        {"ATI1", 2000, 0, false, false},
        {"ATI2", 2000, 0, false, false},
        {nullptr, 500, 0, false, false}, // some modems need a moment before ATI3
        {"ATI3", 2000, 0, false, true},
        {"ATI4", 2000, 0, false, false},
        {"ATI5", 2000, 0, false, false},
        {"ATI6", 2000, 0, false, false},
        {"ATI7", 2000, 0, false, false},
        // Capabilities.
        {"AT&FV1E0", 1000, 0, false, false},
        {"AT+FCLASS=?", 1000, 0, false, false},
        {"AT&FV1E0", 1000, 0, false, false},
        {"AT&K3", 1000, ACC_K3, false, false},
        {"AT&K4", 1000, ACC_K4, false, false},
        {"AT&E4", 1000, ACC_E4, false, false},
        {"AT&E5", 1000, ACC_E5, false, false},
        {"AT\\Q1", 1000, 0, false, false},
        {"AT\\Q2", 1000, 0, false, false},
        {"AT\\Q3", 1000, ACC_Q3, false, false},
        {"AT\\Q4", 1000, 0, false, false},
        {"AT&FV1E0", 1000, 0, false, false},
        {"AT&H0", 1000, 0, false, false},
        {"AT&H1", 1000, ACC_H1, false, false},
        {"AT&H2", 1000, 0, false, false},
        {"AT&H3", 1000, 0, false, false},
        {"AT&I0", 1000, ACC_I0, false, false},
        {"AT&I1", 1000, 0, false, false},
        {"AT&I2", 1000, 0, false, false},
        {"AT&I3", 1000, 0, false, false},
        {"AT&I4", 1000, 0, false, false},
        {"AT&I5", 1000, 0, false, false},
        // The CX chip hangs up on the &R commands.
        {"AT&R0", 1000, 0, true, false},
        {"AT&R1", 1000, 0, true, false},
        {"AT&R2", 1000, ACC_R2, true, false},
        {"AT&FV1E0", 1000, 0, false, false},
        {"AT+FCLASS=0", 1000, 0, false, false},
        {"AT&FV1E0", 1000, 0, false, false},
        {"AT+FCLASS=1", 1000, 0, false, false},
        {"AT&FV1E0", 1000, 0, false, false},
        {"AT+FCLASS=2", 1000, 0, false, false},
        {"AT&FV1E0", 1000, 0, false, false},
        {"AT+FCLASS=2.0", 1000, 0, false, false},
        {"AT&FV1E0", 1000, 0, false, false},
        {"AT+FCLASS=3", 1000, 0, false, false},
        {nullptr, 0, 0, false, false},
    };
    return s_aSteps;
}

void ExtractModemIdent(const char *pszAti3Answer, char *pszIdent, size_t nCapacity)
{
    if (!pszIdent || nCapacity == 0)
        return;
    char szWork[MODEM_ANSWER_SIZE];
    StrCopyN(szWork, pszAti3Answer, nCapacity < sizeof szWork ? nCapacity : sizeof szWork);
    NormalizeLineBreaks(szWork);
    if (char *pszBreak = strchr(szWork, '\r')) // every break is CR LF now
        *pszBreak = '\0';
    if (strstr(szWork, "CX93001"))
        StrCopyN(pszIdent, MODEM_NAME_CX, nCapacity);
    else if (StrFindNoCase(szWork, "Smart Link") >= 0)
        StrCopyN(pszIdent, MODEM_NAME_SL, nCapacity);
    else
        StrCopyN(pszIdent, szWork, nCapacity);
}

void ReplaceAngleBrackets(char *pszText)
{
    for (char *p = pszText; p && *p; p++)
        if (*p == '<')
            *p = '[';
        else if (*p == '>')
            *p = ']';
}

uint16_t ClassifyModem(const char *pszIdent, unsigned uAccepted)
{
    auto all = [uAccepted](unsigned uBits) { return (uAccepted & uBits) == uBits; };
    if (StrFindNoCase(pszIdent, "zyxel") >= 0)
        return 2;
    if (pszIdent && strcmp(pszIdent, MODEM_NAME_SL) == 0)
        return 0;
    if (pszIdent && strcmp(pszIdent, MODEM_NAME_CX) == 0)
        return 1;
    if (all(ACC_H1 | ACC_I0 | ACC_R2))
        return 3;
    if (all(ACC_Q3))
        return 7;
    if (all(ACC_E4 | ACC_E5))
        return 178;
    if (all(ACC_K3 | ACC_K4))
        return 5;
    return 4;
}
