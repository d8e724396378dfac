// CUninstallDlg: the confirmation of the uninstall.
#include "uninstalldlg.h"

#include "../../resources/resource.h"
#include "../../resources/uninstall.h"
#include "../common/makepath.h"
#include "../common/profile.h"
#include "../shell/msgbox.h"
#include "../shell/settings.h"
#include "uninstall.h"
#include "../common/texts.h"

// Shows which folder will go, then on Finish removes the service, if configured, and the folder.
// IDCANCEL makes RunUninstall stop with EXIT_FAILED; IDOK lets it go on to printers and shortcuts.
BOOL CUninstallDlg::OnInitDialog()
{
    SetWindowTextA(m_hWnd, PRODUCT_NAME " UnInstall");
    CenterOnDesktop();
    const char *pszDir = InstallSettings.szThisComputersDir;
    if (!FolderExists(pszDir)) {
        ShowMessageF(m_hWnd, CAPTION_PRODUCT, MB_OK | MB_ICONINFORMATION,
                     TextOf(TXT_THE_INSTALLATION_OF_S), PRODUCT_NAME, pszDir);
        EndDialog(m_hWnd, IDCANCEL);
        return TRUE;
    }
    char szText[2048];
    FormatN(szText, sizeof szText, TextOf(TXT_YOU_ARE_UNINSTALLING_S), PRODUCT_NAME, pszDir,
            pszDir);
    SetDlgItemTextA(m_hWnd, IDC_UNINSTALL_TEXT, szText);
    SetFocus(Item(IDC_UNINSTALL_CANCEL));
    m_bTreeDeleted = false;
    // Nobody answers a quiet uninstall: it takes Finish.
    if (InstallSettings.bSilent)
        PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_UNINSTALL_FINISH, BN_CLICKED), 0);
    // FALSE keeps the focus set on Cancel above; TRUE would let Windows move it to the default
    // control.
    return FALSE;
}

bool CUninstallDlg::OnCommand(WORD wId, WORD, HWND)
{
    InstallSettingsRecord &s = InstallSettings;
    if (wId == IDC_UNINSTALL_CANCEL) {
        EndDialog(m_hWnd, IDCANCEL);
        return true;
    }
    if (wId != IDC_UNINSTALL_FINISH)
        return false;
    // The value already in the settings is the default for this read.
    s.bRunAsNtService =
        My_GetPrivateProfileInt("Configure", "RunAsNtService", s.bRunAsNtService, s.szProgramIni);
    if (s.bRunAsNtService == 1) {
        DeleteFaxService(m_hWnd);
        s.bRunAsNtService = 0;
        My_WritePrivateProfileInt("Configure", "RunAsNtService", 0, s.szProgramIni);
    }
    char szCaller[MAX_PATH];
    FormatN(szCaller, sizeof szCaller, "%s\\%s", s.szThisComputersDir, INSTALLER_EXE);
    // DeleteTree leaves clearing the failure record to its caller.
    m_failure = {};
    // With a caller window, the first process still runs from szCaller, so that file is passed
    // over and 1 means all else went; HandBackToCaller deletes the rest later.
    m_bTreeDeleted = s.dwCallerWnd
                         ? DeleteTreeExcept(s.szThisComputersDir, szCaller, &m_failure) == 1
                         : DeleteTree(s.szThisComputersDir, &m_failure) == 1;
    // IDOK even when the folder remains: RunUninstall asks TreeDeleted and reports m_failure.
    EndDialog(m_hWnd, IDOK);
    return true;
}
