// State of the test prefix.
#include "bench.h"

#include "windriver.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>
#include <winspool.h>

#include <vector>

std::string BinDir()
{
    char szPath[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, szPath, sizeof szPath);
    std::string path = szPath;
    return path.substr(0, path.find_last_of('\\'));
}

std::string InstallerPath()
{
    return BinDir() + "\\vlminst.exe";
}

void SetWindowsVersion(const std::string &exeName, const char *pszVersion)
{
    std::string key = "Software\\Wine\\AppDefaults\\" + exeName;
    if (!pszVersion || !*pszVersion)
        DeleteRegValue(HKEY_CURRENT_USER, key, "Version");
    else
        WriteRegString(HKEY_CURRENT_USER, key, "Version", pszVersion);
}

void DeleteTestPrinters()
{
    DWORD dwNeeded = 0, dwCount = 0;
    EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &dwNeeded, &dwCount);
    std::vector<BYTE> buf(dwNeeded + 1);
    if (!EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, buf.data(), dwNeeded, &dwNeeded, &dwCount))
        return;
    auto *pInfo = reinterpret_cast<PRINTER_INFO_4A *>(buf.data());
    for (DWORD i = 0; i < dwCount; i++) {
        if (strncmp(pInfo[i].pPrinterName, "Quandermill", 11) != 0)
            continue;
        PRINTER_DEFAULTSA pd = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE hPrinter;
        if (OpenPrinterA(pInfo[i].pPrinterName, &hPrinter, &pd)) {
            DeletePrinter(hPrinter);
            ClosePrinter(hPrinter);
        }
    }
}

void DeleteTestService()
{
    SC_HANDLE hManager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!hManager)
        return;
    if (SC_HANDLE hService = OpenServiceA(hManager, "VelmoraSrv", DELETE)) {
        DeleteService(hService);
        CloseServiceHandle(hService);
    }
    CloseServiceHandle(hManager);
}

void EndStrayPrograms()
{
    static const char *const s_apszNames[] = {
        "vlminst.exe",         "vlmr.exe",           "ctiapi.exe",  "install_probe.exe",
        "modempage_probe.exe", "platform_probe.exe", "notepad.exe", "write.exe",
        "wordpad.exe"};
    HANDLE hSnap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (hSnap == INVALID_HANDLE_VALUE)
        return;
    PROCESSENTRY32 pe = {};
    pe.dwSize = sizeof pe;
    for (BOOL b = Process32First(hSnap, &pe); b; b = Process32Next(hSnap, &pe)) {
        if (pe.th32ProcessID == GetCurrentProcessId())
            continue;
        for (const char *pszName : s_apszNames) {
            if (lstrcmpiA(pe.szExeFile, pszName) != 0)
                continue;
            if (HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pe.th32ProcessID)) {
                TerminateProcess(h, 99);
                WaitForSingleObject(h, 5000);
                CloseHandle(h);
            }
        }
    }
    CloseHandle(hSnap);
}

bool WaitProgramGone(const char *pszExeName, DWORD dwTimeoutMs)
{
    DWORD dwStart = GetTickCount();
    for (;;) {
        HANDLE hSnap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32 pe = {};
        pe.dwSize = sizeof pe;
        bool bRunning = false;
        for (BOOL b = Process32First(hSnap, &pe); b && !bRunning; b = Process32Next(hSnap, &pe))
            bRunning = lstrcmpiA(pe.szExeFile, pszExeName) == 0;
        CloseHandle(hSnap);
        if (!bRunning)
            return true;
        if (GetTickCount() - dwStart >= dwTimeoutMs)
            return false;
        Sleep(20);
    }
}

void ResetState()
{
    EndStrayPrograms();
    MarkCaseStart();
    DeleteTestPrinters();
    DeleteTestService();
    DeleteTreeForTest("C:\\velmora");
    DeleteTreeForTest("C:\\qmfax");
    DeleteTreeForTest("M:\\velmora");
    DeleteTreeForTest("N:\\velmora");
    DeleteTreeForTest("N:\\vlmlog");
    DeleteFileA("N:\\filler.bin");
    DeleteTreeForTest("M:\\work");
    DeleteRegTree(HKEY_CURRENT_USER,
                  "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora");
    SetWindowsVersion("vlminst.exe", nullptr);
    // The uninstaller's copies, and their removal at a restart that never comes.
    for (const std::string &folder : UninstallerCopyFolders())
        DeleteTreeForTest(folder);
    DeleteRegValue(HKEY_LOCAL_MACHINE, SESSION_MANAGER_KEY, "PendingFileRenameOperations");
}

std::vector<std::string> UninstallerCopyFolders()
{
    char szWindows[MAX_PATH] = "";
    GetWindowsDirectoryA(szWindows, sizeof szWindows);
    const std::string temp = std::string(szWindows) + "\\Temp\\";
    std::vector<std::string> folders;
    WIN32_FIND_DATAA fd;
    HANDLE hFind = FindFirstFileA((temp + "vlmu*").c_str(), &fd);
    if (hFind != INVALID_HANDLE_VALUE) {
        do
            folders.push_back(temp + fd.cFileName);
        while (FindNextFileA(hFind, &fd));
        FindClose(hFind);
    }
    return folders;
}

Process::Process(Process &&other) noexcept
{
    *this = std::move(other);
}

Process &Process::operator=(Process &&other) noexcept
{
    std::swap(m_hProcess, other.m_hProcess);
    std::swap(m_dwPid, other.m_dwPid);
    return *this;
}

Process::~Process()
{
    if (!m_hProcess)
        return;
    if (Running()) {
        TerminateProcess(m_hProcess, 99);
        WaitForSingleObject(m_hProcess, 5000);
    }
    CloseHandle(m_hProcess);
}

bool Process::Running() const
{
    return m_hProcess && WaitForSingleObject(m_hProcess, 0) == WAIT_TIMEOUT;
}

DWORD Process::WaitExit(DWORD dwTimeoutMs)
{
    if (WaitForSingleObject(m_hProcess, dwTimeoutMs) != WAIT_OBJECT_0)
        throw DriverError("process " + std::to_string(m_dwPid) + " still running after " +
                          std::to_string(dwTimeoutMs) + " ms");
    DWORD dwCode = 0;
    GetExitCodeProcess(m_hProcess, &dwCode);
    return dwCode;
}

Process StartProcess(const std::string &exe, const std::string &args, const std::string &folder,
                     const std::string &outputFile)
{
    return StartCommandLine("\"" + exe + "\"" + (args.empty() ? "" : " " + args), folder,
                            outputFile);
}

Process StartCommandLine(const std::string &cmd, const std::string &folder,
                         const std::string &outputFile)
{
    std::vector<char> buf(cmd.begin(), cmd.end());
    buf.push_back('\0');
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    HANDLE hOutput = INVALID_HANDLE_VALUE;
    if (!outputFile.empty()) {
        SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
        hOutput = CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa,
                              CREATE_ALWAYS, 0, nullptr);
        if (hOutput == INVALID_HANDLE_VALUE)
            throw DriverError("cannot make " + outputFile);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = si.hStdError = hOutput;
    }
    PROCESS_INFORMATION pi = {};
    BOOL bStarted = CreateProcessA(nullptr, buf.data(), nullptr, nullptr, !outputFile.empty(), 0,
                                   nullptr, folder.empty() ? nullptr : folder.c_str(), &si, &pi);
    DWORD dwError = GetLastError();
    if (hOutput != INVALID_HANDLE_VALUE)
        CloseHandle(hOutput);
    if (!bStarted)
        throw DriverError("cannot start " + cmd + ", error " + std::to_string(dwError));
    CloseHandle(pi.hThread);
    Process p;
    p.m_hProcess = pi.hProcess;
    p.m_dwPid = pi.dwProcessId;
    return p;
}

std::string RunAndCapture(const std::string &exe, const std::string &args, DWORD dwTimeoutMs)
{
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE hRead, hWrite;
    CreatePipe(&hRead, &hWrite, &sa, 0);
    SetHandleInformation(hRead, HANDLE_FLAG_INHERIT, 0);
    std::string cmd = "\"" + exe + "\" " + args;
    std::vector<char> buf(cmd.begin(), cmd.end());
    buf.push_back('\0');
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = hWrite;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, buf.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
        throw DriverError("cannot start " + cmd);
    CloseHandle(hWrite);
    std::string out;
    char chunk[4096];
    DWORD dwRead;
    while (ReadFile(hRead, chunk, sizeof chunk, &dwRead, nullptr) && dwRead)
        out.append(chunk, dwRead);
    CloseHandle(hRead);
    DWORD dwWait = WaitForSingleObject(pi.hProcess, dwTimeoutMs);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (dwWait != WAIT_OBJECT_0)
        throw DriverError(cmd + " did not end in time");
    return out;
}

std::vector<DWORD> ProcessesNamed(const char *pszExe)
{
    std::vector<DWORD> pids;
    HANDLE hSnap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (hSnap == INVALID_HANDLE_VALUE)
        return pids;
    PROCESSENTRY32 pe = {};
    pe.dwSize = sizeof pe;
    for (BOOL b = Process32First(hSnap, &pe); b; b = Process32Next(hSnap, &pe))
        if (!lstrcmpiA(pe.szExeFile, pszExe))
            pids.push_back(pe.th32ProcessID);
    CloseHandle(hSnap);
    return pids;
}

void WaitUntilNoneRuns(const char *pszExe)
{
    for (DWORD dwPid : ProcessesNamed(pszExe))
        if (HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, dwPid)) {
            WaitForSingleObject(h, INFINITE);
            CloseHandle(h);
        }
}

bool FileExists(const std::string &path)
{
    DWORD dwAttr = GetFileAttributesA(path.c_str());
    return dwAttr != INVALID_FILE_ATTRIBUTES && !(dwAttr & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string &path)
{
    DWORD dwAttr = GetFileAttributesA(path.c_str());
    return dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ReadFileBytes(const std::string &path)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw DriverError("cannot read " + path + ", error " + std::to_string(GetLastError()));
    std::string data;
    char chunk[65536];
    DWORD dwRead;
    while (ReadFile(h, chunk, sizeof chunk, &dwRead, nullptr) && dwRead)
        data.append(chunk, dwRead);
    CloseHandle(h);
    return data;
}

std::string WaitForWholeLines(const std::string &path, DWORD dwTimeoutMs)
{
    DWORD dwStart = GetTickCount();
    for (;;) {
        std::string data = FileExists(path) ? ReadFileBytes(path) : "";
        if (data.size() >= 2 && data.compare(data.size() - 2, 2, "\r\n") == 0)
            return data;
        if (GetTickCount() - dwStart > dwTimeoutMs)
            throw DriverError("no whole line in " + path + " after " + std::to_string(dwTimeoutMs) +
                              " ms: [" + data + "]");
        Sleep(20);
    }
}

void WriteFileBytes(const std::string &path, const std::string &data)
{
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw DriverError("cannot write " + path + ", error " + std::to_string(GetLastError()));
    DWORD dwDone;
    WriteFile(h, data.data(), DWORD(data.size()), &dwDone, nullptr);
    CloseHandle(h);
}

void DeleteTreeForTest(const std::string &path)
{
    WIN32_FIND_DATAA fd;
    HANDLE hFind = FindFirstFileA((path + "\\*").c_str(), &fd);
    if (hFind != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string full = path + "\\" + name;
            SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                DeleteTreeForTest(full);
            else
                DeleteFileA(full.c_str());
        } while (FindNextFileA(hFind, &fd));
        FindClose(hFind);
    }
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!RemoveDirectoryA(path.c_str()))
        DeleteFileA(path.c_str()); // a file standing where a folder belongs
}

void MakeFolders(const std::string &path)
{
    for (size_t i = 3; i <= path.size(); i++)
        if (i == path.size() || path[i] == '\\')
            CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
}

bool ReadRegString(HKEY hRoot, const std::string &key, const std::string &value, std::string *pData)
{
    HKEY hKey;
    if (RegOpenKeyExA(hRoot, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return false;
    char szData[4096] = "";
    DWORD dwSize = sizeof szData - 1, dwType;
    LONG lResult = RegQueryValueExA(hKey, value.c_str(), nullptr, &dwType,
                                    reinterpret_cast<BYTE *>(szData), &dwSize);
    RegCloseKey(hKey);
    if (lResult != ERROR_SUCCESS)
        return false;
    if (pData)
        *pData = szData;
    return true;
}

void WriteRegString(HKEY hRoot, const std::string &key, const std::string &value,
                    const std::string &data, DWORD dwType)
{
    HKEY hKey;
    if (RegCreateKeyExA(hRoot, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey,
                        nullptr) != ERROR_SUCCESS)
        throw DriverError("cannot create registry key " + key);
    RegSetValueExA(hKey, value.c_str(), 0, dwType, reinterpret_cast<const BYTE *>(data.c_str()),
                   DWORD(data.size() + 1));
    RegCloseKey(hKey);
}

void DeleteRegValue(HKEY hRoot, const std::string &key, const std::string &value)
{
    HKEY hKey;
    if (RegOpenKeyExA(hRoot, key.c_str(), 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS)
        return;
    RegDeleteValueA(hKey, value.c_str());
    RegCloseKey(hKey);
}

void DeleteRegTree(HKEY hRoot, const std::string &key)
{
    HKEY hKey;
    if (RegOpenKeyExA(hRoot, key.c_str(), 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS)
        return;
    char szSub[256];
    while (RegEnumKeyA(hKey, 0, szSub, sizeof szSub) == ERROR_SUCCESS)
        DeleteRegTree(hKey, szSub);
    RegCloseKey(hKey);
    RegDeleteKeyA(hRoot, key.c_str());
}

void ExpectLongerBy(DWORD dwTookMs, DWORD dwWithoutMs, DWORD dwPauseMs)
{
    EXPECT_GE(dwTookMs, dwWithoutMs + dwPauseMs / 2)
        << "a transition with a pause of " << dwPauseMs << " ms took " << dwTookMs
        << " ms, the same without it " << dwWithoutMs << " ms";
}

int CountOf(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
        n++;
    return n;
}

bool AddTestPrinter(const std::string &name)
{
    static const char DRIVER[] = "Velmora Test Driver";
    DRIVER_INFO_3A driver = {};
    driver.cVersion = 3;
    driver.pName = const_cast<char *>(DRIVER);
    driver.pDriverPath = const_cast<char *>("wineps.drv");
    driver.pDataFile = const_cast<char *>("wineps.drv");
    driver.pConfigFile = const_cast<char *>("wineps.drv");
    AddPrinterDriverA(nullptr, 3, reinterpret_cast<BYTE *>(&driver)); // may exist already
    PRINTER_INFO_2A info = {};
    info.pPrinterName = const_cast<char *>(name.c_str());
    info.pPortName = const_cast<char *>("FILE:");
    info.pDriverName = const_cast<char *>(DRIVER);
    info.pPrintProcessor = const_cast<char *>("WinPrint");
    info.pDatatype = const_cast<char *>("RAW");
    HANDLE h = AddPrinterA(nullptr, 2, reinterpret_cast<BYTE *>(&info));
    if (!h)
        return false;
    ClosePrinter(h);
    return true;
}

bool PrinterExists(const std::string &name)
{
    HANDLE h = nullptr;
    if (!OpenPrinterA(const_cast<char *>(name.c_str()), &h, nullptr))
        return false;
    ClosePrinter(h);
    return true;
}

void DeleteTestPrinter(const std::string &name)
{
    PRINTER_DEFAULTSA defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    if (!OpenPrinterA(const_cast<char *>(name.c_str()), &h, &defaults))
        return;
    DeletePrinter(h);
    ClosePrinter(h);
}

DWORD EndProcessOfWindow(HWND hWnd)
{
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    if (HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, dwPid)) {
        TerminateProcess(h, 99);
        WaitForSingleObject(h, 5000);
        CloseHandle(h);
    }
    return dwPid;
}

bool EndStartedInstaller(DWORD dwTimeoutMs)
{
    try {
        EndProcessOfWindow(WaitForDialog(0, "Velmora Installation", dwTimeoutMs));
        return true;
    } catch (const DriverError &) {
        return false;
    }
}

static int CALLBACK NoteFace(const LOGFONTA *, const TEXTMETRICA *, DWORD, LPARAM lParam)
{
    *reinterpret_cast<bool *>(lParam) = true;
    return 0;
}

std::string MissingWineFonts()
{
    std::string missing;
    HDC hdc = GetDC(nullptr);
    for (const char *pszFace : {"MS Sans Serif", "Tahoma"}) {
        LOGFONTA lf = {};
        lf.lfCharSet = DEFAULT_CHARSET;
        lstrcpynA(lf.lfFaceName, pszFace, LF_FACESIZE);
        bool bFound = false;
        EnumFontFamiliesExA(hdc, &lf, NoteFace, reinterpret_cast<LPARAM>(&bFound), 0);
        if (!bFound)
            missing += std::string(missing.empty() ? "" : ", ") + pszFace;
    }
    ReleaseDC(nullptr, hdc);
    if (missing.empty())
        return "";
    return "Wine has no font " + missing +
           ": install Wine's own fonts (Debian package fonts-wine); text measured in a "
           "substitute font is wider and the layout figures would be wrong";
}

Held::Held(const std::string &path, DWORD dwShare)
{
    h = CreateFileA(path.c_str(), GENERIC_READ, dwShare, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw DriverError("cannot hold " + path);
}

Held::~Held()
{
    CloseHandle(h);
}

std::string SmallDrive()
{
    ULARGE_INTEGER free, total;
    if (!GetDiskFreeSpaceExA("N:\\", &free, &total, nullptr) || total.QuadPart > 2u << 20)
        return "";
    return "N:";
}

void FillDrive(const std::string &drive, DWORD nLeave)
{
    const std::string filler = drive + "\\filler.bin";
    HANDLE h = CreateFileA(filler.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw DriverError("cannot create " + filler);
    SetFilePointer(h, 0, nullptr, FILE_END);
    std::string block(512, 'f');
    for (;;) {
        ULARGE_INTEGER free;
        GetDiskFreeSpaceExA((drive + "\\").c_str(), &free, nullptr, nullptr);
        if (free.QuadPart <= nLeave)
            break;
        DWORD dwWant = DWORD(free.QuadPart - nLeave < block.size() ? free.QuadPart - nLeave
                                                                   : block.size()),
              dwDone = 0;
        if (!WriteFile(h, block.data(), dwWant, &dwDone, nullptr) || dwDone == 0)
            break;
    }
    CloseHandle(h);
}

std::string SystemText(DWORD dwError)
{
    char sz[512] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, dwError, 0,
                   sz, sizeof sz, nullptr);
    std::string text = sz;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

bool IsWow64(HANDLE hProcess)
{
    BOOL bWow64 = FALSE;
    return IsWow64Process(hProcess, &bWow64) && bWow64;
}

bool Windows64()
{
    return sizeof(void *) == 8 || IsWow64(GetCurrentProcess());
}
