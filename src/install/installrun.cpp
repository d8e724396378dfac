// CInstallRunDlg (dialog 210): the whole installation in one handler on the
// GUI thread. The only yielding point is the 128 ms wait after each bar
// update, which keeps the dialog painted.
#include "installrun.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "../../resources/install.h"
#include "../../resources/resource.h"
#include "../common/journal.h"
#include "../common/profile.h"
#include "../common/sessionlog.h"
#include "../common/vendor.h"
#include "../printer/driverfiles.h"
#include "../shell/dialog.h"
#include "../shell/msgbox.h"
#include "../shell/settings.h"
#include "../shell/waits.h"
#include "configdefaults.h"
#include "install_steps.h"
#include "payload.h"
#include "../common/texts.h"

namespace
{

class CInstallRunDlg : public CDialog
{
  public:
    constexpr CInstallRunDlg() : CDialog(IDD_INSTALL) {}

  protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD wId, WORD wCode, HWND hCtl) override;
    // No way out while files are half written: the run ends the dialog.
    void OnOK() override {}
    void OnCancel() override {}

  private:
    void RunInstall();
    void Prepare();
    int RunStep(int nStep);
    void ShowInstallProgress(int nStep);
    void Finish(INT_PTR nResult);
};

BOOL CInstallRunDlg::OnInitDialog()
{
    SetProgramIcons();
    char szTitle[128];
    FormatN(szTitle, sizeof szTitle, "%s %s", INSTALL_CAPTION, PRODUCT_VERSION);
    SetWindowTextA(m_hWnd, szTitle);
    CenterOnDesktop();
    PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(ID_INSTALL_START, 0), 0);
    return FALSE;
}

bool CInstallRunDlg::OnCommand(WORD wId, WORD, HWND)
{
    if (wId != ID_INSTALL_START)
        return false;
    RunInstall();
    return true;
}

void CInstallRunDlg::ShowInstallProgress(int nStep)
{
    char szBar[PROGRESS_BAR_ROOM + 1];
    FormatProgressBar(szBar, nStep);
    SetDlgItemTextA(m_hWnd, IDC_INSTALL_BAR, szBar);
    RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpWait(PROGRESS_PAUSE_MS);
}

void CInstallRunDlg::Prepare()
{
    InstallSettingsRecord &s = InstallSettings;
    SetDlgItemTextA(m_hWnd, IDC_INSTALL_BAR, "");
    RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ShowWindow(m_hWnd, SW_SHOWNORMAL);
    s.hPrevCursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));

    // Nothing of the run may depend on where the program was started from.
    char cDrive = AsciiUpper(s.szSourceDir[0]);
    if (cDrive >= 'A' && cDrive <= 'Z') {
        char szDrive[3] = {cDrive, ':', '\0'};
        SetCurrentDirectoryA(szDrive);
    }
    SetCurrentDirectoryA("\\");

    // The fax-book entry and the send-by-internet keys in one rewrite of
    // the file, which ends as the twelve single writes would leave it.
    const char SECTION[] = "CurrentFaxBookEntry", CONFIGURE[] = "Configure";
    const ProfileSetting aFirst[] = {
        {SECTION, "CurrentRecipient", MAKER_NAME},
        {SECTION, "CurrentFaxNumber", VLM_MAKER_FAX},
        {SECTION, "CurrentField1", VLM_MAKER_CONTACT},
        {SECTION, "CurrentField2", "Send test fax."},
        {SECTION, "CurrentField3", TextOf(TXT_FIELD_TEXT)},
        {SECTION, "CurrentField4", TextOf(TXT_FIELD_TEXT)},
        {SECTION, "CurrentField5", TextOf(TXT_FIELD_TEXT)},
        {SECTION, "CurrentField6", TextOf(TXT_FIELD_TEXT)},
        {CONFIGURE, "Modem1SendByInternetOk", "0"},
        {CONFIGURE, "Modem2SendByInternetOk", "0"},
        {CONFIGURE, "Modem3SendByInternetOk", "0"},
        {CONFIGURE, "Modem4SendByInternetOk", "0"},
    };
    My_WritePrivateProfileSettings(aFirst, sizeof aFirst / sizeof aFirst[0], s.szProgramIni);
}

// The sample fax-number list. A folder where it cannot be made is not worth
// a message here (step 8 reports it); a list that was made but could not be
// written in full is a damaged file: it is removed, and the step fails.
int WriteSampleFaxList()
{
    char szPath[MAX_PATH];
    JoinPath(szPath, sizeof szPath, InstallSettings.szFaxNumsDir, "sample.txt");
    if (JournalKeepFile(szPath) != ERROR_SUCCESS)
        return 0;
    int fd = _open(szPath, _O_CREAT | _O_TRUNC | _O_BINARY | _O_RDWR, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return 1;
    char szText[512];
    int nLength = FormatN(szText, sizeof szText, TextOf(TXT_S_S_S_S), MAKER_NAME, VLM_MAKER_FAX,
                          VLM_MAKER_CONTACT, MAKER_NAME " Tech-support", VLM_MAKER_FAX);
    int nWritten = _write(fd, szText, unsigned(nLength));
    // A write that takes fewer bytes has met a full disk.
    DWORD dwError = nWritten < 0 ? GetLastError() : ERROR_DISK_FULL;
    bool bClosed = _close(fd) == 0;
    if (nWritten == nLength && bClosed)
        return 1;
    if (nWritten == nLength)
        dwError = GetLastError();
    char szErr[512];
    FormatErrorText("Error: ", szErr, sizeof szErr, dwError);
    LogText(TXT_INSTALL_RUN_S_WAS, szPath, nWritten, nLength, szErr);
    DeleteFileA(szPath);
    return 0;
}

// Keys of the configuration file that could not be written (counted by the
// configuration routines) leave an installation that is not complete.
bool ConfigurationWritten(const char *pszWhen)
{
    const InstallSettingsRecord &s = InstallSettings;
    if (s.nConfigWriteFailures == 0)
        return true;
    LogText(TXT_INSTALL_RUN_STOPPED_S, pszWhen, s.nConfigWriteFailures, s.szProgramIni);
    return false;
}

void ReportSettingsNotWritten(HWND hWnd)
{
    ShowMessageF(hWnd, CAPTION_INSTALL, MB_OK | MB_ICONERROR, TextOf(TXT_THE_SETTINGS_OF_S),
                 PRODUCT_NAME, InstallSettings.szProgramIni);
}

bool RuntimeLibraryPresent()
{
    char szSysDir[MAX_PATH], szPath[MAX_PATH];
    GetSystemFolder(szSysDir, sizeof szSysDir);
    JoinPath(szPath, sizeof szPath, szSysDir, "msvcr71.dll");
    return FileExists(szPath);
}

int WriteStepPayload(int nStep)
{
    const PayloadEntry *pEntry = PayloadOfStep(nStep);
    if (!pEntry)
        return 1;
    char szPath[MAX_PATH];
    JoinPath(szPath, sizeof szPath, PayloadFolderPath(pEntry->folder), pEntry->pszFileName);
    return ExtractPayload(pEntry->nId, szPath, 0);
}

int CInstallRunDlg::RunStep(int nStep)
{
    switch (InstallStepOf(nStep).work) {
    case StepPrinterDriver:
        return InstallPrinterDriverFiles(m_hWnd);
    case StepPayload:
        return WriteStepPayload(nStep);
    case StepRuntime:
        return RuntimeLibraryPresent() ? 1 : WriteStepPayload(nStep);
    case StepSampleList:
        return WriteSampleFaxList();
    default:
        return 1;
    }
}

void CInstallRunDlg::Finish(INT_PTR nResult)
{
    SetPayloadWindow(nullptr);
    EndDialog(m_hWnd, nResult);
}

void CInstallRunDlg::RunInstall()
{
    // Nothing is written from a damaged program (known already when the
    // wizard checked it before its first page).
    if (!CheckPayload(m_hWnd)) {
        LogText(TXT_INSTALL_RUN_STOPPED_BEFORE);
        Finish(IDCANCEL);
        return;
    }
    SetPayloadWindow(m_hWnd);
    Prepare();
    if (!ConfigurationWritten("before step 1")) {
        ReportSettingsNotWritten(m_hWnd);
        Finish(IDCANCEL);
        return;
    }
    for (int nStep = 1; nStep <= INSTALL_STEPS; nStep++) {
        InstallStep step = InstallStepOf(nStep);
        if (step.work != StepNothing)
            ShowInstallProgress(nStep);
        LogText(TXT_INSTALL_RUN_STEP_I, nStep);
        // Nothing more may change once a change could not be recorded.
        if ((!RunStep(nStep) && step.bFatal) || JournalBroken()) {
            LogText(TXT_INSTALL_RUN_STOPPED_AT, nStep);
            Finish(IDCANCEL);
            return;
        }
    }
    SetRunDefaults();
    SetDefaultFilePaths();
    LogText(TXT_INSTALL_RUN_THE_CONFIGURATION);
    // Without its settings the application would not run as installed.
    if (!WriteConfigDefaults() || !ConfigurationWritten("after step 33")) {
        LogText(TXT_INSTALL_RUN_STOPPED_THE);
        ReportSettingsNotWritten(m_hWnd);
        Finish(IDCANCEL);
        return;
    }
    Finish(IDOK);
}

CInstallRunDlg s_installRunDlg;

} // namespace

INT_PTR RunInstallDialog(HWND hOwner)
{
    return s_installRunDlg.DoModal(hOwner);
}
