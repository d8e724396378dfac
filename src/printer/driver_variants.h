// The print-to-fax driver per platform: which INF procedure and which
// registry variants run, and the values each variant writes. No Win32 here.
#pragma once

#include <cstddef>

enum DriverVariant {
    VariantNtX86V2,
    VariantXpX86V3,
    VariantXpIa64V3,
    VariantXpX64V3,
    VariantVistaX86V3,
    VariantVistaIa64V3,
    VariantVistaX64V3,
    DRIVER_VARIANT_COUNT
};

enum DriverCpu { CpuX86, CpuIa64, CpuX64 };

struct DriverVariantInfo {
    const char *pszLabel;       // for the session log
    const char *pszEnvironment; // "Windows NT x86", ...
    int nVersion;               // 2 or 3: Version-n key and driver sub-folder
    const char *pszDriverName;
    int anFileIds[5]; // payload ids, written in this order
    int nFiles;
    int nValueSet; // 1, 2 or 3
    DriverCpu cpu;
    bool bVista; // asks about permissions when its first file fails
};

const DriverVariantInfo &DriverVariantOf(DriverVariant v);

// Step 1's choice. Returns the number of variants (0..2) put into aOut;
// *pbNtFiles tells whether the NT driver files go to the installation folder.
int ChooseDriverVariants(int nWinType, int nWinBits, int nCpuArch, DriverVariant aOut[2],
                         bool *pbNtFiles);

enum InfProcedure { InfNone, InfWin9x, InfNt35, InfNt4 };
InfProcedure InfProcedureOf(int nWinType);

// Registry value types, numbered as Windows numbers them.
enum DriverValueType { ValueSz = 1, ValueBinary = 3, ValueDword = 4, ValueMultiSz = 7 };

struct DriverValue {
    const char *pszName;
    DriverValueType type;
    const char *pszText;         // ValueSz
    const char *const *apszList; // ValueMultiSz, nList strings
    int nList;
    unsigned long dwValue; // ValueDword
    int nZeroBytes;        // ValueBinary: that many zero bytes
};

constexpr int DRIVER_VALUE_MAX = 26;

// The values of a variant's driver key in the order they are written;
// pszInfPath is the InfPath value of set 3. Returns the count.
int DriverValues(DriverVariant v, const char *pszInfPath, DriverValue *aOut, int nCapacity);
