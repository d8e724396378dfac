// The fax ID field keeps digits only. No Win32 here.
#pragma once

#include <cstddef>

// Copies the digits of pszText into pszDigits and the other characters, in
// order, into pszRejected. Returns the number of rejected characters.
int FilterFaxIdDigits(const char *pszText, char *pszDigits, size_t nDigitsCap, char *pszRejected,
                      size_t nRejectedCap);
