// The install run: progress dialog 210 writes the payload, the printer
// driver and the configuration defaults.
#pragma once

#include <windows.h>

// IDOK when every step ran, IDCANCEL at the first fatal failure.
INT_PTR RunInstallDialog(HWND hOwner);
