// Bounded text helpers used throughout the installer. No Win32 here.
#pragma once

#include <cstdarg>
#include <cstddef>

// On Windows the formatter is the system C library's, whose formats are
// checked as such (no %zu, no %ll).
#if defined(__MINGW32__)
#define VLM_PRINTF(f, a) __attribute__((format(ms_printf, f, a)))
#elif defined(__GNUC__)
#define VLM_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define VLM_PRINTF(f, a)
#endif

// Copies at most nCapacity - 1 characters and always terminates.
char *StrCopyN(char *pszDest, const char *pszSrc, size_t nCapacity);
// Appends until the whole text holds nCapacity - 1 characters.
char *StrCatN(char *pszDest, const char *pszSrc, size_t nCapacity);

void TrimEnd(char *psz);          // CR, LF, blank
void TrimEndBackslash(char *psz); // CR, LF, blank, backslash
void TrimEndSlashes(char *psz);   // CR, LF, blank, slash, backslash

// Position of the first occurrence of pszPattern in pszText, ASCII letters
// compared without case; -1 when not found or either text is null.
int StrFindNoCase(const char *pszText, const char *pszPattern);
bool StrEqualNoCase(const char *pszA, const char *pszB);
bool StrStartsNoCase(const char *pszText, const char *pszPrefix);
char AsciiUpper(char c);
char AsciiLower(char c);

// vsnprintf (on Windows the system C library's _vsnprintf) into a fixed
// buffer. Returns the length written, or -1 when the
// text did not fit (the buffer then holds the cut text, terminated).
int FormatN(char *pszBuf, size_t nCapacity, const char *pszFormat, ...) VLM_PRINTF(3, 4);
int FormatV(char *pszBuf, size_t nCapacity, const char *pszFormat, va_list args);
