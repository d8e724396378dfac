// The uninstall in two processes: "UnInstall" copies the installer out of
// the installation folder and starts the copy with "UnInstall2", which asks
// twice and then removes the service, the folder, the printers and the
// shortcuts.
#include "uninstall.h"

#include <cstring>

#include "../common/access_rights.h"
#include "../common/journal.h"
#include "../common/makepath.h"
#include "../common/platform_table.h"
#include "../common/sessionlog.h"
#include "../common/shellopen.h"
#include "../common/sysdll.h"
#include "../printer/printers.h"
#include "../shell/msgbox.h"
#include "../shell/process.h"
#include "../shell/settings.h"
#include "../shell/shortcuts.h"
#include "../shell/waits.h"
#include "uninstalldlg.h"
#include "../common/texts.h"

namespace
{

// The quiet uninstall's first process waits for the result, so that a
// deployment tool that waits for the process it started gets it.
void RunQuietCopy(HWND hMainWnd, const char *pszCopy)
{
    InstallSettingsRecord &s = InstallSettings;
    char szArgument[64];
    FormatQuietUninstallHandOver(szArgument, sizeof szArgument,
                                 DWORD(reinterpret_cast<ULONG_PTR>(hMainWnd)));
    DWORD dwExitCode = DWORD(EXIT_FAILED);
    if (!RunProgramAndWait(hMainWnd, pszCopy, szArgument, s.szWorkDir, SW_SHOWNORMAL,
                           &s.bResultHandedBack, &dwExitCode))
        return;
    // Without a result handed back, the copy ended early: its exit code says
    // why, or, when it is none of the run's (a crash), that it failed.
    if (!s.bResultHandedBack)
        s.nExitCode = ChainedExitCode(dwExitCode);
    LogText(TXT_QUIET_UNINSTALL_S_S, pszCopy, szArgument, s.nExitCode);
}

// The first process runs the program file that the installation folder
// still holds: it gets the result, and once it has ended the file and the
// folder go.
void HandBackToCaller()
{
    InstallSettingsRecord &s = InstallSettings;
    HWND hCaller = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(s.dwCallerWnd));
    DWORD dwPid = 0;
    HANDLE hProcess = nullptr;
    if (IsWindow(hCaller) && GetWindowThreadProcessId(hCaller, &dwPid))
        hProcess = OpenProcess(SYNCHRONIZE, FALSE, dwPid);
    PostMessageA(hCaller, WM_UNINSTALL_RESULT, WPARAM(s.nExitCode), 0);
    if (hProcess) {
        // A caller that does not end keeps its file; the rest is gone already.
        for (int nWaits = 0; nWaits < 1500 && WaitForSingleObject(hProcess, 0) == WAIT_TIMEOUT;
             nWaits++)
            PumpWait(20);
        CloseHandle(hProcess);
    }
    if (!DeleteTree(s.szThisComputersDir) && PathExists(s.szThisComputersDir))
        LogText(TXT_QUIET_UNINSTALL_S_COULD, s.szThisComputersDir);
}

// Windows lists the product no longer.
void RemoveUninstallEntry()
{
    LONG lResult = RegDeleteKeyA(HKEY_CURRENT_USER, UNINSTALL_ENTRY_KEY);
    if (lResult != ERROR_SUCCESS && lResult != ERROR_FILE_NOT_FOUND) {
        char szErr[512];
        FormatErrorText("Error: ", szErr, sizeof szErr, DWORD(lResult));
        LogText(TXT_UNINSTALL_THE_UNINSTALL_ENTRY, UNINSTALL_ENTRY_KEY, szErr);
    }
}

// The uninstaller's copy runs with administrator rights: where Windows has
// access rights, from a folder made new for this uninstall, with a name
// nobody can guess, in Windows' own temporary folder, which others may add
// to but not change, and that only administrators can write.
const char COPY_FOLDER_PREFIX[] = "vlmu";

bool WindowsTempFolder(char *pszFolder, size_t nCapacity)
{
    char szWindows[MAX_PATH] = "";
    UINT nLength = GetWindowsDirectoryA(szWindows, sizeof szWindows);
    TrimEndBackslash(szWindows);
    return nLength && nLength < sizeof szWindows &&
           FormatN(pszFolder, nCapacity, "%s\\Temp", szWindows) >= 0 && FolderExists(pszFolder);
}

bool MakeCopyFolder(HWND hMainWnd)
{
    InstallSettingsRecord &s = InstallSettings;
    char szFolder[MAX_PATH] = "";
    if (HasAccessRights())
        return WindowsTempFolder(szFolder, sizeof szFolder) &&
               MakePrivateFolder(szFolder, COPY_FOLDER_PREFIX, s.szWorkDir, sizeof s.szWorkDir);
    // Windows 95, 98 and NT 4 shells know no local application data
    // folder: the temporary folder serves there.
    if (ShellFolderPath(hMainWnd, FOLDER_LOCAL_APPDATA, szFolder)) {
        TrimEndBackslash(szFolder);
        FormatN(s.szWorkDir, sizeof s.szWorkDir, "%s\\TEMP\\vlmr", szFolder);
    } else if (DWORD dwLength = GetTempPathA(sizeof szFolder, szFolder);
               dwLength && dwLength < sizeof szFolder) {
        TrimEndBackslash(szFolder);
        FormatN(s.szWorkDir, sizeof s.szWorkDir, "%s\\vlmr", szFolder);
    } else {
        return false;
    }
    MakePath(hMainWnd, s.szWorkDir, true);
    return true;
}

// The copy's folder holds the running copy: it goes at the next restart.
void ScheduleCopyRemoval()
{
    char szCopy[MAX_PATH] = "", szTemp[MAX_PATH];
    DWORD dwLength = GetModuleFileNameA(nullptr, szCopy, sizeof szCopy);
    char *pszName = strrchr(szCopy, '\\');
    if (!HasAccessRights() || !dwLength || dwLength >= sizeof szCopy || !pszName ||
        !WindowsTempFolder(szTemp, sizeof szTemp))
        return;
    *pszName = '\0';
    const char *pszFolder = strrchr(szCopy, '\\');
    // Only a folder of the copy's own making, by its place and name.
    if (!pszFolder || size_t(pszFolder - szCopy) != strlen(szTemp) ||
        !StrStartsNoCase(szCopy, szTemp) || !StrStartsNoCase(pszFolder + 1, COPY_FOLDER_PREFIX) ||
        strlen(pszFolder + 1) != sizeof COPY_FOLDER_PREFIX - 1 + 16)
        return;
    *pszName = '\\';
    typedef BOOL(WINAPI * MoveFileExFn)(LPCSTR, LPCSTR, DWORD);
    auto pfnMove = LoadedFunction<MoveFileExFn>("kernel32.dll", "MoveFileExA");
    bool bOk = pfnMove && pfnMove(szCopy, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    *pszName = '\0';
    bOk = bOk && pfnMove(szCopy, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    LogText(TXT_UNINSTALL_THE_COPY_S, szCopy,
            bOk ? TextOf(TXT_GOES_AT_THE_NEXT) : TextOf(TXT_COULD_NOT_BE_MARKED));
}

} // namespace

void RelaunchUninstall(HWND hMainWnd)
{
    InstallSettingsRecord &s = InstallSettings;
    PumpWait(128);
    StrCopyN(s.szSourceDir, s.szThisComputersDir, sizeof s.szSourceDir);
    if (!MakeCopyFolder(hMainWnd)) {
        ShowMessage(hMainWnd, TextOf(TXT_UNABLE_TO_ACCESS_A), CAPTION_PRODUCT,
                    MB_OK | MB_ICONINFORMATION);
        EndDialog(hMainWnd, IDCANCEL);
        return;
    }
    s.nExitCode = EXIT_FAILED; // unless the copy runs and says otherwise
    char szTarget[MAX_PATH], szSource[MAX_PATH];
    FormatN(szTarget, sizeof szTarget, "%s\\%s", s.szWorkDir, INSTALLER_EXE);
    FormatN(szSource, sizeof szSource, "%s\\%s", s.szSourceDir, INSTALLER_EXE);
    bool bNewFolder = HasAccessRights();
    if (!PathExists(szSource)) {
        if (bNewFolder)
            RemoveDirectoryA(s.szWorkDir);
        ShowMessageF(hMainWnd, CAPTION_INSTALL, MB_OK | MB_ICONERROR, TextOf(TXT_SOURCE_FILE_S_IS),
                     szSource);
        EndDialog(hMainWnd, IDCANCEL);
        return;
    }
    // Windows 9x's one folder may hold an earlier copy; a new one holds nothing.
    if (!bNewFolder) {
        SetFileAttributesA(szTarget, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(szTarget);
    }
    if (!CopyFileA(szSource, szTarget, bNewFolder)) {
        if (bNewFolder)
            RemoveDirectoryA(s.szWorkDir);
        ShowMessageF(hMainWnd, CAPTION_INSTALL, MB_OK | MB_ICONERROR,
                     TextOf(TXT_COPYING_FROM_S_COPYING), szSource, szTarget, szTarget);
    } else if (s.bSilent)
        RunQuietCopy(hMainWnd, szTarget);
    else // started by the run itself, which hands its lock to the copy
        RunProgram(hMainWnd, szTarget, "UnInstall2", s.szWorkDir, SW_SHOWNORMAL);
    EndDialog(hMainWnd, IDCANCEL);
}

void RunUninstall(HWND hMainWnd)
{
    InstallSettingsRecord &s = InstallSettings;
    ScheduleCopyRemoval();
    if (ShowMessageF(hMainWnd, CAPTION_PRODUCT, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION,
                     TextOf(TXT_DO_YOU_REALLY_WANT), PRODUCT_NAME) != IDYES) {
        EndDialog(hMainWnd, IDCANCEL);
        return;
    }
    PumpWait(1000);
    // What the installations made is read before their folder goes; one
    // made by an earlier version has no journal.
    bool bJournal = JournalLoadInstalled();
    CUninstallDlg dlg;
    if (dlg.DoModal(hMainWnd) != IDOK) {
        s.nExitCode = EXIT_FAILED;
        EndDialog(hMainWnd, IDCANCEL);
        return;
    }
    HCURSOR hPrevious = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    if (s.pszPrinterName)
        DeletePrinterByName(s.pszPrinterName);
    if (s.byWinType >= WinNT3 && s.byWinType < WinVista && s.nWinBits == 32)
        DeletePrinterByName("Quandermill Vista Fax");
    // Then the printer's driver, its port, their profile entries and what
    // else the installations made outside the folder, by their journal.
    if (bJournal)
        JournalUninstall();
    RemoveUninstallEntry();
    RemoveAllShortcuts(hMainWnd, 64);
    SetCursor(hPrevious);
    if (dlg.TreeDeleted()) {
        ShowMessageF(hMainWnd, CAPTION_PRODUCT, MB_OK | MB_ICONINFORMATION,
                     TextOf(TXT_S_HAS_BEEN_UNINSTALLED_2), PRODUCT_NAME);
    } else {
        // The rest was removed; the folder's remains are told, not hidden.
        char szErr[512];
        FormatErrorText("", szErr, sizeof szErr, dlg.m_failure.dwError);
        LogText(TXT_UNINSTALL_S_REMAINS_S, s.szThisComputersDir, dlg.m_failure.szPath, szErr);
        ShowMessageF(hMainWnd, CAPTION_PRODUCT, MB_OK | MB_ICONWARNING,
                     TextOf(TXT_S_HAS_BEEN_UNINSTALLED), PRODUCT_NAME, s.szThisComputersDir,
                     dlg.m_failure.szPath, szErr);
    }
    s.nExitCode = dlg.TreeDeleted() ? EXIT_DONE : EXIT_FAILED;
    if (s.dwCallerWnd)
        HandBackToCaller();
    EndDialog(hMainWnd, IDOK);
}
