// The print spooler's functions, looked up at run time in winspool.drv of the
// system folder. winspool.drv is no KnownDLL: were it imported, Windows would
// take the first one it finds in the program's own folder, which for a setup
// program is often a downloads folder that others can write.
#pragma once

#include <windows.h>

#include <winspool.h>

#include "../common/sysdll.h"

// Every spooler function the program calls, one line each; the table below
// gets a pointer p<name> of the function's own type for each.
#define VLM_SPOOLER_FUNCTIONS(X)                                                                   \
    X(OpenPrinterA)                                                                                \
    X(ClosePrinter)                                                                                \
    X(DeletePrinter)                                                                               \
    X(GetPrinterA)                                                                                 \
    X(AddPrinterA)                                                                                 \
    X(EnumPrintersA)                                                                               \
    X(GetPrinterDriverDirectoryA)

struct SpoolerApi {
    VLM_SPOOLER_FUNCTIONS(VLM_DLL_TABLE_FIELD)
};

// The table, bound on first use. A function that this Windows (or a missing
// winspool.drv) lacks stays null: each caller checks the ones it needs.
const SpoolerApi &Spooler();
