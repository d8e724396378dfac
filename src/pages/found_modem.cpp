// The found-modem list entry.
#include "found_modem.h"

#include <cstdlib>
#include <cstring>

#include "../common/strutil.h"
#include "../common/texts.h"

// Builds and takes apart the one text that carries a found modem's port, identification and
// catalogue index; the index has to be read before the cut removes it.
void FormatFoundModem(char *pszBuf, size_t nCapacity, unsigned nPort, const char *pszIdent,
                      unsigned nInitIndex)
{
    FormatN(pszBuf, nCapacity, TextOf(TXT_COM_U_S_INIT), nPort, pszIdent ? pszIdent : "",
            nInitIndex);
}

int FoundModemInitIndex(const char *pszEntry)
{
    const char *p = pszEntry ? strrchr(pszEntry, '[') : nullptr;
    return p ? int(strtol(p + 1, nullptr, 10)) : 4;
}

void CutFoundModemInit(char *pszEntry)
{
    int n = StrFindNoCase(pszEntry, " - Init[");
    if (n >= 0)
        pszEntry[n] = '\0';
}

unsigned FoundModemPort(const char *pszEntry)
{
    // Tests the characters one by one, so a shorter entry is not read past its end; "COM12, X"
    // gives 12.
    if (!pszEntry || !pszEntry[0] || !pszEntry[1] || !pszEntry[2])
        return 0;
    return unsigned(strtoul(pszEntry + 3, nullptr, 10));
}
