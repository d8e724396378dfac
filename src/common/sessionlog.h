// The session log main_log.txt in the sessions folder, kept for support.
#pragma once

#include <windows.h>

#include "strutil.h"
#include "texts.h"

// Appends one entry: optional time-stamp line, the message, optional empty line.
void WriteSessionLog(int bStamp, int bBlank, const char *pszFormat, ...) VLM_PRINTF(3, 4);
// The same, time-stamped and followed by an empty line, with a text of
// texts.txt as the format: the form most entries take.
void LogText(TextId nFormat, ...);
// "YYYY-MM-DD hh:mm:ssam" for the current local time.
char *FormatTimeStamp(char *pszBuf, size_t nCapacity);
// Prefix followed by the system's text for the error number, line end removed.
char *FormatErrorText(const char *pszPrefix, char *pszBuf, size_t nCapacity, DWORD dwError);
