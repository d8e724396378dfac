// Printers of the spooler by name.
#include "printers.h"

#include <windows.h>
#include <winspool.h>

int DeletePrinterByName(const char *pszName)
{
    PRINTER_DEFAULTSA pd = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE hPrinter = nullptr;
    if (!OpenPrinterA(const_cast<char *>(pszName), &hPrinter, &pd))
        return 0;
    int nResult = DeletePrinter(hPrinter) ? 1 : 0;
    ClosePrinter(hPrinter);
    return nResult;
}
