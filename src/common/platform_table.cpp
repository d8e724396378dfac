// Classification of a Windows version.
#include "platform_table.h"

#include "product.h"
#include "strutil.h"
#include "texts.h"

namespace
{

struct VersionRow {
    unsigned long dwPlatformId, dwMajor, dwMinor; // ANY matches every value
    const char *pszName;
    uint8_t byType;
};

constexpr unsigned long ANY = ~0ul;

const VersionRow s_aRows[] = {
    {0, ANY, 1, "3.1", Win310},
    {0, ANY, 11, "3.11", Win311},
    {1, 4, 0, "95", Win95},
    {1, 4, 10, "98", Win95},
    {1, 4, 90, "ME", Win95},
    {2, 4, 0, "NT 4.0", WinNT4},
    {2, 5, 0, "2000", Win2000},
    {2, 5, 1, "XP", WinXP},
    {2, 5, 2, "Server 2003 family", Win2003},
    {2, 6, 0, "Vista", WinVista},
    {2, 6, 1, "7 or 2008 R2", WinLater},
    {2, 6, 2, "8", WinLater},
};

bool Matches(unsigned long dwRow, unsigned long dwValue)
{
    return dwRow == ANY || dwRow == dwValue;
}

} // namespace

uint8_t ClassifyWindows(unsigned long dwPlatformId, unsigned long dwMajor, unsigned long dwMinor,
                        char *pszName, size_t nCapacity)
{
    for (const VersionRow &row : s_aRows)
        if (Matches(row.dwPlatformId, dwPlatformId) && Matches(row.dwMajor, dwMajor) &&
            Matches(row.dwMinor, dwMinor)) {
            FormatN(pszName, nCapacity, "Windows %s", row.pszName);
            return row.byType;
        }
    if (dwPlatformId == 2 && dwMajor == 3) {
        FormatN(pszName, nCapacity, "Windows NT 3.%lu", dwMinor);
        return WinNT3;
    }
    // The Unknown forms read "Windows Unknown(n) PF<id> <major>.<minor>".
    int nUnknown = dwPlatformId <= 2 ? int(dwPlatformId) + 1 : 4;
    static const uint8_t s_aFamily[] = {Win311, Win95, WinLater, WinLater};
    FormatN(pszName, nCapacity, TextOf(TXT_WINDOWS_UNKNOWN_D_PF), nUnknown, dwPlatformId, dwMajor,
            dwMinor);
    return s_aFamily[nUnknown - 1];
}

void FormatPlatformText(char *pszBuf, size_t nCapacity, const char *pszName, int nWinBits,
                        const char *pszCpuName)
{
    FormatN(pszBuf, nCapacity, "%s, %s, CPU: %s", pszName, nWinBits == 64 ? "64bit" : "32bit",
            pszCpuName);
}

void FormatWinTypeCaption(char *pszBuf, size_t nCapacity, bool bMnemonic,
                          unsigned long dwPlatformId, unsigned long dwMajor, unsigned long dwMinor)
{
    FormatN(pszBuf, nCapacity, TextOf(TXT_SWINDOWS_TYPE_LU_LU), bMnemonic ? "&" : "", dwPlatformId,
            dwMajor, dwMinor, PRODUCT_VERSION);
}

char WindowsDriveOf(const char *pszWindowsFolder)
{
    char c = pszWindowsFolder ? pszWindowsFolder[0] : '\0';
    if (c >= 'a' && c <= 'z')
        c = char(c - 'a' + 'A');
    return c >= 'A' && c <= 'Z' ? c : '\0';
}
