// CInstUnInstDlg: the installer's main window. Its opening checks the
// installation folder and hands over to the mode's work; the installation
// wizard runs inside its command handler.
#include "mainwnd.h"

#include <io.h>
#include <sys/stat.h>

#include "../../resources/resource.h"
#include "../common/access_rights.h"
#include "../common/journal.h"
#include "../common/makepath.h"
#include "../common/sessionlog.h"
#include "../install/filecopy.h"
#include "../install/installrun.h"
#include "../install/payload.h"
#include "../pages/modempage.h"
#include "../pages/wizardpages.h"
#include "finish.h"
#include "msgbox.h"
#include "printer_choice.h"
#include "process.h"
#include "settings.h"
#include "unattended.h"
#include "waits.h"
#include "wizard_table.h"
#include "../common/texts.h"

namespace
{

constexpr int PRODUCT_WIDTH = 480, PRODUCT_HEIGHT = 344;

// Logs one failed check with the reason the system gives for it.
void LogCheck(const char *pszFormat, const char *pszPath, DWORD dwError)
{
    char szReason[512], szLine[1024];
    FormatErrorText("reason: ", szReason, sizeof szReason, dwError);
    FormatN(szLine, sizeof szLine, pszFormat, pszPath, szReason);
    WriteSessionLog(1, 1, "%s", szLine);
}

// The installer's own copy goes beside the installed one and takes its
// place only when complete, through the journal like every other file.
bool CopyInstaller(const char *pszSource, const char *pszTarget)
{
    char szNew[MAX_PATH];
    TempPathFor(pszTarget, TEMP_PAYLOAD, szNew, sizeof szNew);
    DWORD dwError = ERROR_SUCCESS;
    HANDLE hNew = CreateNewFile(szNew, GENERIC_WRITE, &dwError);
    if (hNew == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(hNew);
    bool bCopied = CopyFileKeepTime(pszSource, szNew, 1) || CopyFileA(pszSource, szNew, FALSE);
    if (bCopied && ReplaceFileWith(szNew, pszTarget) == ERROR_SUCCESS)
        return true;
    DeleteFileA(szNew);
    return false;
}

} // namespace

void ShowAbortMessage(HWND hOwner, int nFailed)
{
    if (nFailed < 0)
        ShowMessage(hOwner, TextOf(TXT_ABORT_TEXT), CAPTION_INSTALL, MB_OK | MB_ICONWARNING);
    else if (nFailed == 0)
        ShowMessageF(hOwner, CAPTION_INSTALL, MB_OK | MB_ICONWARNING,
                     TextOf(TXT_S_THE_COMPUTER_HAS), TextOf(TXT_ABORT_TEXT));
    else
        ShowMessageF(hOwner, CAPTION_INSTALL, MB_OK | MB_ICONWARNING, TextOf(TXT_S_I_CHANGES_COULD),
                     TextOf(TXT_ABORT_TEXT), nFailed);
}

void AbortInstallation(HWND hMainWnd, int nExitCode, const char *pszWhy)
{
    InstallSettingsRecord &s = InstallSettings;
    int nFailed = JournalRollBack(pszWhy);
    ShowAbortMessage(s.hMainWnd ? s.hMainWnd : hMainWnd, nFailed);
    s.nExitCode = nExitCode;
    s.bRolledBack = true;
    EndDialog(hMainWnd, IDCANCEL);
}

BOOL CInstUnInstDlg::OnInitDialog()
{
    InstallSettingsRecord &s = InstallSettings;
    m_hIcon = SetProgramIcons();
    s.hMainWnd = m_hWnd;
    CenterOnDesktop();
    char *const apszPaths[] = {s.szThisComputersDir, s.szServerDrive, s.szFaxInDir,
                               s.szServerDir,        s.szFaxmailDir,  s.szFaxmailPort};
    ApplyWindowsDrive(apszPaths, sizeof apszPaths / sizeof apszPaths[0]);
    CheckInstallFolder();
    CloseRunningApp(m_hWnd);
    s.pszPrinterName = ChoosePrintToFaxPrinter(s.byWinType, s.nWinBits, s.wCpuArch).pszName;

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
        CopyAndRestart();
        break;
    }
    return TRUE;
}

// Problems are only logged and repaired where possible; the installation
// goes on and reports what actually fails later.
void CheckInstallFolder()
{
    InstallSettingsRecord &s = InstallSettings;
    SetLastError(0);
    if (!PathExists(s.szThisComputersDir)) {
        LogCheck(TextOf(TXT_CINSTUNINSTDLG_ONINITDIALOG_ACCESS_SZTHISCOMPUTERSDIR),
                 s.szThisComputersDir, GetLastError());
        MakeFolderWithRights(s.szThisComputersDir);
    }
    SetLastError(0);
    if (!PathExists(s.szThisComputersDir)) {
        LogCheck(TextOf(TXT_CINSTUNINSTDLG_ONINITDIALOG_ACCESS_SZTHISCOMPUTERSDIR_2),
                 s.szThisComputersDir, GetLastError());
        _chmod(s.szThisComputersDir, _S_IREAD | _S_IWRITE);
    }
    SetLastError(0);
    if (!PathExists(s.szProgramIni)) {
        LogCheck(TextOf(TXT_CINSTUNINSTDLG_ONINITDIALOG_ACCESS_SZPROGRAMINI), s.szProgramIni,
                 GetLastError());
        _chmod(s.szProgramIni, _S_IREAD | _S_IWRITE);
    }
}

// First stage: the installer copies itself into the installation folder and
// runs from there, so the distribution medium is free again.
void CInstUnInstDlg::CopyAndRestart()
{
    InstallSettingsRecord &s = InstallSettings;
    // A damaged download must not be installed even half-way: it is refused
    // before the installation folder gets anything.
    if (!CheckPayload(m_hWnd)) {
        s.nExitCode = EXIT_FAILED;
        EndDialog(m_hWnd, IDCANCEL);
        return;
    }
    if (!MakePath(m_hWnd, s.szThisComputersDir, true)) {
        s.nExitCode = EXIT_FAILED;
        EndDialog(m_hWnd, IDOK);
        return;
    }
    char szSource[MAX_PATH] = "", szTarget[MAX_PATH];
    GetModuleFileNameA(nullptr, szSource, sizeof szSource);
    FormatN(szTarget, sizeof szTarget, "%s\\%s", s.szThisComputersDir, INSTALLER_EXE);
    // Started from the installation folder itself: the copy is already there.
    bool bCopied = StrEqualNoCase(szSource, szTarget) || CopyInstaller(szSource, szTarget);
    // The copy goes on with the installation and its journal.
    if (bCopied && !JournalHandOver()) {
        EndDialog(m_hWnd, IDCANCEL);
        return;
    }
    if (bCopied) {
        // This process waits for its copy: the copy cannot delete the program
        // file it runs from when it undoes the installation, and a copy that
        // was stopped leaves an installation to undo.
        DWORD dwExitCode = 0;
        if (s.bAnswerFile) {
            RunCopyWithAnswers(m_hWnd, szTarget);
        } else if (RunProgramAndWait(m_hWnd, szTarget, "StartInstall", s.szThisComputersDir,
                                     SW_SHOWNORMAL, nullptr, &dwExitCode) &&
                   (dwExitCode == DWORD(EXIT_FAILED) || dwExitCode == DWORD(EXIT_CANCELLED))) {
            // The copy undid the installation: this run ends as the copy's.
            s.nExitCode = int(dwExitCode);
            s.bRolledBack = true;
        }
        if (JournalStartUp(RunFirstStage) == JOURNAL_RECOVERED) {
            s.nExitCode = EXIT_FAILED;
            s.bRolledBack = true;
        }
        EndDialog(m_hWnd, IDOK);
        return;
    }
    ShowMessageF(m_hWnd, CAPTION_INSTALL, MB_OK | MB_ICONERROR, TextOf(TXT_COPYING_FROM_S_COPYING),
                 szSource, szTarget, szTarget);
    s.nExitCode = EXIT_FAILED;
    EndDialog(m_hWnd, IDCANCEL);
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

void CInstUnInstDlg::OnOK()
{
    m_bEnded = true;
    EndDialog(m_hWnd, IDOK);
}

void CInstUnInstDlg::OnCancel()
{
    m_bEnded = true;
    // Closed by someone: an unattended run ends as cancelled.
    if (InstallSettings.nExitCode == EXIT_UNSET)
        InstallSettings.nExitCode = EXIT_CANCELLED;
    EndDialog(m_hWnd, IDCANCEL);
}

bool CInstUnInstDlg::OnCommand(WORD wId, WORD, HWND)
{
    if (wId == ID_START_INSTALL && InstallSettings.bAnswerFile)
        RunFromAnswers();
    else if (wId == ID_START_INSTALL)
        RunWizard();
    else if (wId == ID_START_UNINSTALL)
        RunUninstall(m_hWnd);
    else
        return false;
    return true;
}

// The pages run one after the other; the step table decides what follows
// each page's result.
void CInstUnInstDlg::RunWizard()
{
    InstallSettingsRecord &s = InstallSettings;
    WizardStep step = WizStart;
    bool bRunFailed = false;
    for (;;) {
        // The window was closed during a pause or a page: no further page.
        if (m_bEnded)
            return;
        if (step == WizFinish) {
            FinishInstallation(m_hWnd);
            return;
        }
        if (step == WizAbort) {
            // A page's Exit is the user's cancel; the install run ends
            // with Cancel only at a fatal step.
            if (bRunFailed)
                AbortInstallation(m_hWnd, EXIT_FAILED, TextOf(TXT_THE_INSTALL_RUN_FAILED));
            else
                AbortInstallation(m_hWnd, EXIT_CANCELLED, TextOf(TXT_THE_USER_CANCELLED_THE));
            return;
        }
        s.bWentBack = 0;
        INT_PTR nResult = IDCANCEL;
        switch (step) {
        case WizStart: {
            // The copy is checked during the pause before the first page,
            // where it costs the user nothing; later calls know the answer.
            DWORD dwStart = GetTickCount();
            if (!CheckPayload(m_hWnd)) {
                // Its message has said all: the empty configuration file
                // made at the start goes without another word.
                JournalRollBack(TextOf(TXT_THE_PROGRAM_IS_DAMAGED));
                EndDialog(m_hWnd, IDCANCEL);
                return;
            }
            DWORD dwSpent = GetTickCount() - dwStart;
            if (dwSpent < 1500)
                PumpWait(1500 - dwSpent);
            if (m_bEnded)
                return;
            nResult = RunPlatformPage(m_hWnd);
            if (nResult == IDOK)
                s.nWorkstationCount = 2;
            break;
        }
        case WizWorkstation:
            nResult = RunWorkstationPage(m_hWnd);
            break;
        case WizServer:
            nResult = RunServerPage(m_hWnd);
            break;
        case WizSender:
            nResult = RunSenderPage(m_hWnd);
            break;
        case WizModem:
            nResult = RunModemPage(m_hWnd);
            break;
        case WizInstall:
            InvalidateRect(m_hWnd, nullptr, TRUE);
            UpdateWindow(m_hWnd);
            nResult = RunInstallDialog(m_hWnd);
            bRunFailed = nResult != IDOK;
            break;
        default:
            break;
        }
        PageResult result = nResult != IDOK ? PageCancel : s.bWentBack ? PageBack : PageNext;
        step = NextWizardStep(step, result, s.bSingleComputer, s.nWorkstation);
    }
}

// The wizard's steps with the answers of the answer file instead of its
// pages and questions.
void CInstUnInstDlg::RunFromAnswers()
{
    InstallSettingsRecord &s = InstallSettings;
    // The copy is checked before its first step, as the wizard checks it
    // before its first page.
    if (!CheckPayload(m_hWnd)) {
        s.nExitCode = EXIT_FAILED;
        EndDialog(m_hWnd, IDCANCEL);
        return;
    }
    int nResult = InstallFromAnswers(m_hWnd, &m_bEnded);
    // Closed meanwhile (OnCancel has set the exit code), or finished.
    if (m_bEnded || nResult == 1)
        return;
    AbortInstallation(s.hMainWnd, EXIT_FAILED, TextOf(TXT_A_STEP_OF_THE));
}

void CInstUnInstDlg::DrawProduct(HDC hdc)
{
    if (!m_hProduct)
        m_hProduct = LoadPackedPicture(hdc, IDB_PRODUCT);
    if (!m_hProduct)
        return;
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    HDC hdcMem = CreateCompatibleDC(hdc);
    HGDIOBJ hOld = SelectObject(hdcMem, m_hProduct);
    BitBlt(hdc, rc.right / 2 - PRODUCT_WIDTH / 2, rc.bottom / 2 - PRODUCT_HEIGHT / 2, PRODUCT_WIDTH,
           PRODUCT_HEIGHT, hdcMem, 0, 0, SRCCOPY);
    SelectObject(hdcMem, hOld);
    DeleteDC(hdcMem);
}

void CInstUnInstDlg::Paint()
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(m_hWnd, &ps);
    if (IsIconic(m_hWnd)) {
        SendMessageA(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
        RECT rc;
        GetClientRect(m_hWnd, &rc);
        int x = (rc.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
        int y = (rc.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
        DrawIcon(hdc, x, y, m_hIcon);
    } else {
        DrawProduct(hdc);
    }
    EndPaint(m_hWnd, &ps);
}

bool CInstUnInstDlg::OnMessage(UINT uMsg, WPARAM wParam, LPARAM, INT_PTR &lResult)
{
    switch (uMsg) {
    case WM_PAINT:
        Paint();
        lResult = TRUE;
        return true;
    case WM_QUERYDRAGICON:
        // Returned directly by the dialog manager; the message result is set
        // as well for dialog managers that take it from there.
        lResult = reinterpret_cast<INT_PTR>(m_hIcon);
        SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, lResult);
        return true;
    case WM_SIZE:
        // Some dialog managers show a modal dialog normally once its queue
        // first runs empty, undoing the maximised start; maximise it again.
        if (wParam == SIZE_RESTORED && m_bKeepMaximised) {
            m_bKeepMaximised = false;
            PostMessageA(m_hWnd, WM_MAXIMISE_AGAIN, 0, 0);
        }
        if (wParam != SIZE_MINIMIZED) {
            HDC hdc = GetDC(m_hWnd);
            DrawProduct(hdc);
            ReleaseDC(m_hWnd, hdc);
        }
        return false;
    case WM_MAXIMISE_AGAIN:
        ShowWindow(m_hWnd, SW_SHOWMAXIMIZED);
        return true;
    case WM_UNINSTALL_RESULT:
        // The quiet uninstall's copy is done: this process ends with its result.
        if (!InstallSettings.bSilent || InstallSettings.runMode != RunUnInstall)
            return false;
        InstallSettings.nExitCode = int(wParam);
        InstallSettings.bResultHandedBack = 1;
        lResult = TRUE;
        return true;
    case WM_DESTROY:
        LogText(TXT_S_VERSION_S_INSTALL, PRODUCT_NAME, PRODUCT_VERSION,
                static_cast<unsigned long>(InstallSettings.dwInstallStamp));
        if (m_hProduct) {
            DeleteObject(m_hProduct);
            m_hProduct = nullptr;
        }
        return false;
    }
    return false;
}
