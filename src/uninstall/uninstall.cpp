// The uninstall in two processes: "UnInstall" copies the installer out of
// the installation folder and starts the copy with "UnInstall2", which asks
// twice and then removes the service, the folder, the printers and the
// shortcuts.
#include "uninstall.h"

#include <shellapi.h>

#include "../common/makepath.h"
#include "../common/platform_table.h"
#include "../printer/printers.h"
#include "../shell/msgbox.h"
#include "../shell/settings.h"
#include "../shell/shortcuts.h"
#include "../common/sessionlog.h"
#include "../shell/waits.h"
#include "uninstalldlg.h"

namespace
{

const char COPY_FAILED[] = "Copying from:\n%s\nCopying to:\n%s\nThe file could not be copied.\n\no "
                           "Is %s in use?\no Is your disk full?\no You may have specified an "
                           "invalid destination.\n";

} // namespace

void RelaunchUninstall(HWND hMainWnd)
{
    InstallSettingsRecord &s = InstallSettings;
    PumpWait(128);
    StrCopyN(s.szSourceDir, s.szThisComputersDir, sizeof s.szSourceDir);
    // Windows 95, 98 and NT 4 shells know no local application data
    // folder: the temporary folder serves there.
    char szFolder[MAX_PATH] = "";
    if (ShellFolderPath(hMainWnd, FOLDER_LOCAL_APPDATA, szFolder)) {
        TrimEndBackslash(szFolder);
        FormatN(s.szWorkDir, sizeof s.szWorkDir, "%s\\TEMP\\vlmr", szFolder);
    } else if (DWORD dwLength = GetTempPathA(sizeof szFolder, szFolder);
               dwLength && dwLength < sizeof szFolder) {
        TrimEndBackslash(szFolder);
        FormatN(s.szWorkDir, sizeof s.szWorkDir, "%s\\vlmr", szFolder);
    } else {
        ShowMessage(hMainWnd, "Unable to access a folder to install into.", CAPTION_PRODUCT,
                    MB_OK | MB_ICONINFORMATION);
        EndDialog(hMainWnd, IDCANCEL);
        return;
    }
    MakePath(hMainWnd, s.szWorkDir, true);
    char szTarget[MAX_PATH], szSource[MAX_PATH];
    FormatN(szTarget, sizeof szTarget, "%s\\%s", s.szWorkDir, INSTALLER_EXE);
    FormatN(szSource, sizeof szSource, "%s\\%s", s.szSourceDir, INSTALLER_EXE);
    if (!PathExists(szSource)) {
        ShowMessageF(hMainWnd, CAPTION_INSTALL, MB_OK | MB_ICONERROR,
                     "Source File:\n%s\nis missing!", szSource);
        EndDialog(hMainWnd, IDCANCEL);
        return;
    }
    SetFileAttributesA(szTarget, FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(szTarget);
    if (CopyFileA(szSource, szTarget, FALSE))
        ShellExecuteA(hMainWnd, "open", szTarget, "UnInstall2", s.szWorkDir, SW_SHOWNORMAL);
    else
        ShowMessageF(hMainWnd, CAPTION_INSTALL, MB_OK | MB_ICONERROR, COPY_FAILED, szSource,
                     szTarget, szTarget);
    EndDialog(hMainWnd, IDCANCEL);
}

void RunUninstall(HWND hMainWnd)
{
    InstallSettingsRecord &s = InstallSettings;
    if (ShowMessageF(hMainWnd, CAPTION_PRODUCT, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION,
                     "Do you really want to UnInstall %s?", PRODUCT_NAME) != IDYES) {
        EndDialog(hMainWnd, IDCANCEL);
        return;
    }
    PumpWait(1000);
    CUninstallDlg dlg;
    if (dlg.DoModal(hMainWnd) != IDOK) {
        EndDialog(hMainWnd, IDCANCEL);
        return;
    }
    HCURSOR hPrevious = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    if (s.pszPrinterName)
        DeletePrinterByName(s.pszPrinterName);
    if (s.byWinType >= WinNT3 && s.byWinType < WinVista && s.nWinBits == 32)
        DeletePrinterByName("Quandermill Vista Fax");
    RemoveAllShortcuts(hMainWnd, 64);
    SetCursor(hPrevious);
    if (dlg.m_bFolderRemoved) {
        ShowMessageF(hMainWnd, CAPTION_PRODUCT, MB_OK | MB_ICONINFORMATION,
                     "%s has been UnInstalled.", PRODUCT_NAME);
    } else {
        // The rest was removed; the folder's remains are told, not hidden.
        char szErr[512];
        FormatErrorText("", szErr, sizeof szErr, dlg.m_failure.dwError);
        WriteSessionLog(1, 1, "UnInstall: [%s] remains, [%s] could not be deleted: %s",
                        s.szThisComputersDir, dlg.m_failure.szPath, szErr);
        ShowMessageF(hMainWnd, CAPTION_PRODUCT, MB_OK | MB_ICONWARNING,
                     "%s has been UnInstalled, but the folder\n%s\nremains, because\n%s\ncould "
                     "not be deleted: %s\n\nClose the program that uses it, then delete the "
                     "folder.",
                     PRODUCT_NAME, s.szThisComputersDir, dlg.m_failure.szPath, szErr);
    }
    EndDialog(hMainWnd, IDOK);
}
