/* winspool.drv: the spooler functions the installer looks up. */
#include "marker.h"

/* Each stub returns 0, which for these spooler functions means failure, so a caller gets no
   printer and its buffers stay untouched. */
MARKER_STUB(int, OpenPrinterA, (void *pName, void *phPrinter, void *pDefault))
{
    return 0;
}
MARKER_STUB(int, ClosePrinter, (void *hPrinter))
{
    return 0;
}
MARKER_STUB(int, DeletePrinter, (void *hPrinter))
{
    return 0;
}
MARKER_STUB(int, GetPrinterDriverDirectoryA,
            (void *pName, void *pEnv, unsigned long nLevel, void *pBuf, unsigned long cb,
             void *pcbNeeded))
{
    return 0;
}
