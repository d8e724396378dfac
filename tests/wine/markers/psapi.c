/* psapi.dll: the process-status function the installer looks up. */
#include "marker.h"

MARKER_STUB(unsigned long, GetModuleFileNameExA,
            (void *hProcess, void *hModule, char *pszName, unsigned long nSize))
{
    return 0;
}
