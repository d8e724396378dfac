// Running the install progress dialog through install_probe.exe and
// checking what it leaves.
#include "installdriver.h"

#include "bench.h"
#include "windriver.h"

#include "../../../resources/install.h"
#include "install/install_steps.h"
#include "install/payload_catalogue.h"

#include <gtest/gtest.h>

// Runs the install progress dialog in a separate probe process and compares the files, registry
// keys and INI entries it leaves with the payload and driver tables. RunInstall sets the Windows
// version, starts the probe, answers its message boxes and returns what it saw; the Expect
// functions then look at the disk and the registry themselves. CleanUpInstall has to run around a
// case, because the results sit in folders and keys of the prefix that the next case checks too.
// Between calls the code remembers the original PROCESSOR_ARCHITECTURE, saved at the first change
// and written back by the cleanup.
const std::string INSTALL_DIR = "C:\\velmora";
// Built from INSTALL_DIR at program start, so it has to stay below it: objects in one source file
// are initialised in the order they are written.
const std::string INSTALL_INI = INSTALL_DIR + "\\vlmr.ini";
// TITLE is the caption of the progress dialog and BOX that of its message boxes; RunInstall looks
// for the two windows by these texts.
const char TITLE[] = "Velmora Installation 14.10.01";
const char BOX[] = "Velmora Installation";
const char INSTALL_PROBE[] = "install_probe.exe";
const char ENV_KEY[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
const char PORTS_KEY[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Ports";
const char *const ENVIRONMENTS[] = {"Windows NT x86", "Windows x64", "Windows IA64"};
// DriverKeysPresent, Keys and CleanUpInstall walk this table. A driver name absent from it would
// be neither reported nor removed, so a new variant needs its name here.
const char *const DRIVER_NAMES[] = {"Quandermill NT Print to Fax", "Quandermill Vista Fax",
                                    "Quandermill amd64 Fax", "Quandermill ia64 Fax"};
// CleanUpInstall deletes these names from the driver folder of each environment and from its
// sub-folders 1, 2 and 3.
const char *const DRIVER_FILES[] = {"printfax.inf", "qmwlhfax.dll", "qmwlhfax.gpd", "amd64fax.dll",
                                    "amd64fax.gpd", "ia64fax.dll",  "ia64fax.gpd",  "KX_PN_NT.DLL",
                                    "QMY2KPRN.INF", "RASDD.DLL",    "RASDDUI.DLL",  "RASDDUI.HLP"};
// CleanUpInstall deletes these from the system folder whoever put them there, so a name belongs
// here only if the prefix can do without the file.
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

// Any environment other than the two 64-bit names gives w32x86, so a misspelt name ends up in the
// x86 folder rather than failing.
std::string DriverDir(const char *pszEnvironment)
{
    std::string env = pszEnvironment;
    const char *pszFolder = env == "Windows x64"    ? "x64"
                            : env == "Windows IA64" ? "ia64"
                                                    : "w32x86";
    // The spooler's own system32, not the 32-bit programs' system folder.
    return WinDir() + "\\system32\\spool\\drivers\\" + pszFolder;
}

// The id must be in the catalogue. A file in the payload source folder wins; otherwise the one of
// the same name beside the built programs is read.
std::string PayloadBytes(int nId)
{
    std::string name = FindPayload(nId)->pszFileName;
    std::string source = std::string(VLM_TEST_PAYLOAD_DIR) + "\\" + name;
    return ReadFileBytes(FileExists(source) ? source : BinDir() + "\\" + name);
}

// The ASSERT leaves only this function, so a caller's loop goes on to its next file. The bytes are
// compared inside EXPECT_TRUE, which keeps binary contents out of the failure message.
void ExpectPayloadAt(int nId, const std::string &path)
{
    ASSERT_TRUE(FileExists(path)) << path;
    EXPECT_TRUE(ReadFileBytes(path) == PayloadBytes(nId))
        << path << " differs from payload " << nId;
}

// Gives the raw stored bytes, including the terminating zeros of strings, because ExpectDriverKey
// compares them byte for byte. KEY_WOW64_64KEY makes a 32-bit test program read the native view
// instead of the redirected one.
bool ReadRegValue(const std::string &key, const std::string &name, RegValue *pValue)
{
    HKEY hKey;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &hKey) !=
        ERROR_SUCCESS)
        return false;
    BYTE ab[4096];
    DWORD dwSize = sizeof ab;
    LONG l = RegQueryValueExA(hKey, name.c_str(), nullptr, &pValue->dwType, ab, &dwSize);
    RegCloseKey(hKey);
    pValue->data.assign(reinterpret_cast<char *>(ab), dwSize);
    return l == ERROR_SUCCESS;
}

// A key that cannot be opened gives -1, which keeps it apart from a key that exists without values
// (0).
static int CountRegValues(const std::string &key)
{
    HKEY hKey;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &hKey) !=
        ERROR_SUCCESS)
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
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &hKey) !=
        ERROR_SUCCESS)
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
static RegValue Expected(const DriverValue &v)
{
    RegValue r;
    // The table's type constants are used as the registry type numbers themselves, so no
    // translation is needed.
    r.dwType = DWORD(v.type);
    switch (v.type) {
    case ValueSz:
        r.data = std::string(v.pszText) + '\0';
        break;
    case ValueMultiSz:
        // Each string ends in a zero and one more zero ends the list: "a" and "b" are stored as a,
        // 0, b, 0, 0.
        for (int i = 0; i < v.nList; i++)
            r.data += std::string(v.apszList[i]) + '\0';
        r.data += '\0';
        // An empty list has only the closing zero so far; the table's form for it is two zeros.
        if (r.data.size() == 1)
            r.data += '\0';
        break;
    case ValueDword:
        // The four bytes in memory order, as the registry stores a REG_DWORD: 3 becomes 03 00 00
        // 00.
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
    // The equal count together with the loop below proves the key holds nothing beyond the table:
    // each listed value is there, and there is no room for another.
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
    // Filled in the order set, environment, version, name. Keys nests its loops the same way, so a
    // test can compare the two lists directly without sorting.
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

// The value of the prefix, put back by CleanUpInstall.
static std::string s_processorArchitecture;

static std::string ProcessorArchitecture()
{
    std::string value;
    ReadRegString(HKEY_LOCAL_MACHINE, ENV_KEY, "PROCESSOR_ARCHITECTURE", &value);
    return value;
}

void SetProcessorArchitecture(const char *pszValue)
{
    // Saved only while nothing is saved yet; a second change in the same case would otherwise
    // replace the original with the first test value.
    if (s_processorArchitecture.empty())
        s_processorArchitecture = ProcessorArchitecture();
    HKEY hKey;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, ENV_KEY, 0, KEY_ALL_ACCESS, &hKey), ERROR_SUCCESS);
    RegSetValueExA(hKey, "PROCESSOR_ARCHITECTURE", 0, REG_SZ,
                   reinterpret_cast<const BYTE *>(pszValue), DWORD(strlen(pszValue) + 1));
    RegCloseKey(hKey);
}

// Works from any state, including after a case that stopped halfway, since it removes whatever is
// found rather than what a run recorded.
void CleanUpInstall()
{
    ResetState();
    SetWindowsVersion(INSTALL_PROBE, nullptr);
    // The numbered sets go as whole trees. In CurrentControlSet only the driver keys are removed
    // below, because the prefix itself needs the rest of it.
    for (const char *pszSet : {"ControlSet001", "ControlSet002", "ControlSet003"})
        DeleteRegTree(HKEY_LOCAL_MACHINE, std::string("SYSTEM\\") + pszSet);
    for (const char *pszEnv : ENVIRONMENTS)
        for (int n : {2, 3})
            for (const char *pszName : DRIVER_NAMES)
                DeleteRegTree(HKEY_LOCAL_MACHINE,
                              DriverKey("CurrentControlSet", pszEnv, n, pszName));
    DeleteRegValue(HKEY_LOCAL_MACHINE, PORTS_KEY, "C:\\qmfax\\fax");
    for (const char *pszEnv : ENVIRONMENTS) {
        std::string driverDir = DriverDir(pszEnv);
        for (const char *pszSub : {"", "\\1", "\\2", "\\3"})
            for (const char *pszFile : DRIVER_FILES) {
                std::string path = driverDir + pszSub + "\\" + pszFile;
                // DeleteFile refuses a read-only file, so the attribute is cleared first.
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
                RemoveDirectoryA(path.c_str()); // a folder put there by a case
            }
        // RemoveDirectory takes only an empty folder, so a foreign file keeps its folder.
        // Sub-folder 3 is emptied of the listed files but stays.
        RemoveDirectoryA((driverDir + "\\1").c_str());
        RemoveDirectoryA((driverDir + "\\2").c_str());
    }
    for (const char *pszFile : SYSTEM_FILES)
        DeleteFileA((SysDir() + "\\" + pszFile).c_str());
    for (const char *pszFile : {"MSPRINT.INF", "MSPRINT.$$$", "MSPRINT.TMP", "NTPRINT.INF",
                                "NTPRINT.$$$", "NTPRINT.TMP"}) {
        std::string path = WinDir() + "\\inf\\" + pszFile;
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
    }
    if (!s_processorArchitecture.empty())
        SetProcessorArchitecture(s_processorArchitecture.c_str());
    // A copy under this name means a case moved the system's own file aside; it goes back over
    // whatever now has its place.
    std::string saved = SysDir() + "\\msvcr71.dll.saved";
    if (FileExists(saved))
        MoveFileExA(saved.c_str(), (SysDir() + "\\msvcr71.dll").c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::string Bits32Args()
{
    return Windows64() ? "bits=32" : "";
}

// The probe's line for a Windows version and its arguments on this prefix:
// the platform of the version, 32 bits where asked and the prefix's own
// otherwise, and the processor kind of PROCESSOR_ARCHITECTURE on 64-bit
// Windows (2 Itanium, 1 other), 0 on 32-bit Windows.
static std::string ExpectedDetection(const char *pszVersion, const std::string &args)
{
    // A version name that is not listed leaves the type at 0. As an example, "winxp" with
    // "bits=32" on a 64-bit prefix that is not IA64 gives "type=7 bits=32 cpu=1": the argument
    // changes the bits but not the processor.
    static const struct {
        const char *pszVersion;
        unsigned nType;
    } s_aTypes[] = {{"win98", 3},   {"nt351", 4}, {"nt40", 5},  {"win2k", 6}, {"winxp", 7},
                    {"win2003", 8}, {"vista", 9}, {"win7", 10}, {"win8", 10}};
    unsigned nType = 0;
    for (const auto &t : s_aTypes)
        if (strcmp(t.pszVersion, pszVersion) == 0)
            nType = t.nType;
    int nBits = args.find("bits=32") != std::string::npos || !Windows64() ? 32 : 64;
    unsigned nCpu = !Windows64() ? 0 : ProcessorArchitecture() == "IA64" ? 2 : 1;
    return "type=" + std::to_string(nType) + " bits=" + std::to_string(nBits) +
           " cpu=" + std::to_string(nCpu);
}

// Runs the dialog, records the bar and answers each message box with the
// next button of the list (IDOK when the list is used up).
// With bTryToClose, Escape and a close request come in during the run.
RunResult RunInstall(const char *pszVersion, const std::string &args,
                     const std::vector<int> &answers, bool bTryToClose)
{
    // "bits=32" overrides detection: where the prefix is 32-bit Windows it
    // would hide what detection finds.
    EXPECT_TRUE(args.find("bits=32") == std::string::npos || Windows64())
        << "bits=32 on a prefix that plays 32-bit Windows";
    const std::string expected = ExpectedDetection(pszVersion, args);
    // Has to come before the start, so that the probe already finds the version when it asks for
    // it.
    SetWindowsVersion(INSTALL_PROBE, pszVersion);
    RunResult r;
    const std::string output = "C:\\install_probe.out";
    Process p = StartProcess(BinDir() + "\\" + INSTALL_PROBE, args, "C:\\", output);
    HWND hDlg = WaitForDialog(p.Pid(), TITLE);
    if (bTryToClose) {
        // IDCANCEL is what a dialog receives for Escape. Both messages are posted, so the test
        // does not wait for the dialog to handle them.
        PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
        PostMessageA(hDlg, WM_CLOSE, 0, 0);
    }
    DWORD dwStart = GetTickCount();
    while (p.Running()) {
        // The 60 seconds count from the dialog's appearance. The unsigned difference stays right
        // when the tick counter wraps.
        if (GetTickCount() - dwStart > 60000)
            throw DriverError("the install run did not end within 60 s");
        if (HWND hBox = FindDialog(p.Pid(), BOX)) {
            size_t n = r.boxes.size();
            r.boxes.push_back(MessageBoxText(hBox));
            // With answers {IDNO} and two boxes, the first gets IDNO and the second IDOK.
            PostClick(hBox, n < answers.size() ? answers[n] : IDOK);
            // Without this wait the next pass could find the same box again, record it twice and
            // use up an answer.
            WaitGone(hBox);
            continue;
        }
        HWND hBar = GetDlgItem(hDlg, IDC_INSTALL_BAR);
        if (hBar) {
            int nLen = GetWindowTextLengthA(hBar);
            // Only changes are recorded: lengths 0, 0, 3, 3, 5 become 0, 3, 5. IsWindow is asked
            // after the length, because a bar destroyed in between would read as 0 and look like a
            // step back.
            if (IsWindow(hBar) && (r.bars.empty() || r.bars.back() != nLen))
                r.bars.push_back(nLen);
        }
        Sleep(2);
    }
    r.dwExit = p.WaitExit();
    std::string text = ReadFileBytes(output);
    DeleteFileA(output.c_str());
    // Other output before the line is skipped. If the probe wrote no such line, detected stays
    // empty and the comparison below fails.
    size_t nLine = text.find("type=");
    if (nLine != std::string::npos)
        r.detected = text.substr(nLine, text.find_first_of("\r\n", nLine) - nLine);
    EXPECT_EQ(r.detected, expected) << pszVersion << " " << args;
    return r;
}

// Section [Configure] of vlmr.ini as its key names in file order.
std::vector<std::string> ConfigureKeys()
{
    std::string ini = ReadFileBytes(INSTALL_INI);
    size_t pos = ini.find("[Configure]\r\n");
    std::vector<std::string> keys;
    if (pos == std::string::npos)
        return keys;
    // The length of "[Configure]" and its line end, 11 + 2.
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
    // The default text tells an absent key from one that is present but empty.
    char sz[512] = "";
    GetPrivateProfileStringA(pszSection, pszKey, "<missing>", sz, sizeof sz, INSTALL_INI.c_str());
    return sz;
}

// The payload files of steps 2 to 33 in their folders.
void ExpectStepPayload(bool bRuntimeWritten)
{
    for (int nStep = 2; nStep <= INSTALL_STEPS; nStep++) {
        // Steps without a payload file give null and are passed over.
        const PayloadEntry *p = PayloadOfStep(nStep);
        if (!p)
            continue;
        const char *pszSub = p->folder == FolderMessages  ? "\\messages"
                             : p->folder == FolderFaxNums ? "\\faxnums"
                             : p->folder == FolderData    ? "\\data"
                                                          : "";
        std::string path = INSTALL_DIR + pszSub + "\\" + p->pszFileName;
        // Payload 150 is the one file whose presence depends on the run: without bRuntimeWritten
        // it must be absent.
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
            ExpectPayloadAt(f.nId, INSTALL_DIR + "\\" + f.pszPath);
        else
            EXPECT_FALSE(FileExists(INSTALL_DIR + "\\" + f.pszPath)) << f.pszPath;
    }
    // Checked apart from the files, since an empty folder left behind would pass the loop above.
    if (!bPresent) {
        EXPECT_FALSE(FolderExists(INSTALL_DIR + "\\printfax"));
    }
}

// Payloads 167 to 171 belong together: all are expected directly in the installation folder, or
// none.
void ExpectNtFiles(bool bPresent)
{
    for (int nId = 167; nId <= 171; nId++) {
        std::string path = INSTALL_DIR + "\\" + FindPayload(nId)->pszFileName;
        if (bPresent)
            ExpectPayloadAt(nId, path);
        else
            EXPECT_FALSE(FileExists(path)) << path;
    }
}

void ExpectDriverDirFiles(const DriverVariantInfo &info)
{
    std::string dir = DriverDir(info.pszEnvironment);
    // The version number names the sub-folder: version 3 of "Windows x64" is expected in x64 and
    // again in x64\3.
    std::string sub = dir + "\\" + std::to_string(info.nVersion);
    for (int i = 0; i < info.nFiles; i++) {
        const char *pszName = FindPayload(info.anFileIds[i])->pszFileName;
        ExpectPayloadAt(info.anFileIds[i], dir + "\\" + pszName);
        ExpectPayloadAt(info.anFileIds[i], sub + "\\" + pszName);
        for (const char *pszEnv : ENVIRONMENTS) {
            if (strcmp(pszEnv, info.pszEnvironment) != 0) {
                EXPECT_FALSE(FileExists(DriverDir(pszEnv) + "\\" + pszName))
                    << pszName << " also in " << pszEnv;
            }
        }
    }
}

void MakeControlSets()
{
    // One value under Control is enough to make the set exist; CleanUpInstall removes both sets
    // again.
    WriteRegString(HKEY_LOCAL_MACHINE, "SYSTEM\\ControlSet001\\Control", "Made", "by test");
    WriteRegString(HKEY_LOCAL_MACHINE, "SYSTEM\\ControlSet002\\Control", "Made", "by test");
}

std::vector<std::string> Keys(const std::vector<DriverVariant> &variants,
                              std::vector<const char *> sets)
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
