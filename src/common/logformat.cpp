// Session log texts.
#include "logformat.h"

#include "product.h"
#include "strutil.h"
#include "vendor.h"
#include "texts.h"

char *FormatTimeStampParts(char *pszBuf, size_t nCapacity, int nYear, int nMonth, int nDay,
                           int nHour, int nMinute, int nSecond)
{
    char cHalf = nHour >= 12 ? 'p' : 'a';
    unsigned nHour12 = unsigned(nHour % 12 == 0 ? 12 : nHour % 12);
    FormatN(pszBuf, nCapacity, TextOf(TXT_N04D_02U_02D_02U), nYear, unsigned(nMonth), nDay, nHour12,
            unsigned(nMinute), unsigned(nSecond), cHalf);
    return pszBuf;
}

bool FormatLogBannerLine(int nLine, char *pszBuf, size_t nCapacity, const char *pszPlatformText,
                         const char *pszLogPath)
{
    static const char *const s_aNotice[] = {VLM_BANNER_LINE2, VLM_BANNER_LINE3, VLM_BANNER_LINE4,
                                            VLM_BANNER_LINE5, VLM_BANNER_LINE6};
    if (nLine == 1)
        FormatN(pszBuf, nCapacity, "%s version %s", PRODUCT_NAME, PRODUCT_VERSION);
    else if (nLine >= 2 && nLine <= 6)
        StrCopyN(pszBuf, s_aNotice[nLine - 2], nCapacity);
    else if (nLine == 7)
        StrCopyN(pszBuf, pszPlatformText, nCapacity);
    else if (nLine == 8)
        FormatN(pszBuf, nCapacity, TextOf(TXT_SESSION_LOG_FILE_S), pszLogPath);
    else
        return false;
    return true;
}

char *CopyWithCrLf(char *pszDest, size_t nCapacity, const char *pszSrc)
{
    if (!pszDest || nCapacity == 0)
        return pszDest;
    size_t n = 0;
    char cPrevious = '\0';
    for (const char *p = pszSrc ? pszSrc : ""; *p; cPrevious = *p++) {
        bool bAddCr = *p == '\n' && cPrevious != '\r';
        if (n + (bAddCr ? 2 : 1) >= nCapacity)
            break;
        if (bAddCr)
            pszDest[n++] = '\r';
        pszDest[n++] = *p;
    }
    pszDest[n] = '\0';
    return pszDest;
}
