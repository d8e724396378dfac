// The print-to-fax driver of every platform row, through the real dialog 210
// (install_probe.exe): the printfax tree, the NT files, the registry variants
// in every control set, the port, the permissions question and the INF
// editing of Windows 98, NT 3.51 and NT 4. On a prefix that plays 64-bit
// Windows the 32-bit rows run with "bits=32", which the probe applies after
// detection; on one that plays 32-bit Windows they run as detected. Itanium
// comes from PROCESSOR_ARCHITECTURE.
#include "bench.h"
#include "installdriver.h"
#include "windriver.h"

#include "printer/infedit.h"

#include <gtest/gtest.h>

#include <memory>

#include <fcntl.h>
#include <io.h>

namespace
{
class PrinterDriver : public ::testing::Test
{
  protected:
    void SetUp() override { CleanUpInstall(); }
    void TearDown() override { CleanUpInstall(); }
};
} // namespace

// Windows XP, 32-bit: the NT files, then the Version-2 and the Version-3
// key of "Windows NT x86" in every control set that exists.
TEST_F(PrinterDriver, WinXp32BitRegistersBothNtDrivers)
{
    MakeControlSets();
    RunResult r = RunInstall("winxp", Bits32Args());
    EXPECT_EQ(r.dwExit, 1u);
    EXPECT_TRUE(r.boxes.empty());
    ExpectPrintfaxTree(true);
    ExpectNtFiles(true);
    ExpectDriverDirFiles(DriverVariantOf(VariantNtX86V2));
    ExpectDriverDirFiles(DriverVariantOf(VariantXpX86V3));
    EXPECT_EQ(DriverKeysPresent(), Keys({VariantNtX86V2, VariantXpX86V3}));
    for (const char *pszSet : {"CurrentControlSet", "ControlSet001", "ControlSet002"}) {
        ExpectDriverKey(pszSet, VariantNtX86V2);
        ExpectDriverKey(pszSet, VariantXpX86V3);
    }
    RegValue v;
    ASSERT_TRUE(
        ReadRegValue(DriverKey("ControlSet002", "Windows NT x86", 2, "Quandermill NT Print to Fax"),
                     "DriverDate", &v));
    EXPECT_EQ(v.dwType, DWORD(REG_BINARY));
    EXPECT_EQ(v.data, std::string(8, '\0'));
    EXPECT_EQ(IniValue("Configure", "WinType"), "7");
}

// 64-bit XP (x64 and, through PROCESSOR_ARCHITECTURE, Itanium), 32-bit and
// 64-bit Vista: exactly one variant each, no NT files, no INF. A prefix that
// plays 32-bit Windows has the 32-bit row only.
TEST_F(PrinterDriver, OneVariantPerProcessor)
{
    struct Case {
        const char *pszVersion;
        bool b64;
        const char *pszCpu; // on 64-bit Windows
        DriverVariant variant;
    } cases[] = {
        {"winxp", true, "AMD64", VariantXpX64V3},
        {"win2003", true, "IA64", VariantXpIa64V3},
        {"vista", false, "AMD64", VariantVistaX86V3},
        {"vista", true, "IA64", VariantVistaIa64V3},
    };
    for (const Case &c : cases) {
        if (c.b64 && !Windows64())
            continue;
        SCOPED_TRACE(std::string(c.pszVersion) + (c.b64 ? " 64-bit " : " 32-bit ") + c.pszCpu);
        CleanUpInstall();
        MakeControlSets();
        if (Windows64())
            SetProcessorArchitecture(c.pszCpu);
        RunResult r = RunInstall(c.pszVersion, c.b64 ? "" : Bits32Args());
        EXPECT_EQ(r.dwExit, 1u);
        EXPECT_TRUE(r.boxes.empty());
        ExpectPrintfaxTree(true);
        ExpectNtFiles(false);
        ExpectDriverDirFiles(DriverVariantOf(c.variant));
        EXPECT_EQ(DriverKeysPresent(), Keys({c.variant}));
        ExpectDriverKey("ControlSet001", c.variant);
    }
}

// Windows NT 4, 32-bit: the NT files, no registry variant, the driver in the
// system folder and the spooler's folders, NTPRINT.INF keeping its makers.
TEST_F(PrinterDriver, Nt40EditsNtprintInf)
{
    const std::string inf = WinDir() + "\\inf\\NTPRINT.INF";
    WriteFileBytes(inf, "[Version]\r\nSignature=\"$Windows NT$\"\r\n\r\n[Manufacturer]\r\n"
                        "\"Agfa\"\r\n\"Zebra\"\r\n\r\n[Agfa]\r\n\"Agfa 9000\"=agfa.ppd\r\n");
    MakeFolders(DriverDir("Windows NT x86") + "\\1"); // the spooler's, on NT 4
    for (int nRun = 1; nRun <= 2; nRun++) {
        SCOPED_TRACE(nRun);
        RunResult r = RunInstall("nt40", Bits32Args());
        EXPECT_EQ(r.dwExit, 1u);
        EXPECT_TRUE(r.boxes.empty()) << r.boxes[0];
        ExpectPrintfaxTree(false);
        ExpectNtFiles(true);
        EXPECT_TRUE(DriverKeysPresent().empty());
        ExpectPayloadAt(167, SysDir() + "\\KX_PN_NT.DLL");
        ExpectPayloadAt(167, DriverDir("Windows NT x86") + "\\KX_PN_NT.DLL");
        ExpectPayloadAt(167, DriverDir("Windows NT x86") + "\\1\\KX_PN_NT.DLL");
        EXPECT_EQ(ReadFileBytes(SysDir() + "\\kx_pn_nt.drv"), "");
        std::string text = ReadFileBytes(inf);
        EXPECT_NE(text.find("[Manufacturer]\r\n\"Quandermill\"\r\n\"Agfa\"\r\n\"Zebra\"\r\n"),
                  std::string::npos)
            << text;
        EXPECT_EQ(CountOf(text, "\"Quandermill\"\r\n"), 1);
        EXPECT_NE(text.find("[Agfa]\r\n\"Agfa 9000\"=agfa.ppd"), std::string::npos);
        EXPECT_NE(text.find("[Quandermill]\r\n\"Quandermill NT Print to Fax\"=kx_pn_nt.dll"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("[kx_pn_nt.dll]\r\nCopyFiles=@kx_pn_nt.dll,RASDD\r\n"
                            "DataSection=RASDD_DATA"),
                  std::string::npos)
            << text;
        EXPECT_EQ(IniValue("Configure", "WinType"), "5");
    }
}

// NT 4 on 64-bit Windows: the x64 variant and the NT 4 INF procedure.
TEST_F(PrinterDriver, Nt40On64BitWindowsAlsoRegistersX64)
{
    WriteFileBytes(WinDir() + "\\inf\\NTPRINT.INF", "[Manufacturer]\r\n\"Agfa\"\r\n");
    MakeFolders(DriverDir("Windows NT x86") + "\\1");
    RunResult r = RunInstall("nt40", "");
    EXPECT_EQ(r.dwExit, 1u);
    ExpectNtFiles(false);
    EXPECT_EQ(DriverKeysPresent(), Keys({VariantXpX64V3}, {"CurrentControlSet"}));
    EXPECT_NE(ReadFileBytes(WinDir() + "\\inf\\NTPRINT.INF")
                  .find("[Manufacturer]\r\n\"Quandermill\"\r\n"),
              std::string::npos);
}

// Without the spooler's version-1 folder the NT driver file cannot be
// written: fatal, with the copy message.
TEST_F(PrinterDriver, Nt40WithoutVersion1FolderStops)
{
    RunResult r = RunInstall("nt40", Bits32Args());
    EXPECT_EQ(r.dwExit, 2u);
    ASSERT_EQ(r.boxes.size(), 1u);
    std::string path = DriverDir("Windows NT x86") + "\\1\\KX_PN_NT.DLL";
    EXPECT_EQ(r.boxes[0], "Copying to:\n" + path + "\nThe file could not be copied.\n\no Is " +
                              path + " in use?\no Is your disk full?\n");
    EXPECT_FALSE(FileExists(INSTALL_DIR + "\\vlmr.exe"));
}

// Windows NT 3.51: only the NT 3.5x INF procedure.
TEST_F(PrinterDriver, Nt351EditsPrinterInf)
{
    WriteFileBytes(SysDir() + "\\PRINTER.INF",
                   "[Options]\r\n\"HP LaserJet\"=rasddui, hppcl, rasdd\r\n");
    MakeFolders(DriverDir("Windows NT x86") + "\\1");
    RunResult r = RunInstall("nt351", Bits32Args());
    EXPECT_EQ(r.dwExit, 1u);
    EXPECT_TRUE(r.boxes.empty()) << r.boxes[0];
    ExpectPrintfaxTree(false);
    ExpectNtFiles(false);
    EXPECT_TRUE(DriverKeysPresent().empty());
    ExpectPayloadAt(167, SysDir() + "\\KX_PN_NT.DLL");
    ExpectPayloadAt(167, DriverDir("Windows NT x86") + "\\1\\KX_PN_NT.DLL");
    std::string text = ReadFileBytes(SysDir() + "\\PRINTER.INF");
    EXPECT_NE(text.find("[Options]\r\n\"HP LaserJet\"=rasddui, hppcl, rasdd\r\n"
                        "\"Quandermill NT Print to Fax\"=rasddui, kx_pn_nt, rasdd\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[OptionsTextENG]\r\n\"Quandermill NT Print to Fax\"=\"Quandermill NT "
                        "Print to Fax\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[Files-PrinterData]\r\nkx_pn_nt=13,kx_pn_nt.dll , SIZE=25600"),
              std::string::npos)
        << text;
    EXPECT_EQ(IniValue("Configure", "WinType"), "4");
}

// Windows 98: MSPRINT.INF gets the maker after its header, once; the
// system's UNIDRV.dll stays; without one the payload's is written.
TEST_F(PrinterDriver, Win98EditsMsprintInf)
{
    const std::string inf = WinDir() + "\\inf\\MSPRINT.INF";
    const std::string unidrv = SysDir() + "\\UNIDRV.dll";
    const std::string original =
        "[Version]\r\nSignature=\"$CHICAGO$\"\r\n\r\n[MANUFACTURER]\r\n\"Epson\"\r\n\r\n"
        "[Epson]\r\n\"Epson FX-80\"=epson9.drv\r\n";
    struct Case {
        bool bUnidrvPresent;
    } cases[] = {{true}, {false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bUnidrvPresent);
        CleanUpInstall();
        WriteFileBytes(inf, original);
        if (c.bUnidrvPresent)
            WriteFileBytes(unidrv, "the system's own");
        for (int nRun = 1; nRun <= 2; nRun++) {
            RunResult r = RunInstall("win98", "");
            EXPECT_EQ(r.dwExit, 1u);
            EXPECT_TRUE(r.boxes.empty()) << r.boxes[0];
            ExpectPrintfaxTree(false);
            ExpectNtFiles(false);
            EXPECT_TRUE(DriverKeysPresent().empty());
            if (c.bUnidrvPresent)
                EXPECT_EQ(ReadFileBytes(unidrv), "the system's own");
            else
                ExpectPayloadAt(165, unidrv);
            ExpectPayloadAt(166, SysDir() + "\\kx_pn_95.drv");
            std::string text = ReadFileBytes(inf);
            EXPECT_EQ(text.find("[Version]\r\nSignature=\"$CHICAGO$\"\r\n\r\n[MANUFACTURER]\r\n"
                                "\"Quandermill\"\r\n\"Epson\"\r\n"),
                      0u)
                << text;
            EXPECT_EQ(CountOf(text, "\"Quandermill\"\r\n"), 1);
            EXPECT_NE(text.find("[Quandermill]\r\n\"Quandermill Print to Fax\"=kx_pn_95.drv"),
                      std::string::npos)
                << text;
            EXPECT_NE(text.find("[kx_pn_95.drv]\r\nCopyFiles=@kx_pn_95.drv,UNI\r\n"
                                "DataSection=UNI_DATA"),
                      std::string::npos)
                << text;
            EXPECT_EQ(IniValue("Configure", "WinType"), "3");
        }
    }
}

// The printer INF edit is one unit, all its rewrites or none: read-only,
// held by another program, or its leftover copy held by a scanner, the INF
// file stays as it was (byte for byte, its protection too), the failure is
// reported as the platform's procedure reports it, and the run ends: the
// driver is not installed (the installation's rollback undoes the rest).
TEST_F(PrinterDriver, InfReplacementFailuresKeepTheOldFile)
{
    const std::string modify4 =
        "Unable to modify " + WinDir() +
        "\\inf\\MSPRINT.INF\n\n As a result, Velmora can't put the needed lines in it to allow "
        "you the create the [Quandermill Print to Fax].\n\nPlease unlock it and reinstall Velmora, "
        "or contact Quandermill.\n\nMessage 4";
    std::string modify1 = modify4;
    modify1.back() = '1';
    auto locked = [](const char *pszName) {
        return std::string(pszName) +
               "\n\nis locked or Read-Only. As a result, Velmora can't put the needed lines in it "
               "to allow you the create the \"Quandermill NT Print to Fax\".\n\nPlease unlock it "
               "and reinstall Velmora.";
    };
    enum Fault { ReadOnly, Held, NewCopyHeld };
    struct Case {
        const char *pszVersion, *pszInf;
        Fault fault;
        std::vector<std::string> boxes;
    } cases[] = {
        {"win98", "inf\\MSPRINT.INF", ReadOnly, {modify4}},
        {"win98", "inf\\MSPRINT.INF", Held, {modify4}},
        {"win98", "inf\\MSPRINT.INF", NewCopyHeld, {modify1}},
        {"nt40", "inf\\NTPRINT.INF", ReadOnly, {locked("NTPRINT.INF")}},
        {"nt40", "inf\\NTPRINT.INF", Held, {locked("NTPRINT.INF")}},
        {"nt351", "system32\\PRINTER.INF", ReadOnly, {locked("PRINTER.INF")}},
        {"nt351", "system32\\PRINTER.INF", Held, {locked("PRINTER.INF")}},
    };
    const std::string original = "[Manufacturer]\r\n\"Epson\"\r\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pszVersion) + " " + c.pszInf + " fault " +
                     std::to_string(c.fault));
        CleanUpInstall();
        const std::string inf = WinDir() + "\\" + c.pszInf;
        const std::string copy = inf.substr(0, inf.size() - 4) + ".$$$";
        WriteFileBytes(inf, original);
        MakeFolders(DriverDir("Windows NT x86") + "\\1");
        std::unique_ptr<::Held> held;
        if (c.fault == ReadOnly)
            SetFileAttributesA(inf.c_str(), FILE_ATTRIBUTE_READONLY);
        else if (c.fault == Held)
            held = std::make_unique<::Held>(inf, FILE_SHARE_READ);
        else {
            WriteFileBytes(copy, "");
            held = std::make_unique<::Held>(copy, FILE_SHARE_READ | FILE_SHARE_WRITE);
        }
        RunResult r = RunInstall(c.pszVersion, Bits32Args());
        held.reset();
        EXPECT_EQ(r.dwExit, 2u);
        EXPECT_EQ(r.boxes, c.boxes);
        EXPECT_EQ(ReadFileBytes(inf), original);
        EXPECT_EQ(GetFileAttributesA(inf.c_str()) & FILE_ATTRIBUTE_READONLY,
                  c.fault == ReadOnly ? DWORD(FILE_ATTRIBUTE_READONLY) : 0u);
        if (c.fault != NewCopyHeld) {
            EXPECT_FALSE(FileExists(copy));
        }
        EXPECT_FALSE(FileExists(INSTALL_DIR + "\\vlmr.exe")); // the run ended at step 1
        SetFileAttributesA(inf.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// A spooler that does not answer (stopped or disabled: here its local
// provider is switched off for the installer, which gives the error a
// stopped spooler gives): the driver step fails with a message that names
// the cause, it is logged, and no driver file lands anywhere else, least of
// all at the root of the current drive. Without its driver the installation
// is not complete: the run ends, on NT 4 as where the driver is registered.
TEST_F(PrinterDriver, SilentSpoolerWritesNoDriverFile)
{
    const std::string key =
        "Software\\Wine\\AppDefaults\\" + std::string(INSTALL_PROBE) + "\\DllOverrides";
    struct Case {
        const char *pszVersion;
        bool b64;
        const char *pszEnvironment;
        DWORD dwExit;
    } cases[] = {
        {"win7", true, "Windows x64", 2},
        {"nt40", false, "Windows NT x86", 2},
    };
    for (const Case &c : cases) {
        if (c.b64 && !Windows64())
            continue; // 32-bit Windows has the 32-bit row only
        SCOPED_TRACE(c.pszVersion);
        CleanUpInstall();
        WriteRegString(HKEY_CURRENT_USER, key, "localspl", "");
        RunResult r = RunInstall(c.pszVersion, c.b64 ? "" : Bits32Args());
        DeleteRegTree(HKEY_CURRENT_USER, key);
        EXPECT_EQ(r.dwExit, c.dwExit);
        ASSERT_FALSE(r.boxes.empty());
        EXPECT_EQ(r.boxes[0].find("The print spooler did not name its printer driver folder for " +
                                  std::string(c.pszEnvironment) + ".\nError: "),
                  0u)
            << r.boxes[0];
        for (const char *pszStray : {"printfax.inf", "amd64fax.dll", "3", "KX_PN_NT.DLL", "1"})
            EXPECT_EQ(GetFileAttributesA((std::string("C:\\") + pszStray).c_str()),
                      INVALID_FILE_ATTRIBUTES)
                << pszStray;
        EXPECT_TRUE(DriverKeysPresent().empty());
        std::string log = ReadFileBytes(INSTALL_DIR + "\\sessions\\main_log.txt");
        EXPECT_NE(log.find("GetPrinterDriverDirectory [" + std::string(c.pszEnvironment) +
                           "] gave no usable folder"),
                  std::string::npos)
            << log;
    }
}

// Vista and later: the first driver file failing asks about permissions;
// Retry asks again, Ignore goes on, Abort stops the variant before the port
// and the keys, and with it the run.
TEST_F(PrinterDriver, PermissionsQuestionOnVista)
{
    const std::string blocked = DriverDir("Windows x64") + "\\printfax.inf";
    const std::string copyText = "Copying to:\n" + blocked +
                                 "\nThe file could not be copied.\n\no Is " + blocked +
                                 " in use?\no Is your disk full?\n";
    std::string permissions;
    {
        // The text the installer uses, as shown.
        MakeFolders(blocked);
        RunResult r = RunInstall("win7", "", {IDOK, IDRETRY, IDRETRY, IDRETRY, IDIGNORE});
        EXPECT_EQ(r.dwExit, 1u);
        ASSERT_EQ(r.boxes.size(), 5u);
        EXPECT_EQ(r.boxes[0], copyText);
        permissions = r.boxes[1];
        EXPECT_EQ(permissions.substr(0, 22), "Permissions Problems\n\n");
        for (int i = 2; i <= 4; i++)
            EXPECT_EQ(r.boxes[i], permissions);
        ExpectPayloadAt(161, DriverDir("Windows x64") + "\\amd64fax.dll");
        ExpectPayloadAt(158, DriverDir("Windows x64") + "\\3\\printfax.inf");
        ExpectDriverKey("CurrentControlSet", VariantVistaX64V3);
        RegValue port;
        EXPECT_TRUE(ReadRegValue(PORTS_KEY, "C:\\qmfax\\fax", &port));
    }
    CleanUpInstall();
    {
        MakeFolders(blocked);
        RunResult r = RunInstall("win7", "", {IDOK, IDABORT});
        EXPECT_EQ(r.dwExit, 2u); // a driver stopped is no driver: the run ends
        ASSERT_EQ(r.boxes.size(), 2u);
        EXPECT_EQ(r.boxes[1], permissions);
        EXPECT_FALSE(FileExists(DriverDir("Windows x64") + "\\3\\printfax.inf"));
        EXPECT_FALSE(FileExists(DriverDir("Windows x64") + "\\amd64fax.dll"));
        EXPECT_TRUE(DriverKeysPresent().empty());
        RegValue port;
        EXPECT_FALSE(ReadRegValue(PORTS_KEY, "C:\\qmfax\\fax", &port));
        EXPECT_FALSE(FileExists(INSTALL_DIR + "\\vlmr.exe")); // no later step ran
    }
}

// An MSPRINT.INF with bare line feeds: no piece is the CR LF header, so
// nothing is inserted, and the model lines are still written. The
// configuration writer leaves the file with CR LF line ends, so the next
// installation inserts the maker's line after all, once.
TEST_F(PrinterDriver, Win98LineFeedOnlyInfGetsNoMakerLine)
{
    const std::string inf = WinDir() + "\\inf\\MSPRINT.INF";
    WriteFileBytes(inf, "[Manufacturer]\n\"Epson\"\n");
    RunResult r = RunInstall("win98", "");
    EXPECT_EQ(r.dwExit, 1u);
    std::string text = ReadFileBytes(inf);
    EXPECT_EQ(CountOf(text, "\"Quandermill\"\r\n"), 0) << text;
    EXPECT_EQ(text.find("[Manufacturer]\r\n\"Epson\"\r\n"), 0u) << text;
    EXPECT_EQ(CountOf(text, "\"Quandermill Print to Fax\"=kx_pn_95.drv"), 1) << text;

    r = RunInstall("win98", "");
    EXPECT_EQ(r.dwExit, 1u);
    text = ReadFileBytes(inf);
    EXPECT_EQ(text.find("[Manufacturer]\r\n\"Quandermill\"\r\n\"Epson\"\r\n"), 0u) << text;
    EXPECT_EQ(CountOf(text, "\"Quandermill Print to Fax\"=kx_pn_95.drv"), 1) << text;
}

// ReadInfLine: a line with its line feed, or 2049 bytes; the last read's
// result marks the end.
TEST(ReadInfLine, PiecesOfALongLine)
{
    const std::string path = "C:\\vlmtest_inf.txt";
    WriteFileBytes(path, std::string(5000, 'a') + "\r\nshort\nx");
    int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY);
    ASSERT_GE(fd, 0);
    struct Piece {
        int nLength, nResult;
        char cLast;
    } expected[] = {{2049, 1, 'a'}, {2049, 1, 'a'}, {904, 1, '\n'},
                    {6, 1, '\n'},   {1, 0, 'x'},    {0, 0, '\0'}};
    char szPiece[INF_PIECE_MAX + 1];
    for (const Piece &p : expected) {
        int nLength = -1;
        EXPECT_EQ(ReadInfLine(fd, szPiece, &nLength), p.nResult);
        EXPECT_EQ(nLength, p.nLength);
        EXPECT_EQ(nLength ? szPiece[nLength - 1] : '\0', p.cLast);
        EXPECT_EQ(szPiece[nLength], '\0');
    }
    _close(fd);
    DeleteFileA(path.c_str());
}
