// Step 1 of the install run: the print-to-fax printer driver.
#pragma once

#include <windows.h>

// Files, registry variants and INF editing for the platform in effect.
// 0 when a driver variant was not registered or a fatal driver-file write
// of the INF procedures failed.
int InstallPrinterDriverFiles(HWND hOwner);
