// Session log texts: time stamps and banner lines. No Win32 here.
#pragma once

#include <cstddef>

constexpr size_t LOG_MESSAGE_SIZE = 4096;
constexpr size_t LOG_STAMP_SIZE = 32;
constexpr long LOG_SIZE_LIMIT = 50000;
constexpr long LOG_CUT_OFFSET = 10000;
constexpr int LOG_CUT_PIECE = 128; // fgets buffer: pieces of 127 characters

// "YYYY-MM-DD hh:mm:ssam" on the 12-hour clock; month 1 to 12.
char *FormatTimeStampParts(char *pszBuf, size_t nCapacity, int nYear, int nMonth, int nDay,
                           int nHour, int nMinute, int nSecond);

// Banner line nLine (1 to 8) without its line end; false past the last line.
bool FormatLogBannerLine(int nLine, char *pszBuf, size_t nCapacity, const char *pszPlatformText,
                         const char *pszLogPath);

// Copies a text whose lines end with a line feed alone (message box texts)
// with CR LF line ends, as the log has them; cut at nCapacity - 1 characters.
char *CopyWithCrLf(char *pszDest, size_t nCapacity, const char *pszSrc);
