// Starting programs and closing a running fax application.
#include "process.h"

#include "../common/profile.h"
#include "../common/vendor.h"
#include "msgbox.h"
#include "settings.h"
#include "waits.h"

// The fax application keeps its window handle under [Handles] TransHandle of
// its configuration file while it runs and writes 0 when it ends.
static DWORD ReadRunningApp()
{
    InstallSettings.hRunningApp = My_GetPrivateProfileULong(
        "Handles", "TransHandle", InstallSettings.hRunningApp, InstallSettings.szProgramIni);
    return InstallSettings.hRunningApp;
}

void CloseRunningApp(HWND hOwner)
{
    if (!ReadRunningApp())
        return;
    HWND hApp = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(InstallSettings.hRunningApp));
    PostMessageA(hApp, WM_COMMAND, MAKEWPARAM(ID_CLOSE_APP, 0), 0);
    ShowMessageF(hOwner, CAPTION_PRODUCT, MB_OK,
                 "Closing [%s] as it can not be running while doing this operation...",
                 PRODUCT_NAME);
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
    if (CreateProcessA(nullptr, szCmdLine, nullptr, nullptr, FALSE, 0, nullptr, pszFolder, &si,
                       &pi)) {
        CloseHandle(pi.hThread);
        return pi.hProcess;
    }
    ShowMessageF(hOwner, CAPTION_PRODUCT, MB_OK | MB_ICONERROR,
                 "Unable to Execute:\n%s\n\nCreateProcess returned FALSE.\n\n%s", szCmdLine,
                 VLM_SUPPORT_LINE);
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
