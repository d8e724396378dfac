// The seven driver registry variants and their value sets.
#include "driver_variants.h"

#include "../common/product.h"

namespace
{

// Decides which printer driver variants a platform gets and works out the registry values of each,
// by table lookup and calculation without touching the system. ChooseDriverVariants turns Windows
// type, bits and processor into variant numbers; each number is an index into this table, whose
// value set and processor then steer DriverValues. The rows must therefore stay in the order of
// the DriverVariant enum. Where a row lists fewer than five file ids the rest are zero, and the
// count after them tells how many are valid.
const DriverVariantInfo s_aVariants[DRIVER_VARIANT_COUNT] = {
    {"NT x86 Version-2",
     "Windows NT x86",
     2,
     "Quandermill NT Print to Fax",
     {168, 167, 169, 170, 171},
     5,
     1,
     CpuX86,
     false},
    {"XP x86 Version-3",
     "Windows NT x86",
     3,
     "Quandermill Vista Fax",
     {158, 159, 160},
     3,
     2,
     CpuX86,
     false},
    {"XP IA64 Version-3",
     "Windows IA64",
     3,
     "Quandermill ia64 Fax",
     {158, 163, 164},
     3,
     2,
     CpuIa64,
     false},
    {"XP x64 Version-3",
     "Windows x64",
     3,
     "Quandermill amd64 Fax",
     {158, 161, 162},
     3,
     2,
     CpuX64,
     false},
    {"Vista x86 Version-3",
     "Windows NT x86",
     3,
     "Quandermill Vista Fax",
     {158, 159, 160},
     3,
     3,
     CpuX86,
     true},
    {"Vista IA64 Version-3",
     "Windows IA64",
     3,
     "Quandermill Vista Fax",
     {158, 163, 164},
     3,
     3,
     CpuIa64,
     true},
    {"Vista x64 Version-3",
     "Windows x64",
     3,
     "Quandermill amd64 Fax",
     {158, 161, 162},
     3,
     3,
     CpuX64,
     true},
};

const char DRIVER_DATE[] = "2009-06-20";

// Per processor, in DriverCpu order.
const char *const s_apszDataFile[] = {"qmwlhfax.GPD", "IA64FAX.GPD", "AMD64FAX.GPD"};
const char *const s_apszHardwareId[] = {"quandermillquandermi6498", "QuandermillQuandermi02B4",
                                        "QuandermillQuandermiE98E"};
const char *const s_apszDependSet2[3][3] = {
    {"UNIRES.DLL", "STDNAMES.GPD", "QMWLHFAX.Dll"},
    {"UNIRES.DLL", "STDNAMES.GPD", "IA64FAX.Dll"},
    {"UNIRES.DLL", "STDNAMES.GPD", "AMD64FAX.Dll"},
};
// The row lengths here and in the table above, 6 and 3, are repeated as nDepend in DriverValues
// and must change together with it.
const char *const s_apszDependSet3[3][6] = {
    {"qmwlhfax.Dll", "UNIRES.DLL", "STDNAMES.GPD", "STDDTYPE.GDL", "STDSCHEM.GDL", "STDSCHMX.GDL"},
    {"IA64FAX.Dll", "UNIRES.DLL", "STDNAMES.GPD", "STDDTYPE.GDL", "STDSCHEM.GDL", "STDSCHMX.GDL"},
    {"AMD64FAX.Dll", "UNIRES.DLL", "STDNAMES.GPD", "STDDTYPE.GDL", "STDSCHEM.GDL", "STDSCHMX.GDL"},
};

// Appends to an array the caller owns. Only pointers are stored, so names, texts and lists must
// live as long as the array is used.
class ValueList
{
  public:
    ValueList(DriverValue *aOut, int nCapacity) : m_aOut(aOut), m_nCapacity(nCapacity) {}
    void Sz(const char *pszName, const char *pszText)
    {
        Add({pszName, ValueSz, pszText, nullptr, 0, 0, 0});
    }
    void Multi(const char *pszName, const char *const *apsz, int n)
    {
        Add({pszName, ValueMultiSz, nullptr, apsz, n, 0, 0});
    }
    void Dword(const char *pszName, unsigned long dw)
    {
        Add({pszName, ValueDword, nullptr, nullptr, 0, dw, 0});
    }
    void Zeros(const char *pszName, int n)
    {
        Add({pszName, ValueBinary, nullptr, nullptr, 0, 0, n});
    }
    int Count() const { return m_nCount; }

  private:
    void Add(const DriverValue &v)
    {
        // A value beyond the capacity is dropped without a sign, and Count then stays at the
        // capacity.
        if (m_nCount < m_nCapacity)
            m_aOut[m_nCount++] = v;
    }
    DriverValue *m_aOut;
    int m_nCapacity, m_nCount = 0;
};

} // namespace

// The index is not checked, so v must be below DRIVER_VARIANT_COUNT. The reference is to static
// data and stays valid.
const DriverVariantInfo &DriverVariantOf(DriverVariant v)
{
    return s_aVariants[v];
}

int ChooseDriverVariants(int nWinType, int nWinBits, int nCpuArch, DriverVariant aOut[2],
                         bool *pbNtFiles)
{
    *pbNtFiles = false;
    // Architecture 2 selects the IA64 variants; any other 64-bit processor gets the x64 ones.
    bool b64 = nWinBits == 64, bIa64 = nCpuArch == 2;
    if (nWinType >= 9) {
        aOut[0] = !b64 ? VariantVistaX86V3 : bIa64 ? VariantVistaIa64V3 : VariantVistaX64V3;
        return 1;
    }
    // Types below 5 get no registry variant and no NT files; InfProcedureOf gives them a procedure
    // instead.
    if (nWinType < 5)
        return 0;
    if (b64) {
        aOut[0] = bIa64 ? VariantXpIa64V3 : VariantXpX64V3;
        return 1;
    }
    *pbNtFiles = true;
    // 32-bit type 5 gets the NT files but no variant; its driver goes through the InfNt4
    // procedure.
    if (nWinType == 5)
        return 0;
    // 32-bit types 6 to 8 get two variants, Version-2 first, which is why aOut needs room for two.
    aOut[0] = VariantNtX86V2;
    aOut[1] = VariantXpX86V3;
    return 2;
}

// On 32-bit Windows the types that get a procedure, those below 6, are exactly those for which
// ChooseDriverVariants returns 0.
InfProcedure InfProcedureOf(int nWinType)
{
    if (nWinType >= 6)
        return InfNone;
    if (nWinType == 5)
        return InfNt4;
    if (nWinType == 4)
        return InfNt35;
    return InfWin9x;
}

// Set 1 gives 17 values, set 2 adds VendorSetup for 18, and set 3 adds seven more for 25, which
// fits DRIVER_VALUE_MAX of 26. A new value needs that limit checked, since the list drops what
// does not fit.
int DriverValues(DriverVariant v, const char *pszInfPath, DriverValue *aOut, int nCapacity)
{
    const DriverVariantInfo &info = s_aVariants[v];
    const int nSet = info.nValueSet;
    // Set 1 leaves these as they are, so its Dependent Files value is an empty list.
    const char *const *apszDepend = nullptr;
    int nDepend = 0;
    if (nSet == 2) {
        apszDepend = s_apszDependSet2[info.cpu];
        nDepend = 3;
    } else if (nSet == 3) {
        apszDepend = s_apszDependSet3[info.cpu];
        nDepend = 6;
    }

    ValueList l(aOut, nCapacity);
    l.Dword("Attributes", nSet == 1 ? 1 : 2);
    if (nSet == 3)
        l.Multi("ColorProfiles", nullptr, 0);
    l.Sz("Configuration File", nSet == 1 ? "RASDDUI.DLL" : "UNIDRVUI.DLL");
    if (nSet == 3)
        l.Multi("CoreDependencies", nullptr, 0);
    l.Sz("Data File", nSet == 1 ? "KX_PN_NT.DLL" : s_apszDataFile[info.cpu]);
    l.Sz("Datatype", "");
    l.Multi("Dependent Files", apszDepend, nDepend);
    l.Sz("Driver", nSet == 1 ? "RASDD.DLL" : "UNIDRV.DLL");
    if (nSet == 3) {
        l.Sz("DriverDate", DRIVER_DATE);
        l.Sz("DriverVersion", PRODUCT_VERSION);
    } else {
        // Sets 1 and 2 store date and version as eight zero bytes of binary data, where set 3
        // stores text under the same names.
        l.Zeros("DriverDate", 8);
        l.Zeros("DriverVersion", 8);
    }
    l.Sz("HardwareID", nSet == 1 ? "" : s_apszHardwareId[info.cpu]);
    l.Sz("Help File", nSet == 1 ? "RASDDUI.HLP" : "UNIDRV.HLP");
    if (nSet == 3)
        l.Sz("InfPath", pszInfPath);
    l.Sz("Manufacturer", MAKER_NAME);
    if (nSet == 3) {
        l.Sz("MinInboxDriverVerDate", DRIVER_DATE);
        l.Sz("MinInboxDriverVerVersion", PRODUCT_VERSION);
    }
    l.Sz("Monitor", "");
    l.Sz("OEM URL", "");
    l.Multi("Previous Names", nullptr, 0);
    if (nSet == 3) {
        l.Sz("Print Processor", "winprint");
        l.Dword("PrinterDriverAttributes", 0);
    }
    l.Sz("Provider", MAKER_NAME);
    l.Dword("TempDir", 0);
    if (nSet != 1)
        l.Sz("VendorSetup", "");
    // Worked out from the value set, yet it must equal the row's nVersion, which names the
    // Version-n key and the driver sub-folder.
    l.Dword("Version", nSet == 1 ? 2 : 3);
    return l.Count();
}
