// Starting programs and closing a running fax application.
#include "process.h"

#include <cstdlib>
#include <cstring>

#include "../common/profile.h"
#include "../common/sysdll.h"
#include "../common/sessionlog.h"
#include "../common/vendor.h"
#include "msgbox.h"
#include "onerun.h"
#include "settings.h"
#include "waits.h"
#include "../common/texts.h"

// The fax application keeps its window handle under [Handles] TransHandle of
// its configuration file while it runs and writes 0 when it ends.
static DWORD ReadRunningApp()
{
    InstallSettings.hRunningApp = My_GetPrivateProfileULong(
        "Handles", "TransHandle", InstallSettings.hRunningApp, InstallSettings.szProgramIni);
    return InstallSettings.hRunningApp;
}

namespace
{

// NT's own list of processes: its entry of a process, as NT 3.51 and every
// later NT lay it out (the times and counters, then the image name and the
// process id).
struct NtProcessEntry {
    ULONG nNextEntryOffset;
    ULONG nThreads;
    LARGE_INTEGER aTimesAndCounters[6];
    USHORT nNameLength; // bytes
    USHORT nNameCapacity;
    PWSTR pszName;
    LONG nBasePriority;
    HANDLE hProcessId;
};

// The image name of a process, without its folder, from NT's own list of
// processes: the one call that NT 3.51 and NT 4 have for it (they lack the
// tool-help calls and ship no process-status library).
bool ProgramFromNtList(DWORD dwPid, char *pszName, DWORD dwCapacity)
{
    typedef LONG(WINAPI * QueryFn)(int, void *, ULONG, ULONG *);
    auto pfnQuery = reinterpret_cast<QueryFn>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (!pfnQuery)
        return false;
    constexpr int PROCESS_LIST = 5;                    // SystemProcessInformation
    constexpr LONG LENGTH_MISMATCH = LONG(0xC0000004); // the list did not fit
    // The list may grow while it is taken: a larger room until it fits.
    for (ULONG nSize = 64 * 1024; nSize <= 16 * 1024 * 1024; nSize *= 2) {
        BYTE *pList = static_cast<BYTE *>(malloc(nSize));
        if (!pList)
            return false;
        ULONG nNeeded = 0;
        LONG nStatus = pfnQuery(PROCESS_LIST, pList, nSize, &nNeeded);
        bool bFound = false;
        for (ULONG nAt = 0; nStatus >= 0 && nAt + sizeof(NtProcessEntry) <= nSize;) {
            const NtProcessEntry *pEntry = reinterpret_cast<const NtProcessEntry *>(pList + nAt);
            if (reinterpret_cast<ULONG_PTR>(pEntry->hProcessId) == dwPid) {
                int nChars =
                    WideCharToMultiByte(CP_ACP, 0, pEntry->pszName, pEntry->nNameLength / 2,
                                        pszName, int(dwCapacity) - 1, nullptr, nullptr);
                pszName[nChars > 0 ? nChars : 0] = '\0';
                bFound = nChars > 0;
                break;
            }
            if (pEntry->nNextEntryOffset == 0)
                break;
            nAt += pEntry->nNextEntryOffset;
        }
        free(pList);
        if (nStatus != LENGTH_MISMATCH)
            return bFound;
    }
    return false;
}

// The program file of a process, by whichever call this Windows has: Vista's
// own, the process-status library (NT 4 and later), or the tool-help
// snapshot (Windows 95, 98, ME and 2000 and later). False when none tells.
bool ProgramOfProcess(DWORD dwPid, char *pszPath, DWORD dwCapacity)
{
    typedef BOOL(WINAPI * QueryNameFn)(HANDLE, DWORD, LPSTR, PDWORD);
    if (auto pfnQuery = LoadedFunction<QueryNameFn>("kernel32.dll", "QueryFullProcessImageNameA")) {
        constexpr DWORD QUERY_LIMITED = 0x1000; // PROCESS_QUERY_LIMITED_INFORMATION
        if (HANDLE hProcess = OpenProcess(QUERY_LIMITED, FALSE, dwPid)) {
            DWORD dwSize = dwCapacity;
            BOOL bOk = pfnQuery(hProcess, 0, pszPath, &dwSize);
            CloseHandle(hProcess);
            if (bOk)
                return true;
        }
    }
    typedef DWORD(WINAPI * ModuleNameFn)(HANDLE, HMODULE, LPSTR, DWORD);
    ModuleNameFn pfnName;
    if (BindFunction(LoadSystemDll("psapi.dll"), "GetModuleFileNameExA", &pfnName)) {
        HANDLE hProcess = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, dwPid);
        bool bOk = hProcess && pfnName(hProcess, nullptr, pszPath, dwCapacity) > 0;
        if (hProcess)
            CloseHandle(hProcess);
        if (bOk)
            return true;
    }
    // Tool help: declared here, as the headers of the oldest target lack it.
    struct ProcessEntry {
        DWORD dwSize, cntUsage, th32ProcessID;
        ULONG_PTR th32DefaultHeapID;
        DWORD th32ModuleID, cntThreads, th32ParentProcessID;
        LONG pcPriClassBase;
        DWORD dwFlags;
        char szExeFile[MAX_PATH];
    };
    typedef HANDLE(WINAPI * SnapshotFn)(DWORD, DWORD);
    typedef BOOL(WINAPI * WalkFn)(HANDLE, ProcessEntry *);
    auto pfnSnapshot = LoadedFunction<SnapshotFn>("kernel32.dll", "CreateToolhelp32Snapshot");
    auto pfnFirst = LoadedFunction<WalkFn>("kernel32.dll", "Process32First");
    auto pfnNext = LoadedFunction<WalkFn>("kernel32.dll", "Process32Next");
    if (!pfnSnapshot || !pfnFirst || !pfnNext)
        return false;
    constexpr DWORD SNAP_PROCESSES = 2; // TH32CS_SNAPPROCESS
    HANDLE hSnap = pfnSnapshot(SNAP_PROCESSES, 0);
    if (hSnap == INVALID_HANDLE_VALUE)
        return false;
    ProcessEntry pe = {};
    pe.dwSize = sizeof pe;
    bool bFound = false;
    for (BOOL b = pfnFirst(hSnap, &pe); b && !bFound; b = pfnNext(hSnap, &pe))
        if (pe.th32ProcessID == dwPid) {
            StrCopyN(pszPath, pe.szExeFile, dwCapacity);
            bFound = true;
        }
    CloseHandle(hSnap);
    return bFound;
}

// Only a window of a running vlmr.exe is asked to close: after a crash the
// handle stored in the configuration may have been given to another program.
bool IsApplicationWindow(HWND hApp)
{
    if (!IsWindow(hApp)) {
        LogText(TXT_CLOSERUNNINGAPP_TRANSHANDLE_LU_IS,
                static_cast<unsigned long>(InstallSettings.hRunningApp));
        return false;
    }
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hApp, &dwPid);
    char szProgram[MAX_PATH] = "";
    // NT 3.51 and NT 4 have no tool-help calls and, as shipped, no
    // process-status library: their own list of processes names it there.
    const InstallSettingsRecord &s = InstallSettings;
    bool bOldNt = s.dwOsPlatformId == VER_PLATFORM_WIN32_NT && s.dwOsMajorVersion < 5;
    // Where Windows tells no program name, the window existing must do.
    if (!(bOldNt ? ProgramFromNtList(dwPid, szProgram, sizeof szProgram)
                 : ProgramOfProcess(dwPid, szProgram, sizeof szProgram)))
        return true;
    const char *pszName = strrchr(szProgram, '\\');
    if (StrEqualNoCase(pszName ? pszName + 1 : szProgram, APP_EXE))
        return true;
    LogText(TXT_CLOSERUNNINGAPP_TRANSHANDLE_LU_IS_2,
            static_cast<unsigned long>(InstallSettings.hRunningApp), szProgram, APP_EXE);
    return false;
}

} // namespace

void CloseRunningApp(HWND hOwner)
{
    if (!ReadRunningApp())
        return;
    HWND hApp = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(InstallSettings.hRunningApp));
    if (!IsApplicationWindow(hApp)) {
        InstallSettings.hRunningApp = 0;
        return;
    }
    PostMessageA(hApp, WM_COMMAND, MAKEWPARAM(ID_CLOSE_APP, 0), 0);
    ShowMessageF(hOwner, CAPTION_PRODUCT, MB_OK, TextOf(TXT_CLOSING_S_AS_IT), PRODUCT_NAME);
    for (int i = 0; i < 11; i++) {
        PumpWait(500);
        if (!ReadRunningApp())
            break;
    }
}

namespace
{

// The started process's handle, or null after the failure message.
HANDLE StartProgram(HWND hOwner, const char *pszProgram, const char *pszArgument,
                    const char *pszFolder, int nShow)
{
    // Quoted, so that a blank in the path cannot start another program.
    char szCmdLine[1024];
    FormatN(szCmdLine, sizeof szCmdLine, "\"%s\" %s", pszProgram, pszArgument);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = WORD(nShow);
    PROCESS_INFORMATION pi = {};
    // The programs started here are the next process of the run's chain and
    // inherit the run; no file of this process is open while they start.
    BOOL bInherit = OpenRunHandOver();
    BOOL bStarted = CreateProcessA(nullptr, szCmdLine, nullptr, nullptr, bInherit, 0, nullptr,
                                   pszFolder, &si, &pi);
    CloseRunHandOver();
    if (bStarted) {
        CloseHandle(pi.hThread);
        return pi.hProcess;
    }
    ShowMessageF(hOwner, CAPTION_PRODUCT, MB_OK | MB_ICONERROR, TextOf(TXT_UNABLE_TO_EXECUTE_S),
                 szCmdLine, VLM_SUPPORT_LINE);
    return nullptr;
}

} // namespace

int RunProgram(HWND hOwner, const char *pszProgram, const char *pszArgument, const char *pszFolder,
               int nShow)
{
    HANDLE hProcess = StartProgram(hOwner, pszProgram, pszArgument, pszFolder, nShow);
    if (!hProcess)
        return 0;
    CloseHandle(hProcess);
    return 1;
}

int RunProgramAndWait(HWND hOwner, const char *pszProgram, const char *pszArgument,
                      const char *pszFolder, int nShow, const int *pbStop, DWORD *pdwExitCode)
{
    HANDLE hProcess = StartProgram(hOwner, pszProgram, pszArgument, pszFolder, nShow);
    if (!hProcess)
        return 0;
    while (WaitForSingleObject(hProcess, 0) == WAIT_TIMEOUT && !(pbStop && *pbStop))
        PumpWait(20);
    if (!GetExitCodeProcess(hProcess, pdwExitCode))
        *pdwExitCode = STILL_ACTIVE;
    CloseHandle(hProcess);
    return 1;
}
