// Page 206: workstation number, date and time format, and the folders of
// this computer's installation.
#include "wizardpages.h"

#include "../../resources/pages.h"
#include "../../resources/resource.h"
#include "../common/access_rights.h"
#include "../common/journal.h"
#include "../common/makepath.h"
#include "../common/profile.h"
#include "../common/strutil.h"

#include <initializer_list>
#include "../shell/dialog.h"
#include "../shell/settings.h"
#include "../shell/waits.h"

namespace
{

// Asks for the workstation number and the date and time formats, then makes this computer's
// folders. OnNext moves the choices from the controls into InstallSettings, and
// ApplyWorkstationChoices works from that record alone, so it can also run without the dialog.
// When bSingleComputer is 1 the page answers itself: while opening it posts its own Next, closes
// if the wait reports 1, and otherwise stays open for the user.
class CWorkstationPage : public CDialog
{
  public:
    constexpr CWorkstationPage() : CDialog(IDD_WORKSTATION) {}

  protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD wId, WORD wCode, HWND hCtl) override;

  private:
    void OnNext();
};

BOOL CWorkstationPage::OnInitDialog()
{
    InstallSettingsRecord &s = InstallSettings;
    SetInstallCaption();
    CenterOnDesktop();
    // These defaults, like the first list entry below, are set at each opening, whatever the
    // record holds from an earlier visit.
    CheckRadioButton(m_hWnd, I02_DATE_USA, I02_DATE_WORLD, I02_DATE_USA);
    CheckRadioButton(m_hWnd, I02_TIME_AMPM, I02_TIME_24, I02_TIME_AMPM);
    SetDlgItemTextA(m_hWnd, I02_THIS_DIR, s.szThisComputersDir);
    // The numbers start at 1 and the list index at 0; OnNext adds the 1 back.
    for (int n = 1; n <= s.nWorkstationCount; n++) {
        char szNumber[16];
        FormatN(szNumber, sizeof szNumber, "%d", n);
        SendDlgItemMessageA(m_hWnd, I02_WORKSTATION, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(szNumber));
    }
    SendDlgItemMessageA(m_hWnd, I02_WORKSTATION, CB_SETCURSEL, 0, 0);
    if (s.bSingleComputer == 1) {
        // The posted Next reads the controls as they were just set, so the automatic pass takes
        // the first workstation, the USA date and the AM/PM time. It is posted so that it cannot
        // run before the result is reset below.
        PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(I02_NEXT, BN_CLICKED), 0);
        s.nAutoNextResult = 0;
        if (WaitAutoNext() == 1) {
            EndDialog(m_hWnd, IDOK);
            return TRUE;
        }
        s.bSingleComputer = 0; // the rest of the wizard asks every question
    }
    SetFocus(Item(I02_NEXT));
    return FALSE;
}

bool CWorkstationPage::OnCommand(WORD wId, WORD, HWND)
{
    switch (wId) {
    case I02_NEXT:
        OnNext();
        return true;
    case I02_BACK:
        InstallSettings.bWentBack = 1;
        EndDialog(m_hWnd, IDOK);
        return true;
    case I02_EXIT:
        EndDialog(m_hWnd, IDCANCEL);
        return true;
    case I02_HELP:
        ShowInstallHelp(m_hWnd);
        SetFocus(Item(I02_NEXT));
        return true;
    }
    return false;
}

void CWorkstationPage::OnNext()
{
    InstallSettingsRecord &s = InstallSettings;
    // The third entry has index 2 and gives workstation 3; with nothing selected, CB_ERR (-1)
    // gives 0.
    s.nWorkstation = int(SendDlgItemMessageA(m_hWnd, I02_WORKSTATION, CB_GETCURSEL, 0, 0)) + 1;
    // Anything that is neither USA nor UK is recorded as 3, so the world button needs no test of
    // its own.
    s.byDateFormat = IsDlgButtonChecked(m_hWnd, I02_DATE_USA)  ? 1
                     : IsDlgButtonChecked(m_hWnd, I02_DATE_UK) ? 2
                                                               : 3;
    s.byTimeFormat = IsDlgButtonChecked(m_hWnd, I02_TIME_AMPM) ? 1 : 2;
    EndPageStep(m_hWnd, ApplyWorkstationChoices(m_hWnd) != 0);
}

CWorkstationPage s_workstationPage;

} // namespace

int ApplyWorkstationChoices(HWND hOwner)
{
    InstallSettingsRecord &s = InstallSettings;
    s.bRunAsNtService = 0;
    {
        // The faxmail folder is the user's: an uninstall keeps it.
        JournalTag data(JOURNAL_TAG_KEEP);
        // The printer port is a file path; a folder standing there would block it.
        JournalRemoveFolder(s.szFaxmailPort);
        // The outcome is not tested here; only the folders made with MakePath below decide what
        // the function returns.
        MakeFolderWithRights(s.szFaxmailDir);
    }

    // The keep tag's block has ended, so it does not cover the folders below. The two fax folders
    // are needed only in this function and have no field in the record.
    char szFaxIn[PATH_SIZE], szFaxOut[PATH_SIZE];
    FormatN(s.szMessagesDir, sizeof s.szMessagesDir, "%s\\messages", s.szThisComputersDir);
    FormatN(s.szFaxNumsDir, sizeof s.szFaxNumsDir, "%s\\faxnums", s.szThisComputersDir);
    FormatN(szFaxIn, sizeof szFaxIn, "%s\\faxin", s.szThisComputersDir);
    FormatN(szFaxOut, sizeof szFaxOut, "%s\\faxout", s.szThisComputersDir);
    FormatN(s.szDataDir, sizeof s.szDataDir, "%s\\data", s.szThisComputersDir);
    // The first failure ends the step: folders already made stay, and TransHandle is not written.
    for (const char *pszFolder : {s.szMessagesDir, s.szFaxNumsDir, szFaxIn, szFaxOut, s.szDataDir})
        if (!MakePath(hOwner, pszFolder, true))
            return 0;
    My_WritePrivateProfileString("Handles", "TransHandle", "0", s.szProgramIni);
    return 1;
}

INT_PTR RunWorkstationPage(HWND hOwner)
{
    return s_workstationPage.DoModal(hOwner);
}
