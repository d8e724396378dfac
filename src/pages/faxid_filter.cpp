// The fax ID field keeps digits only: modems store it, and other characters
// make some of them malfunction.
#include "faxid_filter.h"

int FilterFaxIdDigits(const char *pszText, char *pszDigits, size_t nDigitsCap, char *pszRejected,
                      size_t nRejectedCap)
{
    size_t nKept = 0, nRejected = 0;
    int nCount = 0;
    for (const char *p = pszText; p && *p; p++) {
        if (*p >= '0' && *p <= '9') {
            if (nKept + 1 < nDigitsCap)
                pszDigits[nKept++] = *p;
        } else {
            nCount++;
            if (nRejected + 1 < nRejectedCap)
                pszRejected[nRejected++] = *p;
        }
    }
    if (nDigitsCap)
        pszDigits[nKept] = '\0';
    if (nRejectedCap)
        pszRejected[nRejected] = '\0';
    return nCount;
}
