// The support form post texts.
#include "formpost.h"

#include "../common/product.h"
#include "../common/strutil.h"
#include "../common/texts.h"

#include <cstring>

namespace
{
// The body's bound counts the information block by its format's length.
constexpr size_t INFO_FORMAT_LENGTH = 83;

bool Plain(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '@' ||
           c == '.' || c == '-';
}
} // namespace

void UrlEncodeForm(const char *pszSrc, char *pszDest, size_t nCapacity)
{
    if (!pszDest || nCapacity == 0)
        return;
    static const char s_aHex[] = "0123456789ABCDEF";
    size_t n = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(pszSrc); p && *p; p++) {
        char aOut[3];
        size_t nOut = 1;
        if (*p == ' ') {
            aOut[0] = '+';
        } else if (Plain(*p)) {
            aOut[0] = char(*p);
        } else {
            aOut[0] = '%';
            aOut[1] = s_aHex[*p >> 4];
            aOut[2] = s_aHex[*p & 15];
            nOut = 3;
        }
        if (n + nOut >= nCapacity)
            break;
        memcpy(pszDest + n, aOut, nOut);
        n += nOut;
    }
    pszDest[n] = '\0';
}

void FormatInfoBlock(char *pszBuf, size_t nCapacity, const FormFields &f)
{
    FormatN(pszBuf, nCapacity, TextOf(TXT_INFO_FORMAT), f.pszPlatformText, f.nDesktopWidth,
            f.nDesktopHeight, PRODUCT_NAME, PRODUCT_VERSION, f.pszUserEmail, f.pszUserName,
            f.pszSubject, f.pszMessage);
}

size_t FormBodyCapacity(size_t nLogLength)
{
    return 2500 + INFO_FORMAT_LENGTH + 2 * nLogLength + 128;
}

void BuildFormBody(char *pszBody, size_t nCapacity, const FormFields &f, const char *pszInfo)
{
    const struct {
        const char *pszName, *pszValue;
    } aFields[] = {{"ToName=", f.pszRecipient},   {"&szEmailBodyInfo=", pszInfo},
                   {"&FromName=", f.pszUserName}, {"&FromEmail=", f.pszUserEmail},
                   {"&Subject=", f.pszSubject},   {"&EmailBody=", f.pszLogText}};
    pszBody[0] = '\0';
    for (const auto &field : aFields) {
        StrCatN(pszBody, field.pszName, nCapacity - 1);
        size_t nUsed = strlen(pszBody);
        UrlEncodeForm(field.pszValue, pszBody + nUsed, nCapacity - nUsed);
    }
}

void FormatRequestHeader(char *pszBuf, size_t nCapacity, const char *pszHost, size_t nBodyLength)
{
    FormatN(pszBuf, nCapacity,
            "POST " SUPPORT_FORM_PATH " HTTP/1.1\r\nAccept: */*\r\nAccept-Language: en-us\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nUser-Agent: " MAKER_NAME "\r\n"
            "Host: %s\r\nContent-Length: %d\r\nConnection: Keep-Alive\r\n"
            "Cache-Control: no-cache\r\n\r\n",
            pszHost, int(nBodyLength));
}

bool ReplyThanks(const char *pszReply)
{
    return StrFindNoCase(pszReply, "Thank") >= 0;
}
