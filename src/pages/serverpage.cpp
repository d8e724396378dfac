// Page 207: the server drive and the shared faxmail folders on it.
#include "wizardpages.h"

#include "../../resources/pages.h"
#include "../../resources/resource.h"
#include "../common/journal.h"
#include "../common/makepath.h"
#include "../common/profile.h"
#include "../common/strutil.h"

#include <initializer_list>
#include "../shell/dialog.h"
#include "../shell/settings.h"
#include "../shell/waits.h"
#include "../common/texts.h"

namespace
{

// The three shared folders under szServerDir.
void BuildServerPaths()
{
    // With szServerDir F:\velmora the first path becomes F:\velmora\queue. The paths are copies,
    // so a later change to szServerDir does not reach them by itself.
    InstallSettingsRecord &s = InstallSettings;
    FormatN(s.szQueueDir, sizeof s.szQueueDir, "%s\\queue", s.szServerDir);
    FormatN(s.szFaxInDir, sizeof s.szFaxInDir, "%s\\faxin", s.szServerDir);
    FormatN(s.szFaxOutDir, sizeof s.szFaxOutDir, "%s\\faxout", s.szServerDir);
}

// Overwrites just the first character of each field and leaves the rest. The paths must have been
// built before, since in an empty string the letter would replace the terminator.
void SetServerDrive(char cDrive)
{
    InstallSettingsRecord &s = InstallSettings;
    for (char *psz : {s.szServerDrive, s.szServerDir, s.szFaxInDir, s.szFaxOutDir, s.szQueueDir})
        psz[0] = cDrive;
}

// Stops at the first folder that cannot be made; folders made before it stay, and ServerDrive is
// written only once all three have succeeded.
int CreateServerFolders(HWND hOwner)
{
    InstallSettingsRecord &s = InstallSettings;
    // The network's faxes live there: an uninstall keeps them.
    JournalTag data(JOURNAL_TAG_KEEP);
    for (const char *pszFolder : {s.szFaxInDir, s.szFaxOutDir, s.szQueueDir})
        if (!MakePath(hOwner, pszFolder, true))
            return 0;
    My_WritePrivateProfileString("Paths", "ServerDrive", s.szServerDrive, s.szProgramIni);
    return 1;
}

class CServerPage : public CDialog
{
  public:
    constexpr CServerPage() : CDialog(IDD_SERVER) {}

  protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD wId, WORD wCode, HWND hCtl) override;

  private:
    void ApplySelectedDrive();
    void ShowPaths();
    void OnNext();
    bool m_bFilling = false; // list notifications are ignored while set
};

BOOL CServerPage::OnInitDialog()
{
    InstallSettingsRecord &s = InstallSettings;
    m_bFilling = true;
    SetInstallCaption();
    CenterOnDesktop();
    char szText[1024];
    FormatN(szText, sizeof szText, TextOf(TXT_EXPLAIN_TEXT), s.szThisComputersDir,
            s.szThisComputersDir);
    SetDlgItemTextA(m_hWnd, I03_EXPLAIN, szText);
    // The entries run from A to Z without checking that a drive exists. Their index is the
    // letter's distance from A, which ApplySelectedDrive relies on.
    for (char c = 'A'; c <= 'Z'; c++) {
        char szEntry[16];
        FormatN(szEntry, sizeof szEntry, "%c:\\velmora", c);
        SendDlgItemMessageA(m_hWnd, I03_DRIVE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(szEntry));
    }
    // The recorded drive letter goes into the folder first, so that the list search and the paths
    // built below agree on it.
    s.szServerDir[0] = s.szServerDrive[0];
    // CB_FINDSTRING matches the beginning of an entry, letter case ignored.
    LRESULT nFound = SendDlgItemMessageA(m_hWnd, I03_DRIVE, CB_FINDSTRING, WPARAM(-1),
                                         reinterpret_cast<LPARAM>(s.szServerDir));
    // An entry matches only if it begins with the whole of szServerDir: f:\velmora finds index 5,
    // the entry for F.
    if (nFound != CB_ERR)
        SendDlgItemMessageA(m_hWnd, I03_DRIVE, CB_SETCURSEL, WPARAM(nFound), 0);
    BuildServerPaths();
    ShowPaths();
    if (s.bSingleComputer == 1) {
        // The returns inside this branch skip the clearing further down; left set, the flag would
        // make the page ignore every later choice of a drive.
        m_bFilling = false;
        // Posted and not sent: OnNext then cannot run before nAutoNextResult is reset on the next
        // line.
        PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(I03_NEXT, BN_CLICKED), 0);
        s.nAutoNextResult = 0;
        if (WaitAutoNext() == 1) {
            EndDialog(m_hWnd, IDOK);
            return TRUE;
        }
        // The automatic step did not succeed, so the page stays open for the user, and the cleared
        // flag stops later pages from answering themselves.
        s.bSingleComputer = 0;
        return TRUE;
    }
    SetFocus(Item(I03_NEXT));
    m_bFilling = false;
    return FALSE;
}

// The letter of the selected entry replaces the drive of all five fields;
// with nothing selected it is no drive letter at all.
void CServerPage::ApplySelectedDrive()
{
    int nIndex = int(SendDlgItemMessageA(m_hWnd, I03_DRIVE, CB_GETCURSEL, 0, 0));
    // Index 5 gives F.
    SetServerDrive(char('A' + nIndex));
}

void CServerPage::ShowPaths()
{
    InstallSettingsRecord &s = InstallSettings;
    SetDlgItemTextA(m_hWnd, I03_QUEUE, s.szQueueDir);
    SetDlgItemTextA(m_hWnd, I03_FAXIN, s.szFaxInDir);
    SetDlgItemTextA(m_hWnd, I03_FAXOUT, s.szFaxOutDir);
}

bool CServerPage::OnCommand(WORD wId, WORD wCode, HWND)
{
    switch (wId) {
    case I03_DRIVE:
        if (wCode == CBN_SELCHANGE && !m_bFilling) {
            ApplySelectedDrive();
            ShowPaths();
        }
        return true;
    case I03_NEXT:
        OnNext();
        return true;
    case I03_BACK:
        InstallSettings.bWentBack = 1;
        EndDialog(m_hWnd, IDOK);
        return true;
    case I03_EXIT:
        EndDialog(m_hWnd, IDCANCEL);
        return true;
    case I03_HELP:
        ShowInstallHelp(m_hWnd);
        SetFocus(Item(I03_NEXT));
        return true;
    }
    return false;
}

// The drive is applied here as well because a list the user never touched has sent no
// CBN_SELCHANGE.
void CServerPage::OnNext()
{
    ApplySelectedDrive();
    EndPageStep(m_hWnd, CreateServerFolders(m_hWnd) != 0);
}

CServerPage s_serverPage;

} // namespace

// Does the work of Next without the dialog. The paths are built first, with the old letter,
// because SetServerDrive only replaces first characters: C:\velmora\queue becomes F:\velmora\queue
// for drive F.
int ApplyServerDrive(HWND hOwner, char cDrive)
{
    BuildServerPaths();
    SetServerDrive(cDrive);
    return CreateServerFolders(hOwner);
}

INT_PTR RunServerPage(HWND hOwner)
{
    return s_serverPage.DoModal(hOwner);
}
