// Printers of the spooler by name, and the spooler's driver folder.
#pragma once

#include <windows.h>

#include <cstddef>

// Opens the printer with full access and deletes it; a printer that does not
// exist is skipped. 1 when it was deleted (recorded in the journal while an
// installation runs: a printer that cannot be recorded stays).
int DeletePrinterByName(const char *pszName);

// The spooler's printer-driver folder for an environment ("Windows NT x86",
// "Windows x64", "Windows IA64"; null: the one of this process), without a
// trailing backslash. When the spooler gives no usable answer (stopped or
// disabled, an environment it does not know), logs and shows why, owned by
// hOwner, and returns false: no driver file may then be written, since an
// empty answer would put them at the root of the current drive.
bool SpoolerDriverDirectory(HWND hOwner, const char *pszEnvironment, char *pszDir,
                            size_t nCapacity);
