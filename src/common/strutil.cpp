// Bounded text helpers.
#include "strutil.h"

#include <cstdio>
#include <cstring>

char *StrCopyN(char *pszDest, const char *pszSrc, size_t nCapacity)
{
    if (!pszDest)
        return nullptr;
    if (nCapacity == 0)
        return pszDest;
    size_t n = 0;
    if (pszSrc)
        while (n + 1 < nCapacity && pszSrc[n]) {
            pszDest[n] = pszSrc[n];
            n++;
        }
    pszDest[n] = '\0';
    return pszDest;
}

char *StrCatN(char *pszDest, const char *pszSrc, size_t nCapacity)
{
    if (!pszDest)
        return nullptr;
    if (!pszSrc || !*pszSrc)
        return pszDest;
    // Not strnlen: the C library of the oldest Windows lacks it.
    const char *pEnd = static_cast<const char *>(memchr(pszDest, 0, nCapacity));
    size_t nLen = pEnd ? size_t(pEnd - pszDest) : nCapacity;
    if (nLen + 1 >= nCapacity)
        return pszDest;
    while (nLen + 1 < nCapacity && *pszSrc)
        pszDest[nLen++] = *pszSrc++;
    pszDest[nLen] = '\0';
    return pszDest;
}

static void TrimSet(char *psz, const char *pszSet)
{
    if (!psz)
        return;
    size_t n = strlen(psz);
    while (n > 0 && strchr(pszSet, psz[n - 1]))
        n--;
    psz[n] = '\0';
}

void TrimEnd(char *psz)
{
    TrimSet(psz, "\r\n ");
}
void TrimEndBackslash(char *psz)
{
    TrimSet(psz, "\r\n \\");
}
void TrimEndSlashes(char *psz)
{
    TrimSet(psz, "\r\n /\\");
}

char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

int StrFindNoCase(const char *pszText, const char *pszPattern)
{
    if (!pszText || !pszPattern)
        return -1;
    for (size_t i = 0;; i++) {
        size_t k = 0;
        while (pszPattern[k] && AsciiLower(pszText[i + k]) == AsciiLower(pszPattern[k]))
            k++;
        if (!pszPattern[k])
            return int(i);
        if (!pszText[i])
            return -1;
    }
}

bool StrEqualNoCase(const char *pszA, const char *pszB)
{
    if (!pszA || !pszB)
        return pszA == pszB;
    while (*pszA && AsciiLower(*pszA) == AsciiLower(*pszB))
        pszA++, pszB++;
    return *pszA == *pszB;
}

bool StrStartsNoCase(const char *pszText, const char *pszPrefix)
{
    if (!pszText || !pszPrefix)
        return false;
    while (*pszPrefix)
        if (AsciiLower(*pszText++) != AsciiLower(*pszPrefix++))
            return false;
    return true;
}

int FormatV(char *pszBuf, size_t nCapacity, const char *pszFormat, va_list args)
{
    if (!pszBuf || nCapacity == 0)
        return -1;
#ifdef _WIN32
    // msvcrt's own: the C library emulation of the compiler's runtime would
    // bring its wide-character layer and calls that the oldest Windows lack.
    int n = _vsnprintf(pszBuf, nCapacity, pszFormat, args);
#else
    int n = vsnprintf(pszBuf, nCapacity, pszFormat, args);
#endif
    if (n < 0 || size_t(n) >= nCapacity) {
        pszBuf[nCapacity - 1] = '\0';
        return -1;
    }
    return n;
}

int FormatN(char *pszBuf, size_t nCapacity, const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    int n = FormatV(pszBuf, nCapacity, pszFormat, args);
    va_end(args);
    return n;
}
