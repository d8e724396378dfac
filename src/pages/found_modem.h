// The found-modem list entry "COM%u, %s - Init[%u]" that the modem search
// writes and the modem page reads back. No Win32 here.
#pragma once

#include <cstddef>

void FormatFoundModem(char *pszBuf, size_t nCapacity, unsigned nPort, const char *pszIdent,
                      unsigned nInitIndex);
// The number after the last "["; 4 (the generic entry) when there is none.
int FoundModemInitIndex(const char *pszEntry);
// Cuts the entry at " - Init[" (any case), leaving port and identification.
void CutFoundModemInit(char *pszEntry);
// The number after "COM"; 0 when the text is too short.
unsigned FoundModemPort(const char *pszEntry);
