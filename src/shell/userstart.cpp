// Starting a program with the rights of the logged-on user.
#include "userstart.h"

#include "../common/sessionlog.h"
#include "../common/shellopen.h"
#include "../common/sysdll.h"
#include "../common/texts.h"

namespace
{

// The process-attribute calls of Vista and later, declared here as the
// headers of the oldest target lack them.
constexpr DWORD_PTR ATTRIBUTE_PARENT_PROCESS = 0x00020000; // PROC_THREAD_ATTRIBUTE_PARENT_PROCESS
constexpr DWORD STARTUP_INFO_EX = 0x00080000;              // EXTENDED_STARTUPINFO_PRESENT

typedef BOOL(WINAPI *InitAttributesFn)(void *, DWORD, DWORD, SIZE_T *);
typedef BOOL(WINAPI *UpdateAttributeFn)(void *, DWORD, DWORD_PTR, void *, SIZE_T, void *, SIZE_T *);
typedef void(WINAPI *DeleteAttributesFn)(void *);
typedef HWND(WINAPI *GetShellWindowFn)();

struct StartupInfoEx {
    STARTUPINFOA si;
    void *pAttributes;
};

bool HasElevation()
{
    DWORD dwVersion = GetVersion();
    return !(dwVersion & 0x80000000) && LOBYTE(LOWORD(dwVersion)) >= 6;
}

// The started process inherits the rights of the process named as its
// parent: the shell's, the logged-on user's own.
bool StartAsChildOf(HANDLE hParent, char *pszCmdLine, const char *pszFolder, DWORD *pdwError)
{
    auto pfnInit =
        LoadedFunction<InitAttributesFn>("kernel32.dll", "InitializeProcThreadAttributeList");
    auto pfnUpdate = LoadedFunction<UpdateAttributeFn>("kernel32.dll", "UpdateProcThreadAttribute");
    auto pfnDelete =
        LoadedFunction<DeleteAttributesFn>("kernel32.dll", "DeleteProcThreadAttributeList");
    SIZE_T nSize = 0;
    if (!pfnInit || !pfnUpdate || !pfnDelete) {
        *pdwError = ERROR_PROC_NOT_FOUND;
        return false;
    }
    pfnInit(nullptr, 1, 0, &nSize);
    void *pAttributes = nSize ? HeapAlloc(GetProcessHeap(), 0, nSize) : nullptr;
    bool bStarted = false;
    if (pAttributes && pfnInit(pAttributes, 1, 0, &nSize)) {
        if (pfnUpdate(pAttributes, 0, ATTRIBUTE_PARENT_PROCESS, &hParent, sizeof hParent, nullptr,
                      nullptr)) {
            StartupInfoEx six = {};
            six.si.cb = sizeof six;
            six.si.dwFlags = STARTF_USESHOWWINDOW;
            six.si.wShowWindow = SW_SHOWNORMAL;
            six.pAttributes = pAttributes;
            PROCESS_INFORMATION pi = {};
            bStarted = CreateProcessA(nullptr, pszCmdLine, nullptr, nullptr, FALSE, STARTUP_INFO_EX,
                                      nullptr, pszFolder, &six.si, &pi) != FALSE;
            if (bStarted) {
                CloseHandle(pi.hThread);
                CloseHandle(pi.hProcess);
            }
        }
        *pdwError = bStarted ? ERROR_SUCCESS : GetLastError();
        pfnDelete(pAttributes);
    } else {
        *pdwError = GetLastError();
    }
    if (pAttributes)
        HeapFree(GetProcessHeap(), 0, pAttributes);
    return bStarted;
}

} // namespace

int StartAsLoggedOnUser(HWND hOwner, const char *pszProgram, const char *pszArgument,
                        const char *pszFolder)
{
    if (!HasElevation())
        return ShellOpen(hOwner, pszProgram, pszArgument, pszFolder, SW_SHOWNORMAL) > 32 ? 1 : 0;
    char szCmdLine[1024];
    FormatN(szCmdLine, sizeof szCmdLine, "\"%s\" %s", pszProgram, pszArgument);
    auto pfnShell = LoadedFunction<GetShellWindowFn>("user32.dll", "GetShellWindow");
    HWND hShell = pfnShell ? pfnShell() : nullptr;
    DWORD dwShell = 0, dwError = ERROR_NOT_FOUND;
    if (hShell)
        GetWindowThreadProcessId(hShell, &dwShell);
    HANDLE hParent = dwShell ? OpenProcess(PROCESS_CREATE_PROCESS, FALSE, dwShell) : nullptr;
    bool bStarted = hParent && StartAsChildOf(hParent, szCmdLine, pszFolder, &dwError);
    if (hParent)
        CloseHandle(hParent);
    else if (dwShell)
        dwError = GetLastError();
    char szErr[256] = "";
    if (!bStarted)
        FormatErrorText(": ", szErr, sizeof szErr, dwError);
    LogText(TXT_S_S_AS_THE, szCmdLine, bStarted ? "started" : "not started",
            static_cast<unsigned long>(dwShell), szErr);
    return bStarted ? 1 : 0;
}
