// The install run under Wine through the real dialog 210 (install_probe.exe
// runs it the way the wizard leaves InstallSettings): the payload files, the
// printer driver of every platform row, the configuration keys, the progress
// bar and the failure rules. The 64-bit build detects 64-bit Windows; the
// 32-bit rows are run with "bits=32", which the probe applies after detection.
#include "bench.h"
#include "windriver.h"

#include "../../resources/install.h"

#include "install/install_steps.h"
#include "install/payload_catalogue.h"
#include "printer/driver_variants.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{

const std::string DIR = "C:\\velmora";
const std::string INI = DIR + "\\vlmr.ini";
const char TITLE[] = "Velmora Installation 14.10.01";
const char BOX[] = "Velmora Installation";
const char PROBE[] = "install_probe.exe";
const char ENV_KEY[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
const char PORTS_KEY[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Ports";
const char *const ENVIRONMENTS[] = {"Windows NT x86", "Windows x64", "Windows IA64"};
const char *const DRIVER_NAMES[] = {"Quandermill NT Print to Fax", "Quandermill Vista Fax",
                                    "Quandermill amd64 Fax", "Quandermill ia64 Fax"};
const char *const DRIVER_FILES[] = {"printfax.inf", "qmwlhfax.dll", "qmwlhfax.gpd", "amd64fax.dll",
                                    "amd64fax.gpd", "ia64fax.dll",  "ia64fax.gpd",  "KX_PN_NT.DLL",
                                    "QMY2KPRN.INF", "RASDD.DLL",    "RASDDUI.DLL",  "RASDDUI.HLP"};
const char *const SYSTEM_FILES[] = {"UNIDRV.dll",   "kx_pn_95.drv", "KX_PN_NT.DLL",
                                    "kx_pn_nt.drv", "PRINTER.INF",  "PRINTER.TMP"};

std::string SysDir()
{
    char sz[MAX_PATH] = "";
    GetSystemDirectoryA(sz, sizeof sz);
    return sz;
}

std::string WinDir()
{
    char sz[MAX_PATH] = "";
    GetWindowsDirectoryA(sz, sizeof sz);
    return sz;
}

std::string DriverDir()
{
    char sz[MAX_PATH] = "";
    DWORD dw = 0;
    GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE *>(sz), sizeof sz, &dw);
    return sz;
}

std::string PayloadBytes(int nId)
{
    std::string name = FindPayload(nId)->pszFileName;
    std::string source = std::string(VLM_TEST_PAYLOAD_DIR) + "\\" + name;
    return ReadFileBytes(FileExists(source) ? source : BinDir() + "\\" + name);
}

void ExpectPayloadAt(int nId, const std::string &path)
{
    ASSERT_TRUE(FileExists(path)) << path;
    EXPECT_TRUE(ReadFileBytes(path) == PayloadBytes(nId))
        << path << " differs from payload " << nId;
}

struct RegValue {
    DWORD dwType = 0;
    std::string data;
};

bool ReadRegValue(const std::string &key, const std::string &name, RegValue *pValue)
{
    HKEY hKey;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return false;
    BYTE ab[4096];
    DWORD dwSize = sizeof ab;
    LONG l = RegQueryValueExA(hKey, name.c_str(), nullptr, &pValue->dwType, ab, &dwSize);
    RegCloseKey(hKey);
    pValue->data.assign(reinterpret_cast<char *>(ab), dwSize);
    return l == ERROR_SUCCESS;
}

int CountRegValues(const std::string &key)
{
    HKEY hKey;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return -1;
    DWORD dwValues = 0;
    RegQueryInfoKeyA(hKey, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &dwValues, nullptr,
                     nullptr, nullptr, nullptr);
    RegCloseKey(hKey);
    return int(dwValues);
}

bool KeyExists(const std::string &key)
{
    HKEY hKey;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return false;
    RegCloseKey(hKey);
    return true;
}

std::string DriverKey(const char *pszSet, const char *pszEnv, int nVersion, const char *pszName)
{
    return std::string("SYSTEM\\") + pszSet + "\\Control\\Print\\Environments\\" + pszEnv +
           "\\Drivers\\Version-" + std::to_string(nVersion) + "\\" + pszName;
}

// The bytes a value of the table is stored as.
RegValue Expected(const DriverValue &v)
{
    RegValue r;
    r.dwType = DWORD(v.type);
    switch (v.type) {
    case ValueSz:
        r.data = std::string(v.pszText) + '\0';
        break;
    case ValueMultiSz:
        for (int i = 0; i < v.nList; i++)
            r.data += std::string(v.apszList[i]) + '\0';
        r.data += '\0';
        if (r.data.size() == 1)
            r.data += '\0';
        break;
    case ValueDword:
        r.data = std::string(reinterpret_cast<const char *>(&v.dwValue), 4);
        break;
    case ValueBinary:
        r.data = std::string(size_t(v.nZeroBytes), '\0');
        break;
    }
    return r;
}

// The variant's key with exactly the table's values, types and bytes.
void ExpectDriverKey(const char *pszSet, DriverVariant variant)
{
    const DriverVariantInfo &info = DriverVariantOf(variant);
    std::string key = DriverKey(pszSet, info.pszEnvironment, info.nVersion, info.pszDriverName);
    SCOPED_TRACE(key);
    ASSERT_TRUE(KeyExists(key));
    DriverValue a[DRIVER_VALUE_MAX];
    int n = DriverValues(variant, "C:\\velmora\\printfax\\printfax.inf", a, DRIVER_VALUE_MAX);
    EXPECT_EQ(CountRegValues(key), n);
    for (int i = 0; i < n; i++) {
        RegValue got, want = Expected(a[i]);
        ASSERT_TRUE(ReadRegValue(key, a[i].pszName, &got)) << a[i].pszName;
        EXPECT_EQ(got.dwType, want.dwType) << a[i].pszName;
        EXPECT_TRUE(got.data == want.data) << a[i].pszName;
    }
}

// Every driver key any variant could write, per control set.
std::vector<std::string> DriverKeysPresent()
{
    std::vector<std::string> keys;
    for (const char *pszSet :
         {"CurrentControlSet", "ControlSet001", "ControlSet002", "ControlSet003"})
        for (const char *pszEnv : ENVIRONMENTS)
            for (int n : {2, 3})
                for (const char *pszName : DRIVER_NAMES)
                    if (KeyExists(DriverKey(pszSet, pszEnv, n, pszName)))
                        keys.push_back(std::string(pszSet) + "|" + pszEnv + "|" +
                                       std::to_string(n) + "|" + pszName);
    return keys;
}

void SetProcessorArchitecture(const char *pszValue)
{
    HKEY hKey;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, ENV_KEY, 0, KEY_ALL_ACCESS, &hKey), ERROR_SUCCESS);
    RegSetValueExA(hKey, "PROCESSOR_ARCHITECTURE", 0, REG_SZ,
                   reinterpret_cast<const BYTE *>(pszValue), DWORD(strlen(pszValue) + 1));
    RegCloseKey(hKey);
}

void CleanUp()
{
    ResetState();
    SetWindowsVersion(PROBE, nullptr);
    for (const char *pszSet : {"ControlSet001", "ControlSet002", "ControlSet003"})
        DeleteRegTree(HKEY_LOCAL_MACHINE, std::string("SYSTEM\\") + pszSet);
    for (const char *pszEnv : ENVIRONMENTS)
        for (int n : {2, 3})
            for (const char *pszName : DRIVER_NAMES)
                DeleteRegTree(HKEY_LOCAL_MACHINE,
                              DriverKey("CurrentControlSet", pszEnv, n, pszName));
    DeleteRegValue(HKEY_LOCAL_MACHINE, PORTS_KEY, "C:\\qmfax\\fax");
    std::string driverDir = DriverDir();
    for (const char *pszSub : {"", "\\1", "\\2", "\\3"})
        for (const char *pszFile : DRIVER_FILES) {
            std::string path = driverDir + pszSub + "\\" + pszFile;
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path.c_str());
            RemoveDirectoryA(path.c_str()); // a folder put there by a case
        }
    RemoveDirectoryA((driverDir + "\\1").c_str());
    RemoveDirectoryA((driverDir + "\\2").c_str());
    for (const char *pszFile : SYSTEM_FILES)
        DeleteFileA((SysDir() + "\\" + pszFile).c_str());
    for (const char *pszFile : {"MSPRINT.INF", "MSPRINT.tmp", "NTPRINT.INF", "NTPRINT.tmp"}) {
        std::string path = WinDir() + "\\inf\\" + pszFile;
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
    }
    SetProcessorArchitecture("AMD64");
    std::string saved = SysDir() + "\\msvcr71.dll.saved";
    if (FileExists(saved))
        MoveFileExA(saved.c_str(), (SysDir() + "\\msvcr71.dll").c_str(), MOVEFILE_REPLACE_EXISTING);
}

struct RunResult {
    DWORD dwExit = 0;
    std::vector<int> bars;          // bar lengths in the order seen
    std::vector<std::string> boxes; // message box texts in order
};

// Runs the dialog, records the bar and answers each message box with the
// next button of the list (IDOK when the list is used up).
// With bTryToClose, Escape and a close request come in during the run.
RunResult RunInstall(const char *pszVersion, const std::string &args,
                     const std::vector<int> &answers = {}, bool bTryToClose = false)
{
    SetWindowsVersion(PROBE, pszVersion);
    RunResult r;
    Process p = StartProcess(BinDir() + "\\" + PROBE, args, "C:\\");
    HWND hDlg = WaitForDialog(p.Pid(), TITLE);
    if (bTryToClose) {
        PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
        PostMessageA(hDlg, WM_CLOSE, 0, 0);
    }
    DWORD dwStart = GetTickCount();
    while (p.Running()) {
        if (GetTickCount() - dwStart > 60000)
            throw DriverError("the install run did not end within 60 s");
        if (HWND hBox = FindDialog(p.Pid(), BOX)) {
            size_t n = r.boxes.size();
            r.boxes.push_back(MessageBoxText(hBox));
            PostClick(hBox, n < answers.size() ? answers[n] : IDOK);
            WaitGone(hBox);
            continue;
        }
        HWND hBar = GetDlgItem(hDlg, IDC_INSTALL_BAR);
        if (hBar) {
            int nLen = GetWindowTextLengthA(hBar);
            if (IsWindow(hBar) && (r.bars.empty() || r.bars.back() != nLen))
                r.bars.push_back(nLen);
        }
        Sleep(2);
    }
    r.dwExit = p.WaitExit();
    return r;
}

// Section [Configure] of vlmr.ini as its key names in file order.
std::vector<std::string> ConfigureKeys()
{
    std::string ini = ReadFileBytes(INI);
    size_t pos = ini.find("[Configure]\r\n");
    std::vector<std::string> keys;
    if (pos == std::string::npos)
        return keys;
    pos += 13;
    while (pos < ini.size() && ini[pos] != '[') {
        size_t end = ini.find("\r\n", pos);
        std::string line = ini.substr(pos, end - pos);
        if (!line.empty())
            keys.push_back(line.substr(0, line.find('=')));
        pos = end + 2;
    }
    return keys;
}

std::string IniValue(const char *pszSection, const char *pszKey)
{
    char sz[512] = "";
    GetPrivateProfileStringA(pszSection, pszKey, "<missing>", sz, sizeof sz, INI.c_str());
    return sz;
}

// The payload files of steps 2 to 33 in their folders.
void ExpectStepPayload(bool bRuntimeWritten)
{
    for (int nStep = 2; nStep <= INSTALL_STEPS; nStep++) {
        const PayloadEntry *p = PayloadOfStep(nStep);
        if (!p)
            continue;
        const char *pszSub = p->folder == FolderMessages  ? "\\messages"
                             : p->folder == FolderFaxNums ? "\\faxnums"
                             : p->folder == FolderData    ? "\\data"
                                                          : "";
        std::string path = DIR + pszSub + "\\" + p->pszFileName;
        if (p->nId == 150 && !bRuntimeWritten)
            EXPECT_FALSE(FileExists(path));
        else
            ExpectPayloadAt(p->nId, path);
    }
}

void ExpectPrintfaxTree(bool bPresent)
{
    struct File {
        int nId;
        const char *pszPath;
    } files[] = {{158, "printfax\\printfax.inf"},        {159, "printfax\\i386\\qmwlhfax.dll"},
                 {160, "printfax\\i386\\qmwlhfax.gpd"},  {161, "printfax\\amd64\\amd64fax.dll"},
                 {162, "printfax\\amd64\\amd64fax.gpd"}, {163, "printfax\\ia64\\ia64fax.dll"},
                 {164, "printfax\\ia64\\ia64fax.gpd"}};
    for (const File &f : files) {
        if (bPresent)
            ExpectPayloadAt(f.nId, DIR + "\\" + f.pszPath);
        else
            EXPECT_FALSE(FileExists(DIR + "\\" + f.pszPath)) << f.pszPath;
    }
    if (!bPresent) {
        EXPECT_FALSE(FolderExists(DIR + "\\printfax"));
    }
}

void ExpectNtFiles(bool bPresent)
{
    for (int nId = 167; nId <= 171; nId++) {
        std::string path = DIR + "\\" + FindPayload(nId)->pszFileName;
        if (bPresent)
            ExpectPayloadAt(nId, path);
        else
            EXPECT_FALSE(FileExists(path)) << path;
    }
}

void ExpectDriverDirFiles(const DriverVariantInfo &info)
{
    std::string sub = DriverDir() + "\\" + std::to_string(info.nVersion);
    for (int i = 0; i < info.nFiles; i++) {
        const char *pszName = FindPayload(info.anFileIds[i])->pszFileName;
        ExpectPayloadAt(info.anFileIds[i], DriverDir() + "\\" + pszName);
        ExpectPayloadAt(info.anFileIds[i], sub + "\\" + pszName);
    }
}

void MakeControlSets()
{
    WriteRegString(HKEY_LOCAL_MACHINE, "SYSTEM\\ControlSet001\\Control", "Made", "by test");
    WriteRegString(HKEY_LOCAL_MACHINE, "SYSTEM\\ControlSet002\\Control", "Made", "by test");
}

std::vector<std::string> Keys(const std::vector<DriverVariant> &variants,
                              std::vector<const char *> sets = {"CurrentControlSet",
                                                                "ControlSet001", "ControlSet002"})
{
    std::vector<std::string> keys;
    for (const char *pszSet : sets)
        for (const char *pszEnv : ENVIRONMENTS)
            for (int n : {2, 3})
                for (const char *pszName : DRIVER_NAMES)
                    for (DriverVariant v : variants) {
                        const DriverVariantInfo &i = DriverVariantOf(v);
                        if (!strcmp(i.pszEnvironment, pszEnv) && i.nVersion == n &&
                            !strcmp(i.pszDriverName, pszName))
                            keys.push_back(std::string(pszSet) + "|" + pszEnv + "|" +
                                           std::to_string(n) + "|" + pszName);
                    }
    return keys;
}

class InstallRun : public ::testing::Test
{
  protected:
    void SetUp() override { CleanUp(); }
    void TearDown() override { CleanUp(); }
};

} // namespace

// The resources of vlminst.exe are the catalogue's files, byte for byte.
TEST_F(InstallRun, PayloadEmbeddedAsCatalogued)
{
    HMODULE hExe = LoadLibraryExA(InstallerPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(hExe, nullptr);
    int nCount = 0;
    EnumResourceNamesA(
        hExe, MAKEINTRESOURCEA(10),
        [](HMODULE, LPCSTR, LPSTR, LONG_PTR lParam) -> BOOL {
            ++*reinterpret_cast<int *>(lParam);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&nCount));
    EXPECT_EQ(nCount, PAYLOAD_COUNT);
    for (int i = 0; i < PAYLOAD_COUNT; i++) {
        const PayloadEntry &e = PayloadCatalogue()[i];
        HRSRC hRes = FindResourceExA(hExe, MAKEINTRESOURCEA(10), MAKEINTRESOURCEA(e.nId),
                                     MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
        ASSERT_NE(hRes, nullptr) << e.nId;
        const char *p = static_cast<const char *>(LockResource(LoadResource(hExe, hRes)));
        std::string data(p, SizeofResource(hExe, hRes));
        EXPECT_TRUE(data == PayloadBytes(e.nId)) << e.nId << " " << e.pszFileName;
    }
    FreeLibrary(hExe);
}

// The template: texts fit in the dialog's font, nothing overlaps.
TEST_F(InstallRun, DialogLayout)
{
    EXPECT_EQ(RunAndCapture(BinDir() + "\\" + PROBE, "layout"), "layout: 0 problems\r\n");
}

// Windows 7 x64: every payload file, the printfax tree, the x64 Vista
// driver in every existing control set, the port, the configuration in
// order, and the bar of every step.
TEST_F(InstallRun, Win7x64CompleteRun)
{
    MakeControlSets();
    // A read-only file at a destination is replaced.
    MakeFolders(DIR);
    WriteFileBytes(DIR + "\\readme.txt", "old");
    SetFileAttributesA((DIR + "\\readme.txt").c_str(), FILE_ATTRIBUTE_READONLY);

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
    EXPECT_EQ(ReadFileBytes(DIR + "\\faxnums\\sample.txt"),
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

// Windows XP, 32-bit: the NT files, then the Version-2 and the Version-3
// key of "Windows NT x86" in every control set that exists.
TEST_F(InstallRun, WinXp32BitRegistersBothNtDrivers)
{
    MakeControlSets();
    RunResult r = RunInstall("winxp", "bits=32");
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
// 64-bit Vista: exactly one variant each, no NT files, no INF.
TEST_F(InstallRun, OneVariantPerProcessor)
{
    struct Case {
        const char *pszVersion, *pszArgs, *pszCpu;
        DriverVariant variant;
    } cases[] = {
        {"winxp", "", "AMD64", VariantXpX64V3},
        {"win2003", "", "IA64", VariantXpIa64V3},
        {"vista", "bits=32", "AMD64", VariantVistaX86V3},
        {"vista", "", "IA64", VariantVistaIa64V3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pszVersion) + " " + c.pszArgs + " " + c.pszCpu);
        CleanUp();
        MakeControlSets();
        SetProcessorArchitecture(c.pszCpu);
        RunResult r = RunInstall(c.pszVersion, c.pszArgs);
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
TEST_F(InstallRun, Nt40EditsNtprintInf)
{
    const std::string inf = WinDir() + "\\inf\\NTPRINT.INF";
    WriteFileBytes(inf, "[Version]\r\nSignature=\"$Windows NT$\"\r\n\r\n[Manufacturer]\r\n"
                        "\"Agfa\"\r\n\"Zebra\"\r\n\r\n[Agfa]\r\n\"Agfa 9000\"=agfa.ppd\r\n");
    CreateDirectoryA((DriverDir() + "\\1").c_str(), nullptr); // the spooler's, on NT 4
    for (int nRun = 1; nRun <= 2; nRun++) {
        SCOPED_TRACE(nRun);
        RunResult r = RunInstall("nt40", "bits=32");
        EXPECT_EQ(r.dwExit, 1u);
        EXPECT_TRUE(r.boxes.empty()) << r.boxes[0];
        ExpectPrintfaxTree(false);
        ExpectNtFiles(true);
        EXPECT_TRUE(DriverKeysPresent().empty());
        ExpectPayloadAt(167, SysDir() + "\\KX_PN_NT.DLL");
        ExpectPayloadAt(167, DriverDir() + "\\KX_PN_NT.DLL");
        ExpectPayloadAt(167, DriverDir() + "\\1\\KX_PN_NT.DLL");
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
TEST_F(InstallRun, Nt40On64BitWindowsAlsoRegistersX64)
{
    WriteFileBytes(WinDir() + "\\inf\\NTPRINT.INF", "[Manufacturer]\r\n\"Agfa\"\r\n");
    CreateDirectoryA((DriverDir() + "\\1").c_str(), nullptr);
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
TEST_F(InstallRun, Nt40WithoutVersion1FolderStops)
{
    RunResult r = RunInstall("nt40", "bits=32");
    EXPECT_EQ(r.dwExit, 2u);
    ASSERT_EQ(r.boxes.size(), 1u);
    std::string path = DriverDir() + "\\1\\KX_PN_NT.DLL";
    EXPECT_EQ(r.boxes[0], "Copying to:\n" + path + "\nThe file could not be copied.\n\no Is " +
                              path + " in use?\no Is your disk full?\n");
    EXPECT_FALSE(FileExists(DIR + "\\vlmr.exe"));
}

// Windows NT 3.51: only the NT 3.5x INF procedure.
TEST_F(InstallRun, Nt351EditsPrinterInf)
{
    WriteFileBytes(SysDir() + "\\PRINTER.INF",
                   "[Options]\r\n\"HP LaserJet\"=rasddui, hppcl, rasdd\r\n");
    CreateDirectoryA((DriverDir() + "\\1").c_str(), nullptr);
    RunResult r = RunInstall("nt351", "bits=32");
    EXPECT_EQ(r.dwExit, 1u);
    EXPECT_TRUE(r.boxes.empty()) << r.boxes[0];
    ExpectPrintfaxTree(false);
    ExpectNtFiles(false);
    EXPECT_TRUE(DriverKeysPresent().empty());
    ExpectPayloadAt(167, SysDir() + "\\KX_PN_NT.DLL");
    ExpectPayloadAt(167, DriverDir() + "\\1\\KX_PN_NT.DLL");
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
TEST_F(InstallRun, Win98EditsMsprintInf)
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
        CleanUp();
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

// A read-only MSPRINT.INF: the copy with the maker's line is made but cannot
// replace it. The configuration writer then clears the attribute for the
// model lines (and leaves its own MSPRINT.TMP, the same name, behind).
TEST_F(InstallRun, Win98ReadOnlyMsprintInfKeepsItsManufacturers)
{
    const std::string inf = WinDir() + "\\inf\\MSPRINT.INF";
    const std::string original = "[Manufacturer]\r\n\"Epson\"\r\n";
    WriteFileBytes(inf, original);
    SetFileAttributesA(inf.c_str(), FILE_ATTRIBUTE_READONLY);
    RunResult r = RunInstall("win98", "");
    EXPECT_EQ(r.dwExit, 1u);
    EXPECT_TRUE(r.boxes.empty()) << r.boxes[0];
    std::string text = ReadFileBytes(inf);
    EXPECT_EQ(text.find(original + "\r\n[Quandermill]\r\n\"Quandermill Print to Fax\"="), 0u)
        << text;
    EXPECT_EQ(CountOf(text, "\"Quandermill\"\r\n"), 0);
    EXPECT_TRUE(FileExists(WinDir() + "\\inf\\MSPRINT.tmp"));
}

// The run-time library is written only when the system folder lacks it.
TEST_F(InstallRun, RuntimeLibraryOnlyWhenAbsent)
{
    std::string dll = SysDir() + "\\msvcr71.dll";
    ASSERT_TRUE(FileExists(dll));
    ASSERT_TRUE(MoveFileA(dll.c_str(), (dll + ".saved").c_str()));
    RunResult r = RunInstall("win7", "");
    EXPECT_EQ(r.dwExit, 1u);
    ExpectPayloadAt(150, DIR + "\\msvcr71.dll");
    ExpectStepPayload(true);
    CleanUp(); // puts the system's library back
    ASSERT_TRUE(FileExists(dll));
    r = RunInstall("win7", "");
    EXPECT_EQ(r.dwExit, 1u);
    EXPECT_FALSE(FileExists(DIR + "\\msvcr71.dll"));
}

// A vlmr.exe in use: step 2 fails, the run ends with Cancel, what came
// before stays, the defaults are not written.
TEST_F(InstallRun, LockedApplicationEndsTheRun)
{
    MakeFolders(DIR);
    const std::string exe = DIR + "\\vlmr.exe";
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
    EXPECT_FALSE(FileExists(DIR + "\\CTIAPI.exe"));
    EXPECT_FALSE(FileExists(DIR + "\\faxnums\\sample.txt"));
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
    ExpectPayloadAt(173, DIR + "\\messages\\sample.cvr"); // step 7
    EXPECT_FALSE(FileExists(DIR + "\\data\\deskof.pcx")); // step 9
    EXPECT_EQ(IniValue("Configure", "WantToolTip"), "<missing>");
    // The bar stopped at step 8.
    ASSERT_FALSE(r.bars.empty());
    EXPECT_EQ(r.bars.back(), ProgressBarLength(8));
}

// A driver file in use stays as it is (keep-if-locked); the run goes on.
TEST_F(InstallRun, LockedDriverFileIsKept)
{
    MakeFolders(DIR + "\\printfax\\i386");
    const std::string dll = DIR + "\\printfax\\i386\\qmwlhfax.dll";
    WriteFileBytes(dll, "loaded driver");
    const std::string spooled = DriverDir() + "\\amd64fax.dll";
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
    ExpectPayloadAt(161, DriverDir() + "\\3\\amd64fax.dll");
    ExpectDriverKey("CurrentControlSet", VariantVistaX64V3);
    EXPECT_EQ(IniValue("Configure", "WantToolTip"), "1");
}

// The companion program is not essential: its failure is only reported.
TEST_F(InstallRun, CompanionProgramFailureIsNotFatal)
{
    MakeFolders(DIR + "\\CTIAPI.exe"); // a folder where the file should go
    RunResult r = RunInstall("win7", "");
    EXPECT_EQ(r.dwExit, 1u);
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0].substr(0, 33), "Copying to:\nC:\\velmora\\CTIAPI.exe");
    EXPECT_EQ(IniValue("Configure", "WantToolTip"), "1");
}

// Vista and later: the first driver file failing asks about permissions;
// Retry asks again, Ignore goes on, Abort stops the variant before the port
// and the keys.
TEST_F(InstallRun, PermissionsQuestionOnVista)
{
    const std::string blocked = DriverDir() + "\\printfax.inf";
    const std::string copyText = "Copying to:\n" + blocked +
                                 "\nThe file could not be copied.\n\no Is " + blocked +
                                 " in use?\no Is your disk full?\n";
    std::string permissions;
    {
        // The text the installer uses, as shown.
        CreateDirectoryA(blocked.c_str(), nullptr);
        RunResult r = RunInstall("win7", "", {IDOK, IDRETRY, IDRETRY, IDRETRY, IDIGNORE});
        EXPECT_EQ(r.dwExit, 1u);
        ASSERT_EQ(r.boxes.size(), 5u);
        EXPECT_EQ(r.boxes[0], copyText);
        permissions = r.boxes[1];
        EXPECT_EQ(permissions.substr(0, 22), "Permissions Problems\n\n");
        for (int i = 2; i <= 4; i++)
            EXPECT_EQ(r.boxes[i], permissions);
        ExpectPayloadAt(161, DriverDir() + "\\amd64fax.dll");
        ExpectPayloadAt(158, DriverDir() + "\\3\\printfax.inf");
        ExpectDriverKey("CurrentControlSet", VariantVistaX64V3);
        RegValue port;
        EXPECT_TRUE(ReadRegValue(PORTS_KEY, "C:\\qmfax\\fax", &port));
    }
    CleanUp();
    {
        CreateDirectoryA(blocked.c_str(), nullptr);
        RunResult r = RunInstall("win7", "", {IDOK, IDABORT});
        EXPECT_EQ(r.dwExit, 1u); // the variant's failure does not end the run
        ASSERT_EQ(r.boxes.size(), 2u);
        EXPECT_EQ(r.boxes[1], permissions);
        EXPECT_FALSE(FileExists(DriverDir() + "\\3\\printfax.inf"));
        EXPECT_FALSE(FileExists(DriverDir() + "\\amd64fax.dll"));
        EXPECT_TRUE(DriverKeysPresent().empty());
        RegValue port;
        EXPECT_FALSE(ReadRegValue(PORTS_KEY, "C:\\qmfax\\fax", &port));
        ExpectPayloadAt(153, DIR + "\\tutorial.ico");
    }
}

// Values carried over from an existing file by the platform page's load,
// and the modem page's COM port.
TEST_F(InstallRun, ExistingConfigurationCarriedOver)
{
    MakeFolders(DIR);
    WriteFileBytes(
        INI, "[Configure]\r\nModem3ComPort=4\r\nModem3Usage=3\r\nModem2FlowControl=2\r\n"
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
