// CInstUnInstDlg: the installer's main window.
#include "mainwnd.h"

#include "../../resources/resource.h"
#include "../common/sessionlog.h"
#include "finish.h"
#include "process.h"
#include "settings.h"

CInstUnInstDlg::CInstUnInstDlg() : CDialog(IDD_MAIN) {}

BOOL CInstUnInstDlg::OnInitDialog()
{
    SetProgramIcons();
    InstallSettings.hMainWnd = m_hWnd;
    CenterOnDesktop();
    InstallSettingsRecord &s = InstallSettings;
    char *const apszPaths[] = {s.szThisComputersDir, s.szServerDrive, s.szFaxInDir,
                               s.szServerDir,        s.szFaxmailDir,  s.szFaxmailPort};
    ApplyWindowsDrive(apszPaths, sizeof apszPaths / sizeof apszPaths[0]);
    CloseRunningApp(m_hWnd);

    switch (s.runMode) {
    case RunUnInstall:
        RelaunchUninstall(m_hWnd);
        break;
    case RunUnInstall2:
        ShowMaximisedWithTitle("%s UnInstalling", ID_START_UNINSTALL);
        break;
    case RunStartInstall:
        ShowMaximisedWithTitle("%s Installation", ID_START_INSTALL);
        break;
    default:
        // The first-stage copy and the uninstall relaunch hand over to
        // another process; this one ends.
        EndDialog(m_hWnd, IDOK);
        break;
    }
    return TRUE;
}

void CInstUnInstDlg::ShowMaximisedWithTitle(const char *pszFormat, WORD wCommand)
{
    char szTitle[128];
    FormatN(szTitle, sizeof szTitle, pszFormat, PRODUCT_NAME);
    SetWindowTextA(m_hWnd, szTitle);
    ShowWindow(m_hWnd, SW_SHOWMAXIMIZED);
    m_bKeepMaximised = true;
    UpdateWindow(m_hWnd);
    PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(wCommand, 0), 0);
}

bool CInstUnInstDlg::OnCommand(WORD wId, WORD, HWND)
{
    if (wId == ID_START_UNINSTALL) {
        RunUninstall(m_hWnd);
        return true;
    }
    return wId == ID_START_INSTALL;
}

bool CInstUnInstDlg::OnMessage(UINT uMsg, WPARAM wParam, LPARAM, INT_PTR &)
{
    // Some dialog managers show a modal dialog normally once its queue first
    // runs empty, undoing the maximised start; maximise it once more.
    if (uMsg == WM_SIZE && wParam == SIZE_RESTORED && m_bKeepMaximised) {
        m_bKeepMaximised = false;
        PostMessageA(m_hWnd, WM_MAXIMISE_AGAIN, 0, 0);
    } else if (uMsg == WM_MAXIMISE_AGAIN) {
        ShowWindow(m_hWnd, SW_SHOWMAXIMIZED);
        return true;
    }
    if (uMsg == WM_DESTROY)
        WriteSessionLog(1, 1, "%s, Version %s, Install[%lu] ending", PRODUCT_NAME, PRODUCT_VERSION,
                        static_cast<unsigned long>(InstallSettings.dwInstallStamp));
    return false;
}
