// The install run under Wine through the real dialog 210 (install_probe.exe
// runs it the way the wizard leaves InstallSettings): the embedded payload
// stream, the private folder it is decoded into, the files of a complete run,
// the progress bar, the configuration keys and the failure rules.
#include "bench.h"
#include "installdriver.h"
#include "windriver.h"

#include "common/access_rights.h"
#include "install/install_steps.h"
#include "install/payload.h"
#include "install/payload_catalogue.h"
#include "install/payload_codec.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <set>

namespace
{
class InstallRun : public ::testing::Test
{
  protected:
    void SetUp() override { CleanUpInstall(); }
    void TearDown() override { CleanUpInstall(); }
};
} // namespace

namespace
{

struct Stream {
    PayloadDecodeState state = DecodeDamaged;
    std::vector<PayloadStreamEntry> entries; // in stream order
    std::map<int, std::string> files;        // by id
};

// Decodes a whole packed stream in the installer's pieces.
Stream DecodeAll(const void *p, size_t nSize)
{
    Stream s;
    PayloadDecoder dec;
    if (!PayloadDecodeBegin(dec, p, nSize))
        return s;
    s.entries.assign(dec.pEntries, dec.pEntries + dec.nEntries);
    PayloadDecodeState state = DecodeMore;
    while (state == DecodeMore) {
        PayloadPiece piece;
        state = PayloadDecodeStep(dec, PAYLOAD_PIECE, &piece);
        if (state != DecodeDamaged)
            s.files[dec.pEntries[piece.nEntry].nId].append(
                reinterpret_cast<const char *>(piece.pData), piece.nSize);
    }
    PayloadDecodeEnd(dec);
    s.state = state;
    return s;
}

std::string ResourceBytes(HMODULE hExe, LPCSTR pszName, LPCSTR pszType)
{
    HRSRC hRes =
        FindResourceExA(hExe, pszType, pszName, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    if (!hRes)
        return "";
    return std::string(static_cast<const char *>(LockResource(LoadResource(hExe, hRes))),
                       SizeofResource(hExe, hRes));
}

BOOL CALLBACK KeepResourceName(HMODULE, LPCSTR, LPSTR pszName, LONG_PTR lParam)
{
    reinterpret_cast<std::vector<std::string> *>(lParam)->push_back(
        IS_INTRESOURCE(pszName) ? "#" + std::to_string(reinterpret_cast<UINT_PTR>(pszName))
                                : pszName);
    return TRUE;
}

// The kinds in the order the stream keeps them.
int KindOf(const std::string &name, const PayloadStreamEntry &entry)
{
    std::string ext = name.substr(name.rfind('.'));
    for (char &c : ext)
        c = char(tolower(c));
    if (entry.filter == FilterX86)
        return 0;
    if (ext == ".ico")
        return 3;
    if (ext == ".pcx" || ext == ".dcx")
        return 4;
    for (const char *pszText : {".inf", ".gpd", ".htm", ".txt", ".cvr", ".fbk"})
        if (ext == pszText)
            return 2;
    return 1;
}

} // namespace

// vlminst.exe carries the payload as one solid stream, a raw-data resource
// beside its three packed tables, each a stream of one entry: every file of
// the catalogue is an entry named by its id and decodes byte for byte; the
// programs went through the branch filter and the files lie together by kind.
TEST_F(InstallRun, PayloadEmbeddedAsCatalogued)
{
    HMODULE hExe = LoadLibraryExA(InstallerPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(hExe, nullptr);
    std::vector<std::string> names;
    EnumResourceNamesA(hExe, MAKEINTRESOURCEA(10), KeepResourceName,
                       reinterpret_cast<LONG_PTR>(&names));
    EXPECT_EQ(names, (std::vector<std::string>{"PAYLOAD", "VLMHELP", "VLMMODEMS", "VLMTEXTS"}));
    for (const char *pszTable : {"VLMHELP", "VLMMODEMS", "VLMTEXTS"}) {
        std::string table = ResourceBytes(hExe, pszTable, MAKEINTRESOURCEA(10));
        Stream t = DecodeAll(table.data(), table.size());
        EXPECT_EQ(t.state, DecodeDone) << pszTable;
        EXPECT_EQ(t.entries.size(), 1u) << pszTable;
    }
    std::string packed = ResourceBytes(hExe, PAYLOAD_RESOURCE, MAKEINTRESOURCEA(10));
    Stream s = DecodeAll(packed.data(), packed.size());
    ASSERT_EQ(s.state, DecodeDone);
    ASSERT_EQ(s.entries.size(), size_t(PAYLOAD_COUNT));
    size_t nPlain = 0;
    int nKind = 0;
    for (const PayloadStreamEntry &e : s.entries) {
        const PayloadEntry *p = FindPayload(e.nId);
        ASSERT_NE(p, nullptr) << e.nId;
        EXPECT_TRUE(s.files[e.nId] == PayloadBytes(e.nId)) << e.nId << " " << p->pszFileName;
        bool bProgram = std::string(p->pszFileName).find(".exe") != std::string::npos;
        EXPECT_EQ(e.filter == FilterX86, bProgram) << p->pszFileName;
        EXPECT_GE(KindOf(p->pszFileName, e), nKind) << p->pszFileName;
        nKind = KindOf(p->pszFileName, e);
        nPlain += s.files[e.nId].size();
    }
    EXPECT_LT(packed.size(), nPlain / 2);

    // The product picture, packed the same way in a stream of its own: the
    // 480 x 344 .bmp.
    std::string packedPicture = ResourceBytes(hExe, MAKEINTRESOURCEA(131), RT_PACKED_PICTURE);
    Stream picture = DecodeAll(packedPicture.data(), packedPicture.size());
    ASSERT_EQ(picture.state, DecodeDone);
    ASSERT_EQ(picture.entries.size(), 1u);
    const std::string &bmp = picture.files[131];
    ASSERT_GT(bmp.size(), sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER));
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    const BITMAPINFOHEADER *pInfo =
        reinterpret_cast<const BITMAPINFOHEADER *>(bmp.data() + sizeof(BITMAPFILEHEADER));
    EXPECT_EQ(pInfo->biWidth, 480);
    EXPECT_EQ(pInfo->biHeight, 344);
    FreeLibrary(hExe);
}

// The template: texts fit in the dialog's font, nothing overlaps.
TEST_F(InstallRun, DialogLayout)
{
    ASSERT_EQ(MissingWineFonts(), "");
    EXPECT_EQ(RunAndCapture(BinDir() + "\\" + INSTALL_PROBE, "layout"), "layout: 0 problems\r\n");
}

// Windows 7 x64: every payload file, the printfax tree, the x64 Vista
// driver in every existing control set, the port, the configuration in
// order, and the bar of every step.
TEST_F(InstallRun, Win7x64CompleteRun)
{
    MakeControlSets();
    // A read-only file at a destination is replaced.
    MakeFolders(INSTALL_DIR);
    WriteFileBytes(INSTALL_DIR + "\\readme.txt", "old");
    SetFileAttributesA((INSTALL_DIR + "\\readme.txt").c_str(), FILE_ATTRIBUTE_READONLY);

    RunResult r = RunInstall("win7", "", {}, true); // no way out half-way
    EXPECT_EQ(r.dwExit, 1u);
    EXPECT_TRUE(r.boxes.empty()) << r.boxes[0];
    ExpectStepPayload(false); // the prefix has its own msvcr71.dll
    ExpectPrintfaxTree(true);
    ExpectNtFiles(false);
    ExpectDriverDirFiles(DriverVariantOf(VariantVistaX64V3));
    EXPECT_EQ(DriverKeysPresent(), Keys({VariantVistaX64V3}));
    for (const char *pszSet : {"CurrentControlSet", "ControlSet001", "ControlSet002"})
        ExpectDriverKey(pszSet, VariantVistaX64V3);
    RegValue port;
    ASSERT_TRUE(ReadRegValue(PORTS_KEY, "C:\\qmfax\\fax", &port));
    EXPECT_EQ(port.dwType, DWORD(REG_SZ));
    EXPECT_EQ(port.data, std::string(1, '\0'));
    // No INF of the older platforms is touched.
    EXPECT_FALSE(FileExists(WinDir() + "\\inf\\MSPRINT.INF"));
    EXPECT_FALSE(FileExists(SysDir() + "\\KX_PN_NT.DLL"));

    // Step 3's list.
    EXPECT_EQ(ReadFileBytes(INSTALL_DIR + "\\faxnums\\sample.txt"),
              "\"Quandermill\",\"5550199\",\"Support Desk\",\"Quandermill Tech-support\","
              "\"Field 3\",\"Field 4\",\"Field 5\",\"Field 6\"\r\n5550199\r\n");

    // The bar: every step but 25, in order.
    std::vector<int> bars;
    for (int nStep = 1; nStep <= INSTALL_STEPS; nStep++)
        if (nStep != 25)
            bars.push_back(ProgressBarLength(nStep));
    std::vector<int> seen = r.bars;
    if (!seen.empty() && seen.front() == 0)
        seen.erase(seen.begin());
    EXPECT_EQ(seen, bars);
    EXPECT_EQ(bars.front(), 4);
    EXPECT_EQ(ProgressBarLength(17), 70);
    EXPECT_EQ(bars.back(), 136);

    // The first keys, then the 78 defaults in order.
    EXPECT_EQ(IniValue("CurrentFaxBookEntry", "CurrentRecipient"), "Quandermill");
    EXPECT_EQ(IniValue("CurrentFaxBookEntry", "CurrentField2"), "Send test fax.");
    EXPECT_EQ(IniValue("CurrentFaxBookEntry", "CurrentField6"),
              "Fields 1 - 6 to be used as you see fit. Can be used in mail-merge.");
    std::vector<std::string> keys = ConfigureKeys();
    ASSERT_EQ(keys.size(), 82u);
    EXPECT_EQ(keys[0], "Modem1SendByInternetOk");
    EXPECT_EQ(keys[3], "Modem4SendByInternetOk");
    EXPECT_EQ(keys[4], "WantToolTip");
    EXPECT_EQ(keys[52], "WinType");
    EXPECT_EQ(keys[81], "NotePadPrnDrv");
    EXPECT_EQ(IniValue("Configure", "WinType"), "10");
    EXPECT_EQ(IniValue("Configure", "DftFax"), "C:\\velmora\\sample.dcx");
    EXPECT_EQ(IniValue("Configure", "DftListOfFaxNumbers"), "C:\\velmora\\faxnums\\sample.txt");
}

// The run-time library is written only when the system folder lacks it.
TEST_F(InstallRun, RuntimeLibraryOnlyWhenAbsent)
{
    std::string dll = SysDir() + "\\msvcr71.dll";
    ASSERT_TRUE(FileExists(dll));
    ASSERT_TRUE(MoveFileA(dll.c_str(), (dll + ".saved").c_str()));
    RunResult r = RunInstall("win7", "");
    EXPECT_EQ(r.dwExit, 1u);
    ExpectPayloadAt(150, INSTALL_DIR + "\\msvcr71.dll");
    ExpectStepPayload(true);
    CleanUpInstall(); // puts the system's library back
    ASSERT_TRUE(FileExists(dll));
    r = RunInstall("win7", "");
    EXPECT_EQ(r.dwExit, 1u);
    EXPECT_FALSE(FileExists(INSTALL_DIR + "\\msvcr71.dll"));
}

// A vlmr.exe in use: step 2 fails, the run ends with Cancel, what came
// before stays, the defaults are not written.
TEST_F(InstallRun, LockedApplicationEndsTheRun)
{
    MakeFolders(INSTALL_DIR);
    const std::string exe = INSTALL_DIR + "\\vlmr.exe";
    WriteFileBytes(exe, "running");
    HANDLE h = CreateFileA(exe.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    RunResult r = RunInstall("win7", "");
    CloseHandle(h);
    EXPECT_EQ(r.dwExit, 2u);
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0], "Copying to:\nC:\\velmora\\vlmr.exe\nThe file could not be copied.\n\n"
                          "o Is C:\\velmora\\vlmr.exe in use?\no Is your disk full?\n");
    EXPECT_EQ(ReadFileBytes(exe), "running");
    EXPECT_EQ(ConfigureKeys(),
              (std::vector<std::string>{"Modem1SendByInternetOk", "Modem2SendByInternetOk",
                                        "Modem3SendByInternetOk", "Modem4SendByInternetOk"}));
    EXPECT_EQ(IniValue("CurrentFaxBookEntry", "CurrentRecipient"), "Quandermill");
    ExpectPrintfaxTree(true); // step 1 ran
    EXPECT_FALSE(FileExists(INSTALL_DIR + "\\CTIAPI.exe"));
    EXPECT_FALSE(FileExists(INSTALL_DIR + "\\faxnums\\sample.txt"));
}

// A payload file is written beside the earlier one and takes its place only
// when complete: on a disk that fills up, or with the earlier file held by
// another program at the rename, the earlier file stays byte for byte, the
// "Copying to" message names it, no partial copy is left, and the session
// log gives the real cause.
TEST_F(InstallRun, FailedPayloadWriteKeepsTheEarlierFile)
{
    struct Case {
        const char *pszName;
        std::string folder;
        std::vector<DWORD> causes; // the system's texts of these, one of them
    } cases[] = {
        {"disk full", SmallDrive() + "\\velmora", {ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL}},
        {"held at the rename", INSTALL_DIR, {ERROR_SHARING_VIOLATION, ERROR_ACCESS_DENIED}},
    };
    std::string skipped;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        if (c.folder[0] == '\\') {
            skipped += std::string(c.pszName) + ": no small drive N: (mounting a tmpfs needs root)";
            continue;
        }
        CleanUpInstall();
        MakeFolders(c.folder);
        const std::string exe = c.folder + "\\vlmr.exe", fresh = c.folder + "\\vlmr.NEW";
        const std::string earlier(200000, 'e');
        WriteFileBytes(exe, earlier);
        std::unique_ptr<Held> held;
        if (c.folder == INSTALL_DIR)
            held = std::make_unique<Held>(exe, FILE_SHARE_READ);
        else
            FillDrive(SmallDrive(), 4096);
        Process p = StartProcess(BinDir() + "\\" + INSTALL_PROBE, "extract=132:" + exe, "C:\\");
        EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora Installation", IDOK),
                  "Copying to:\n" + exe + "\nThe file could not be copied.\n\no Is " + exe +
                      " in use?\no Is your disk full?\n");
        EXPECT_EQ(p.WaitExit(), 0u);
        held.reset();
        EXPECT_TRUE(ReadFileBytes(exe) == earlier) << "the earlier file was changed";
        EXPECT_FALSE(FileExists(fresh));
        std::string log = ReadFileBytes(INSTALL_DIR + "\\sessions\\main_log.txt");
        EXPECT_NE(log.find("ExtractPayload(132) could not write [" + exe + "]"), std::string::npos)
            << log;
        bool bCauseLogged = false;
        for (DWORD dwCause : c.causes)
            bCauseLogged =
                bCauseLogged || log.find("Error: " + SystemText(dwCause)) != std::string::npos;
        EXPECT_TRUE(bCauseLogged) << log;
        DeleteFileA("N:\\filler.bin");
    }
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}

// A fax-number folder that cannot be written: step 3 passes silently,
// step 8 ends the run.
TEST_F(InstallRun, MissingFaxNumberFolderStopsAtStep8)
{
    RunResult r = RunInstall("win7", "nofaxnums");
    EXPECT_EQ(r.dwExit, 2u);
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0], "Copying to:\nC:\\velmora\\faxnums\\sample.fbk\nThe file could not be "
                          "copied.\n\no Is C:\\velmora\\faxnums\\sample.fbk in use?\no Is your "
                          "disk full?\n");
    ExpectPayloadAt(173, INSTALL_DIR + "\\messages\\sample.cvr"); // step 7
    EXPECT_FALSE(FileExists(INSTALL_DIR + "\\data\\deskof.pcx")); // step 9
    EXPECT_EQ(IniValue("Configure", "WantToolTip"), "<missing>");
    // The bar stopped at step 8.
    ASSERT_FALSE(r.bars.empty());
    EXPECT_EQ(r.bars.back(), ProgressBarLength(8));
}

// A driver file in use stays as it is (keep-if-locked); the run goes on.
TEST_F(InstallRun, LockedDriverFileIsKept)
{
    MakeFolders(INSTALL_DIR + "\\printfax\\i386");
    const std::string dll = INSTALL_DIR + "\\printfax\\i386\\qmwlhfax.dll";
    WriteFileBytes(dll, "loaded driver");
    const std::string spooled = DriverDir("Windows x64") + "\\amd64fax.dll";
    WriteFileBytes(spooled, "loaded by the spooler");
    HANDLE h1 = CreateFileA(dll.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE h2 = CreateFileA(spooled.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    RunResult r = RunInstall("win7", "");
    CloseHandle(h1);
    CloseHandle(h2);
    EXPECT_EQ(r.dwExit, 1u);
    EXPECT_TRUE(r.boxes.empty()) << r.boxes[0];
    EXPECT_EQ(ReadFileBytes(dll), "loaded driver");
    EXPECT_EQ(ReadFileBytes(spooled), "loaded by the spooler");
    ExpectPayloadAt(161, DriverDir("Windows x64") + "\\3\\amd64fax.dll");
    ExpectDriverKey("CurrentControlSet", VariantVistaX64V3);
    EXPECT_EQ(IniValue("Configure", "WantToolTip"), "1");
}

// The companion program is not essential: its failure is only reported.
TEST_F(InstallRun, CompanionProgramFailureIsNotFatal)
{
    MakeFolders(INSTALL_DIR + "\\CTIAPI.exe"); // a folder where the file should go
    RunResult r = RunInstall("win7", "");
    EXPECT_EQ(r.dwExit, 1u);
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0].substr(0, 33), "Copying to:\nC:\\velmora\\CTIAPI.exe");
    EXPECT_EQ(IniValue("Configure", "WantToolTip"), "1");
}

namespace
{

std::string TempFolder()
{
    char sz[MAX_PATH] = "";
    GetTempPathA(sizeof sz, sz);
    std::string temp = sz;
    if (!temp.empty() && temp.back() == '\\')
        temp.pop_back();
    return temp;
}

std::set<std::string> FolderNames(const std::string &pattern)
{
    std::set<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE hFind = FindFirstFileA(pattern.c_str(), &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return names;
    do
        if (fd.cFileName[0] != '.')
            names.insert(fd.cFileName);
    while (FindNextFileA(hFind, &fd));
    FindClose(hFind);
    return names;
}

} // namespace

// The run decodes the payload once, at its first write, into files of a
// folder of its own in the user's temporary folder, made new for it, that
// only the system and administrators may enter; the run places
// the files from there and the folder goes when the run ends.
TEST_F(InstallRun, DecodedOnceIntoAPrivateFolderThatGoes)
{
    const std::string temp = TempFolder();
    std::set<std::string> before = FolderNames(temp + "\\vlm*");
    MakeFolders(INSTALL_DIR + "\\CTIAPI.exe"); // step 4's message holds the run there
    SetWindowsVersion(INSTALL_PROBE, "win7");
    Process p = StartProcess(BinDir() + "\\" + INSTALL_PROBE, "", "C:\\");
    HWND hBox = WaitForMessageBox(p.Pid(), "Velmora Installation");
    std::vector<std::string> made;
    for (const std::string &name : FolderNames(temp + "\\vlm*"))
        if (!before.count(name))
            made.push_back(name);
    ASSERT_EQ(made.size(), 1u);
    const std::string stage = temp + "\\" + made[0];
    EXPECT_EQ(made[0].size(), 19u) << made[0]; // "vlm" and 16 digits

    std::set<std::string> ids;
    for (int nId = PAYLOAD_FIRST_ID; nId <= PAYLOAD_LAST_ID; nId++) {
        ids.insert(std::to_string(nId));
        EXPECT_TRUE(ReadFileBytes(stage + "\\" + std::to_string(nId)) == PayloadBytes(nId)) << nId;
    }
    EXPECT_EQ(FolderNames(stage + "\\*"), ids);

    PostClick(hBox, IDOK);
    WaitGone(hBox);
    EXPECT_EQ(p.WaitExit(), 1u);
    EXPECT_FALSE(FolderExists(stage));
    // What came after the message, from that folder.
    ExpectPayloadAt(132, INSTALL_DIR + "\\vlmr.exe");
    ExpectPayloadAt(153, INSTALL_DIR + "\\tutorial.ico");
}

// Every such folder is new, under a name nobody can guess, in the user's
// temporary folder (its rights are the private folders' of the rights
// table, checked byte for byte by the unit tests).
TEST_F(InstallRun, PrivateFolderNames)
{
    char szFirst[MAX_PATH], szSecond[MAX_PATH];
    ASSERT_TRUE(MakePrivateTempFolder("vlm", szFirst, sizeof szFirst));
    ASSERT_TRUE(MakePrivateTempFolder("vlm", szSecond, sizeof szSecond));
    EXPECT_STRNE(szFirst, szSecond);
    for (const char *pszFolder : {szFirst, szSecond}) {
        EXPECT_EQ(std::string(pszFolder).rfind(TempFolder() + "\\vlm", 0), 0u) << pszFolder;
        EXPECT_TRUE(FolderExists(pszFolder));
        RemoveDirectoryA(pszFolder);
    }
}

// Values carried over from an existing file by the platform page's load,
// and the modem page's COM port.
TEST_F(InstallRun, ExistingConfigurationCarriedOver)
{
    MakeFolders(INSTALL_DIR);
    WriteFileBytes(
        INSTALL_INI,
        "[Configure]\r\nModem3ComPort=4\r\nModem3Usage=3\r\nModem2FlowControl=2\r\n"
        "Modem4WaitForDialTone=0\r\nTopMost=0\r\nSendFaxTimeConstraintsStartStopMon=77\r\n"
        "PrintFaxPrnDrv=Old Printer,winspool,LPT1:\r\n"
        "NotePadPrnDrv=Old Printer,winspool,LPT1:\r\n[Paths]\r\nServerDrive=c:\r\n");
    RunResult r = RunInstall("win7", "load com=2");
    EXPECT_EQ(r.dwExit, 1u);
    struct Case {
        const char *pszKey, *pszValue;
    } cases[] = {
        {"Modem1ComPort", "2"},
        {"Modem1Usage", "3"},
        {"Modem3ComPort", "4"},
        {"Modem3Usage", "0"},
        {"Modem2FlowControl", "2"},
        {"Modem4WaitForDialTone", "0"},
        {"Modem2ComPort", "0"},
        {"Modem2WaitForDialTone", "1"},
        {"TopMost", "1"},
        {"SendFaxTimeConstraintsStartStopMon", "0"},
        {"PrintFaxPrnDrv", "Old Printer,winspool,LPT1:"},
        {"NotePadPrnDrv", "Old Printer,winspool,LPT1:"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IniValue("Configure", c.pszKey), c.pszValue) << c.pszKey;
}

namespace
{

const std::string DOWNLOAD_DIR = "C:\\vlmdownload";
const char DAMAGED_TEXT[] = "The setup program is damaged";

// A copy of the installer as a broken download leaves it: one byte in the
// middle of the packed payload changed, or the file cut there.
std::string DamagedInstaller(const std::string &folder, bool bCut)
{
    std::string exe = ReadFileBytes(InstallerPath());
    HMODULE hExe = LoadLibraryExA(InstallerPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HRSRC hRes = hExe ? FindResourceA(hExe, PAYLOAD_RESOURCE, MAKEINTRESOURCEA(10)) : nullptr;
    std::string packed;
    if (hRes)
        packed.assign(static_cast<const char *>(LockResource(LoadResource(hExe, hRes))),
                      SizeofResource(hExe, hRes));
    if (hExe)
        FreeLibrary(hExe);
    size_t nAt = packed.size() > 64 ? exe.find(packed) : std::string::npos;
    if (nAt == std::string::npos || exe.find(packed, nAt + 1) != std::string::npos)
        throw DriverError("the payload not found once in the installer");
    if (bCut)
        exe.resize(nAt + packed.size() / 2);
    else
        exe[nAt + packed.size() / 2] ^= 0x01;
    MakeFolders(folder);
    std::string path = folder + "\\vlminst.exe";
    WriteFileBytes(path, exe);
    return path;
}

// Nothing of the installation: no copy of the program, no payload file.
void ExpectNothingInstalled()
{
    EXPECT_FALSE(FileExists(INSTALL_DIR + "\\vlminst.exe"));
    for (int nId = PAYLOAD_FIRST_ID; nId <= PAYLOAD_LAST_ID; nId++) {
        const PayloadEntry *p = FindPayload(nId);
        EXPECT_FALSE(FileExists(INSTALL_DIR + "\\" + p->pszFileName)) << p->pszFileName;
    }
    EXPECT_FALSE(FolderExists(INSTALL_DIR + "\\printfax"));
}

class DamagedDownload : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        CleanUpInstall();
        DeleteTreeForTest(DOWNLOAD_DIR);
    }
    void TearDown() override
    {
        CleanUpInstall();
        DeleteTreeForTest(DOWNLOAD_DIR);
    }
};

} // namespace

// Started from the download: the message, the failed resource in the log,
// and the program is not even copied into the installation folder.
TEST_F(DamagedDownload, ChangedByteIsRefusedBeforeTheFirstStageCopy)
{
    std::string exe = DamagedInstaller(DOWNLOAD_DIR, false);
    Process p = StartProcess(exe, "", "C:\\");
    std::string text = AnswerMessageBox(p.Pid(), "Velmora Installation", IDOK);
    EXPECT_NE(text.find(DAMAGED_TEXT), std::string::npos) << text;
    EXPECT_NE(text.find("download"), std::string::npos) << text;
    EXPECT_EQ(p.WaitExit(), 0u);
    ExpectNothingInstalled();
    EXPECT_NE(ReadFileBytes(INSTALL_DIR + "\\sessions\\main_log.txt")
                  .find("CheckPayload: the payload of [" + exe + "] is damaged: CRC of the stream"),
              std::string::npos);
}

// A file cut short ends inside its resources, which every section table
// still claims: Windows itself refuses to start it ("not a valid Win32
// application"), before any of its code runs.
TEST_F(DamagedDownload, CutFileIsRefusedBeforeItRuns)
{
    std::string exe = DamagedInstaller(DOWNLOAD_DIR, true);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::string cmd = "\"" + exe + "\"";
    BOOL bStarted =
        CreateProcessA(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, "C:\\", &si, &pi);
    DWORD dwError = GetLastError();
    if (bStarted) {
        TerminateProcess(pi.hProcess, 1);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    EXPECT_FALSE(bStarted);
    EXPECT_EQ(dwError, DWORD(ERROR_BAD_EXE_FORMAT));
    EXPECT_FALSE(FolderExists(INSTALL_DIR));
}

// A copy damaged in the installation folder: refused before page 204, so
// the wizard and the install run never start, and the empty configuration
// file the copy made at its start goes again.
TEST_F(DamagedDownload, DamagedCopyStopsBeforeTheFirstPage)
{
    std::string exe = DamagedInstaller(INSTALL_DIR, false);
    Process p = StartProcess(exe, "StartInstall", INSTALL_DIR);
    std::string text = AnswerMessageBox(p.Pid(), "Velmora Installation", IDOK);
    EXPECT_NE(text.find(DAMAGED_TEXT), std::string::npos) << text;
    EXPECT_EQ(p.WaitExit(), 0u);
    for (int nId = PAYLOAD_FIRST_ID; nId <= PAYLOAD_LAST_ID; nId++)
        EXPECT_FALSE(FileExists(INSTALL_DIR + "\\" + FindPayload(nId)->pszFileName));
    EXPECT_FALSE(FileExists(INSTALL_INI));
    EXPECT_NE(ReadFileBytes(INSTALL_DIR + "\\sessions\\main_log.txt")
                  .find("CheckPayload: the payload of [" + exe + "] is damaged"),
              std::string::npos);
}
