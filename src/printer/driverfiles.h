// Step 1 of the install run: the print-to-fax printer driver.
#pragma once

#include <windows.h>

// Files, registry variants and INF editing for the platform in effect.
// 0 when the driver could not be installed: a registry variant or an INF
// procedure failed (each has said why).
int InstallPrinterDriverFiles(HWND hOwner);
