// The install run's tables: payload catalogue, steps and progress bar,
// driver variants with their values, and the INF line tests.
#include "install/install_steps.h"
#include "install/payload_catalogue.h"
#include "printer/driver_variants.h"
#include "printer/inf_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// The ids have to run without a gap from 132 to 174, one for each row. The set drops repeated
// names, so its size shows that no two entries share a file name.
TEST(PayloadCatalogue, FortyThreeIdsInOrderWithDistinctNames)
{
    std::set<std::string> names;
    for (int i = 0; i < PAYLOAD_COUNT; i++) {
        const PayloadEntry &e = PayloadCatalogue()[i];
        EXPECT_EQ(e.nId, PAYLOAD_FIRST_ID + i);
        // Compares addresses: FindPayload must hand out the entry of the catalogue itself, so two
        // entries with equal contents would not do.
        EXPECT_EQ(FindPayload(e.nId), &e);
        names.insert(e.pszFileName);
    }
    EXPECT_EQ(PAYLOAD_COUNT, 43);
    EXPECT_EQ(names.size(), 43u);
    EXPECT_EQ(FindPayload(131), nullptr);
    EXPECT_EQ(FindPayload(175), nullptr);
}

// Ties three things together for each step: the file it writes, the folder it goes to and whether
// a failure ends the run. In this table only step 4 may fail without ending it. Ids do not follow
// the steps in general, for example step 19 writes 146 and step 23 writes 145, so a step's file
// can not be worked out from its number.
TEST(PayloadCatalogue, EveryStepRow)
{
    struct Case {
        int nStep, nId;
        const char *pszName;
        PayloadFolder folder;
        bool bFatal;
    } cases[] = {
        {2, 132, "vlmr.exe", FolderWork, true},
        {4, 133, "CTIAPI.exe", FolderWork, false},
        {6, 134, "vlmrhelp.htm", FolderWork, true},
        {7, 173, "sample.cvr", FolderMessages, true},
        {8, 174, "sample.fbk", FolderFaxNums, true},
        {9, 135, "deskof.pcx", FolderData, true},
        {12, 138, "COMPUTER.PCX", FolderData, true},
        {18, 144, "PROPOSAL.PCX", FolderData, true},
        {19, 146, "readme.txt", FolderThisComputer, true},
        {20, 147, "readme.ico", FolderThisComputer, true},
        {21, 157, "q_a.txt", FolderThisComputer, true},
        {22, 156, "q_a.ico", FolderThisComputer, true},
        {23, 145, "sample.txt", FolderMessages, true},
        {24, 172, "sample.dcx", FolderThisComputer, true},
        {26, 155, "uninstl.ico", FolderWork, true},
        {27, 148, "libeay32.dll", FolderWork, true},
        {28, 149, "ssleay32.dll", FolderWork, true},
        {29, 150, "msvcr71.dll", FolderWork, true},
        {30, 154, "modem.ico", FolderWork, true},
        {31, 152, "manual.ico", FolderWork, true},
        {32, 151, "manual.txt", FolderWork, true},
        {33, 153, "tutorial.ico", FolderWork, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nStep);
        const PayloadEntry *p = PayloadOfStep(c.nStep);
        // Stops here when a step has lost its file, since the next lines read through the pointer.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->nId, c.nId);
        EXPECT_STREQ(p->pszFileName, c.pszName);
        EXPECT_EQ(p->folder, c.folder);
        EXPECT_EQ(InstallStepOf(c.nStep).bFatal, c.bFatal);
    }
    // Steps 9 to 18 take 135 to 144 in id order.
    for (int nStep = 9; nStep <= 18; nStep++)
        EXPECT_EQ(PayloadOfStep(nStep)->nId, 135 + nStep - 9);
    // These steps have no single file of their own, so PayloadOfStep gives null and a caller has
    // to test for it. What they do instead is told by their kind of work, checked next.
    for (int nStep : {1, 3, 5, 25})
        EXPECT_EQ(PayloadOfStep(nStep), nullptr) << nStep;
    EXPECT_EQ(InstallStepOf(1).work, StepPrinterDriver);
    EXPECT_EQ(InstallStepOf(3).work, StepSampleList);
    // Its routine skips a list it cannot make; only one made but not written fails.
    EXPECT_TRUE(InstallStepOf(3).bFatal);
    // Steps 5 and 25 look alike in that neither has a file, but they are of different kinds and
    // must not be swapped or merged.
    EXPECT_EQ(InstallStepOf(5).work, StepBarOnly);
    EXPECT_EQ(InstallStepOf(25).work, StepNothing);
    EXPECT_EQ(InstallStepOf(29).work, StepRuntime);
    // Every driver file belongs to step 1.
    for (int nId = 158; nId <= 171; nId++)
        EXPECT_EQ(FindPayload(nId)->nStep, 1) << nId;
}

// The lengths listed for steps 1 to 33 equal step * 136 / 33 rounded down: step 16 gives 65.9 and
// so 65, step 17 gives 70.06 and so 70, and step 33 fills all 136. Outside that range, at 0 and
// 34, the bar is empty.
TEST(ProgressBar, LengthsOfTheSteps)
{
    struct Case {
        int nStep, nLength;
    } cases[] = {{0, 0},    {1, 4},    {2, 8},    {16, 65},  {17, 70}, {24, 98},
                 {25, 103}, {26, 107}, {32, 131}, {33, 136}, {34, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(ProgressBarLength(c.nStep), c.nLength) << c.nStep;
        // One more than the longest bar, for the NUL. FormatProgressBar is not told the size, so
        // every length has to stay within PROGRESS_BAR_ROOM.
        char szBar[PROGRESS_BAR_ROOM + 1];
        FormatProgressBar(szBar, c.nStep);
        // Round brackets are needed here: they call the constructor that repeats a character,
        // where braces would make a string of two characters.
        EXPECT_EQ(std::string(szBar), std::string(size_t(c.nLength), '|'));
    }
    int nPrevious = 0;
    // The bar has to grow with each step, or a step would seem to do nothing, and it must not
    // outgrow its room. This covers the steps that the table above leaves out.
    for (int nStep = 1; nStep <= INSTALL_STEPS; nStep++) {
        EXPECT_GT(ProgressBarLength(nStep), nPrevious);
        EXPECT_LE(ProgressBarLength(nStep), PROGRESS_BAR_ROOM);
        nPrevious = ProgressBarLength(nStep);
    }
}

// The platform number, the bits and the processor together decide which driver variants are
// registered, whether the NT files are needed and which INF procedure runs. Where a 64-bit row has
// a variant, processor 1 takes the x64 one and 2 the IA64 one. Number 7 shows the split: with 32
// bits it gets two variants and the NT files, with 64 bits a single variant and no NT files.
TEST(DriverVariants, ChoiceByPlatformBitsAndProcessor)
{
    struct Case {
        int nWinType, nBits, nCpu;
        std::vector<DriverVariant> variants;
        bool bNtFiles;
        InfProcedure inf;
    } cases[] = {
        {1, 32, 0, {}, false, InfWin9x},
        {3, 32, 0, {}, false, InfWin9x},
        {3, 64, 1, {}, false, InfWin9x},
        {4, 32, 0, {}, false, InfNt35},
        {4, 64, 2, {}, false, InfNt35},
        {5, 32, 0, {}, true, InfNt4},
        {5, 64, 1, {VariantXpX64V3}, false, InfNt4},
        {5, 64, 2, {VariantXpIa64V3}, false, InfNt4},
        {6, 32, 0, {VariantNtX86V2, VariantXpX86V3}, true, InfNone},
        {7, 32, 0, {VariantNtX86V2, VariantXpX86V3}, true, InfNone},
        {8, 64, 1, {VariantXpX64V3}, false, InfNone},
        {7, 64, 2, {VariantXpIa64V3}, false, InfNone},
        {9, 32, 0, {VariantVistaX86V3}, false, InfNone},
        {9, 64, 2, {VariantVistaIa64V3}, false, InfNone},
        {10, 64, 1, {VariantVistaX64V3}, false, InfNone},
        {10, 32, 0, {VariantVistaX86V3}, false, InfNone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.nWinType) + "/" + std::to_string(c.nBits) + "/" +
                     std::to_string(c.nCpu));
        // Two places are enough for every row: the longest list is the pair of the 32-bit rows 6
        // and 7.
        DriverVariant a[2];
        // Starts as the opposite of what is expected, so a call that leaves the flag unwritten
        // fails instead of passing by luck.
        bool bNtFiles = !c.bNtFiles;
        int n = ChooseDriverVariants(c.nWinType, c.nBits, c.nCpu, a, &bNtFiles);
        // Building the vector from the first n entries checks the count and the order in one
        // comparison; n = 0 gives the empty list.
        EXPECT_EQ(std::vector<DriverVariant>(a, a + n), c.variants);
        EXPECT_EQ(bNtFiles, c.bNtFiles);
        // The INF procedure hangs on the platform number alone. From 6 on there is none, and in
        // those rows a driver variant takes over. Number 5 is the one that can have both, when it
        // runs with 64 bits.
        EXPECT_EQ(InfProcedureOf(c.nWinType), c.inf);
    }
}

// The three files of a processor serve both its XP and its Vista variant, for example 158, 161 and
// 162 for x64. What separates the two is the set of values, 2 or 3, so a mix-up here would copy
// the right files and register the wrong values.
TEST(DriverVariants, NamesEnvironmentsAndFiles)
{
    struct Case {
        DriverVariant v;
        const char *pszEnv;
        int nVersion;
        const char *pszName;
        std::vector<int> files;
        int nSet;
    } cases[] = {
        {VariantNtX86V2,
         "Windows NT x86",
         2,
         "Quandermill NT Print to Fax",
         {168, 167, 169, 170, 171},
         1},
        {VariantXpX86V3, "Windows NT x86", 3, "Quandermill Vista Fax", {158, 159, 160}, 2},
        {VariantXpIa64V3, "Windows IA64", 3, "Quandermill ia64 Fax", {158, 163, 164}, 2},
        {VariantXpX64V3, "Windows x64", 3, "Quandermill amd64 Fax", {158, 161, 162}, 2},
        {VariantVistaX86V3, "Windows NT x86", 3, "Quandermill Vista Fax", {158, 159, 160}, 3},
        {VariantVistaIa64V3, "Windows IA64", 3, "Quandermill Vista Fax", {158, 163, 164}, 3},
        {VariantVistaX64V3, "Windows x64", 3, "Quandermill amd64 Fax", {158, 161, 162}, 3},
    };
    for (const Case &c : cases) {
        const DriverVariantInfo &i = DriverVariantOf(c.v);
        EXPECT_STREQ(i.pszEnvironment, c.pszEnv);
        EXPECT_EQ(i.nVersion, c.nVersion);
        EXPECT_STREQ(i.pszDriverName, c.pszName);
        // The order of the ids counts as well: the list of the NT variant begins with 168, not
        // with 167.
        EXPECT_EQ(std::vector<int>(i.anFileIds, i.anFileIds + i.nFiles), c.files);
        EXPECT_EQ(i.nValueSet, c.nSet);
        // The flag follows from the set: exactly the variants with set 3 are marked as Vista.
        EXPECT_EQ(i.bVista, c.nSet == 3);
    }
}

namespace
{
// "Name=type:data" with lists joined by '|'.
std::vector<std::string> Describe(DriverVariant v)
{
    // The path given here shows up again only in the value InfPath, which set 3 alone has.
    DriverValue a[DRIVER_VALUE_MAX];
    int n = DriverValues(v, "C:\\velmora\\printfax\\printfax.inf", a, DRIVER_VALUE_MAX);
    std::vector<std::string> out;
    for (int i = 0; i < n; i++) {
        std::string s = std::string(a[i].pszName) + "=";
        // The type says which member of the value holds the data, so only that one is read.
        switch (a[i].type) {
        case ValueSz:
            s += std::string("sz:") + a[i].pszText;
            break;
        case ValueDword:
            s += "dword:" + std::to_string(a[i].dwValue);
            break;
        case ValueBinary:
            // Only the number of bytes is shown. These values are described by a length and no
            // data, so there is nothing more to compare.
            s += "binary:" + std::to_string(a[i].nZeroBytes);
            break;
        case ValueMultiSz:
            s += "multi:";
            // The bar is put in front of each text but the first, so an empty list comes out as
            // "multi:" with nothing behind it.
            for (int j = 0; j < a[i].nList; j++)
                s += (j ? "|" : "") + std::string(a[i].apszList[j]);
            break;
        }
        out.push_back(s);
    }
    return out;
}
} // namespace

// The whole lists are compared, so a value that is added, dropped or moved fails as surely as a
// changed text. Set 1 has 17 values, set 2 has 18 with VendorSetup as the extra name, and set 3
// has 25.
TEST(DriverValues, TheThreeSetsInOrder)
{
    std::vector<std::string> set1 = {"Attributes=dword:1",
                                     "Configuration File=sz:RASDDUI.DLL",
                                     "Data File=sz:KX_PN_NT.DLL",
                                     "Datatype=sz:",
                                     "Dependent Files=multi:",
                                     "Driver=sz:RASDD.DLL",
                                     "DriverDate=binary:8",
                                     "DriverVersion=binary:8",
                                     "HardwareID=sz:",
                                     "Help File=sz:RASDDUI.HLP",
                                     "Manufacturer=sz:Quandermill",
                                     "Monitor=sz:",
                                     "OEM URL=sz:",
                                     "Previous Names=multi:",
                                     "Provider=sz:Quandermill",
                                     "TempDir=dword:0",
                                     "Version=dword:2"};
    EXPECT_EQ(Describe(VariantNtX86V2), set1);

    // Besides the new file names, Attributes and Version change against set 1, and the list of
    // dependent files is no longer empty. The processor's own DLL stands last in that list.
    std::vector<std::string> set2 = {"Attributes=dword:2",
                                     "Configuration File=sz:UNIDRVUI.DLL",
                                     "Data File=sz:qmwlhfax.GPD",
                                     "Datatype=sz:",
                                     "Dependent Files=multi:UNIRES.DLL|STDNAMES.GPD|QMWLHFAX.Dll",
                                     "Driver=sz:UNIDRV.DLL",
                                     "DriverDate=binary:8",
                                     "DriverVersion=binary:8",
                                     "HardwareID=sz:quandermillquandermi6498",
                                     "Help File=sz:UNIDRV.HLP",
                                     "Manufacturer=sz:Quandermill",
                                     "Monitor=sz:",
                                     "OEM URL=sz:",
                                     "Previous Names=multi:",
                                     "Provider=sz:Quandermill",
                                     "TempDir=dword:0",
                                     "VendorSetup=sz:",
                                     "Version=dword:3"};
    EXPECT_EQ(Describe(VariantXpX86V3), set2);

    // In this set DriverDate and DriverVersion are texts instead of eight bytes, and the
    // processor's own DLL stands first among the dependent files, no longer last.
    std::vector<std::string> set3 = {
        "Attributes=dword:2",
        "ColorProfiles=multi:",
        "Configuration File=sz:UNIDRVUI.DLL",
        "CoreDependencies=multi:",
        "Data File=sz:AMD64FAX.GPD",
        "Datatype=sz:",
        "Dependent Files=multi:AMD64FAX.Dll|UNIRES.DLL|STDNAMES.GPD|STDDTYPE.GDL|STDSCHEM.GDL|"
        "STDSCHMX.GDL",
        "Driver=sz:UNIDRV.DLL",
        "DriverDate=sz:2009-06-20",
        "DriverVersion=sz:14.10.01",
        "HardwareID=sz:QuandermillQuandermiE98E",
        "Help File=sz:UNIDRV.HLP",
        "InfPath=sz:C:\\velmora\\printfax\\printfax.inf",
        "Manufacturer=sz:Quandermill",
        "MinInboxDriverVerDate=sz:2009-06-20",
        "MinInboxDriverVerVersion=sz:14.10.01",
        "Monitor=sz:",
        "OEM URL=sz:",
        "Previous Names=multi:",
        "Print Processor=sz:winprint",
        "PrinterDriverAttributes=dword:0",
        "Provider=sz:Quandermill",
        "TempDir=dword:0",
        "VendorSetup=sz:",
        "Version=dword:3"};
    EXPECT_EQ(Describe(VariantVistaX64V3), set3);

    // The processor names of the other variants.
    std::vector<std::string> vistaX86 = Describe(VariantVistaX86V3);
    // The numbers are places in the lists above. In set 3 the data file is at 4, the dependent
    // files at 6 and the hardware ID at 10; in set 2 they are at 2, 4 and 8. A value added before
    // them moves these numbers too.
    EXPECT_EQ(vistaX86[4], "Data File=sz:qmwlhfax.GPD");
    // The first 35 characters take in the bar behind the DLL's name, so the name is checked to its
    // end; the rest of the list is the same as for x64.
    EXPECT_EQ(vistaX86[6].substr(0, 35), "Dependent Files=multi:qmwlhfax.Dll|");
    EXPECT_EQ(vistaX86[10], "HardwareID=sz:quandermillquandermi6498");
    std::vector<std::string> ia64 = Describe(VariantXpIa64V3);
    EXPECT_EQ(ia64[2], "Data File=sz:IA64FAX.GPD");
    EXPECT_EQ(ia64[4], "Dependent Files=multi:UNIRES.DLL|STDNAMES.GPD|IA64FAX.Dll");
    EXPECT_EQ(ia64[8], "HardwareID=sz:QuandermillQuandermi02B4");
    EXPECT_EQ(Describe(VariantVistaIa64V3)[6].substr(0, 34), "Dependent Files=multi:IA64FAX.Dll|");
    // A short output array is filled, never overrun.
    DriverValue a[3];
    // The result is the number of values written, 3, and not the 25 that the set holds. A caller
    // can not learn from it that the array was too short.
    EXPECT_EQ(DriverValues(VariantVistaX64V3, "", a, 3), 3);
}

// The 9x tests want a plain CR LF directly behind the text, while the NT ones also accept a bare
// LF and, for the header, blanks around it. The 9x tests look at a piece that may hold several
// lines, so the maker is found on the second line too. The header matches in any case, but
// "[Manufacturers]" is a different section, and a longer name in the quotes is not the maker's
// line.
TEST(InfText, LineTests)
{
    struct Case {
        const char *pszLine;
        bool bMaker9x, bHeader9x, bMakerNt, bHeaderNt;
    } cases[] = {
        {"\"Quandermill\"\r\n", true, false, true, false},
        {"\"Quandermill\"\n", false, false, true, false},
        {"\"Quandermill\"", false, false, true, false},
        {"\"Quandermill NT Print to Fax\"=kx_pn_nt.dll\r\n", false, false, false, false},
        {"[Manufacturer]\r\n", false, true, false, true},
        {"[MANUFACTURER]\r\n", false, true, false, true},
        {"[Manufacturer]\n", false, false, false, true},
        {"  [manufacturer]  \r\n", false, false, false, true},
        {"[Manufacturer]\r\n\"Quandermill\"\r\n", true, true, true, true},
        {"[Manufacturers]\r\n", false, false, false, false},
        {"", false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszLine);
        // All four tests see the same text, so each row also shows where the 9x and the NT answer
        // part ways, as they do for a line that ends with LF alone.
        EXPECT_EQ(InfPieceHasMaker9x(c.pszLine), c.bMaker9x);
        EXPECT_EQ(InfPieceIsManufacturer9x(c.pszLine), c.bHeader9x);
        EXPECT_EQ(InfLineHasMakerNt(c.pszLine), c.bMakerNt);
        EXPECT_EQ(InfLineIsManufacturerNt(c.pszLine), c.bHeaderNt);
    }
}
