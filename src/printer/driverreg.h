// The print-to-fax driver on Windows 2000 and later: files into the spooler's
// driver directory, the driver key into every control set, and the port.
#pragma once

#include <windows.h>

#include "driver_variants.h"

// 0 when the user stops a Vista variant at the permissions question, the
// spooler names no driver folder, or the port or a driver key cannot be
// written (logged): the driver is then not installed.
int RegisterPrinterDriver(DriverVariant variant, HWND hOwner);
