// The print-to-fax printer name and driver file stem for a platform. No Win32 here.
#pragma once

#include <cstddef>
#include <cstdint>

// The five printer names, each within a 64-byte text.
extern const char PRINTER_95[64];
extern const char PRINTER_NT[64];
extern const char PRINTER_VISTA[64];
extern const char PRINTER_AMD64[64];
extern const char PRINTER_IA64[64];

struct PrinterChoice {
    const char *pszName;
    const char *pszDriverStem;
};

// nWinType: the platform identifier (Win310 .. WinLater); wCpuArch 2 is Itanium.
PrinterChoice ChoosePrintToFaxPrinter(unsigned nWinType, int nWinBits, unsigned wCpuArch);

// "device,driver,port" within nCapacity - 1 characters (the rest is cut).
char *JoinPrinterDescription(char *pszBuf, size_t nCapacity, const char *pszDevice,
                             const char *pszDriver, const char *pszPort);
