// The print-to-fax printer name and driver file stem for a platform.
#include "printer_choice.h"

#include "../common/platform_table.h"
#include "../common/strutil.h"

// Picks the printer name and driver stem by early returns, where the first matching test wins, and
// separately joins device, driver and port into one text.
const char PRINTER_95[64] = "Quandermill Print to Fax";
const char PRINTER_NT[64] = "Quandermill NT Print to Fax";
const char PRINTER_VISTA[64] = "Quandermill Vista Fax";
const char PRINTER_AMD64[64] = "Quandermill amd64 Fax";
const char PRINTER_IA64[64] = "Quandermill ia64 Fax";

PrinterChoice ChoosePrintToFaxPrinter(unsigned nWinType, int nWinBits, unsigned wCpuArch)
{
    if (nWinType < WinNT3)
        return {PRINTER_95, "kx_pn_95"};
    // Must precede the Vista test: WinVista with 64 bits and wCpuArch 2 gives ia64fax, not
    // qmwlhfax.
    if (nWinBits != 32)
        return wCpuArch == 2 ? PrinterChoice{PRINTER_IA64, "ia64fax"}
                             : PrinterChoice{PRINTER_AMD64, "amd64fax"};
    if (nWinType >= WinVista)
        return {PRINTER_VISTA, "qmwlhfax"};
    return {PRINTER_NT, "kx_pn_nt"};
}

char *JoinPrinterDescription(char *pszBuf, size_t nCapacity, const char *pszDevice,
                             const char *pszDriver, const char *pszPort)
{
    // The copy replaces any old text; the appends after it take the whole buffer's capacity, not
    // the room left.
    StrCopyN(pszBuf, pszDevice, nCapacity);
    StrCatN(pszBuf, ",", nCapacity);
    StrCatN(pszBuf, pszDriver, nCapacity);
    StrCatN(pszBuf, ",", nCapacity);
    return StrCatN(pszBuf, pszPort, nCapacity);
}
