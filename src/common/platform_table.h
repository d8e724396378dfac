// Classification of a Windows version into the platform identifiers that the
// installer and the fax application's configuration use. No Win32 here.
#pragma once

#include <cstddef>
#include <cstdint>

enum WinType : uint8_t {
    Win310 = 1,
    Win311 = 2,
    Win95 = 3,
    WinNT3 = 4,
    WinNT4 = 5,
    Win2000 = 6,
    WinXP = 7,
    Win2003 = 8,
    WinVista = 9,
    WinLater = 10,
};

// Returns the identifier and writes the name text ("Windows XP", ...).
uint8_t ClassifyWindows(unsigned long dwPlatformId, unsigned long dwMajor, unsigned long dwMinor,
                        char *pszName, size_t nCapacity);

// szPlatformText: "Windows XP, 32bit, CPU: x86".
void FormatPlatformText(char *pszBuf, size_t nCapacity, const char *pszName, int nWinBits,
                        const char *pszCpuName);
// The Windows-type caption, with or without the "&" mnemonic.
void FormatWinTypeCaption(char *pszBuf, size_t nCapacity, bool bMnemonic,
                          unsigned long dwPlatformId, unsigned long dwMajor, unsigned long dwMinor);

// The drive letter of the Windows folder, upper case ("e:\winnt" gives 'E');
// 0 when the folder begins with no letter. The installation's default paths
// take it.
char WindowsDriveOf(const char *pszWindowsFolder);
