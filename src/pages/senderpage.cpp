// Page 208: the sender name and the fax ID (TSI/CSI) the modem sends.
#include "wizardpages.h"

#include "../../resources/pages.h"
#include "../../resources/resource.h"
#include "../common/profile.h"
#include "../shell/dialog.h"
#include "../shell/msgbox.h"
#include "../shell/settings.h"
#include "faxid_filter.h"
#include "../common/texts.h"

namespace
{

// Asks for a sender name and a fax ID and stores both in the settings record and the program's
// profile file. Opening the dialog fills the two fields from the profile, each edit of the ID
// passes through a digit filter, and Next checks both fields before anything is written. The
// global InstallSettings record carries the values between these steps, and WriteSenderKeys reads
// them from there, not from the dialog, so the record must be filled before it is called.
constexpr int FAX_ID_MAX = 20;

class CSenderPage : public CDialog
{
  public:
    constexpr CSenderPage() : CDialog(IDD_SENDER) {}

  protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD wId, WORD wCode, HWND hCtl) override;

  private:
    void FilterFaxId();
    void OnNext();
    void Complain(const char *pszText, int nFocusId);
};

BOOL CSenderPage::OnInitDialog()
{
    InstallSettingsRecord &s = InstallSettings;
    SetInstallCaption();
    HWND hFaxId = Item(I04_FAX_ID);
    // A stock font belongs to the system, so nothing here has to delete it.
    if (HGDIOBJ hFont = GetStockObject(OEM_FIXED_FONT))
        SendMessageA(hFaxId, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
    // The limit binds what the user types or pastes; text put in by SetDlgItemTextA is not cut by
    // it.
    SendMessageA(hFaxId, EM_LIMITTEXT, FAX_ID_MAX, 0);
    CenterOnDesktop();
    // The record's own field is both default and destination, so a missing key falls back to the
    // name already held there.
    My_GetPrivateProfileString("Configure", "FaxFromName", s.szFaxFromName, s.szFaxFromName,
                               sizeof s.szFaxFromName, s.szProgramIni);
    SetDlgItemTextA(m_hWnd, I04_NAME, s.szFaxFromName);
    My_GetPrivateProfileString("Configure", "Modem1OurTSI_CSI", s.szOurTsiCsi, s.szOurTsiCsi,
                               sizeof s.szOurTsiCsi, s.szProgramIni);
    SetDlgItemTextA(m_hWnd, I04_FAX_ID, s.szOurTsiCsi);
    SetFocus(Item(I04_NAME));
    return FALSE;
}

bool CSenderPage::OnCommand(WORD wId, WORD wCode, HWND)
{
    switch (wId) {
    case I04_FAX_ID:
        // FilterFaxId's own SetDlgItemTextA raises EN_CHANGE again and so runs this nested; the
        // put-back text must pass the filter whole, which ends the recursion.
        if (wCode == EN_CHANGE)
            FilterFaxId();
        return true;
    case I04_NEXT:
        OnNext();
        return true;
    case I04_BACK:
        // The fields are not read on the way back, so edits made since the page opened are
        // dropped.
        InstallSettings.bWentBack = 1;
        EndDialog(m_hWnd, IDOK);
        return true;
    case I04_EXIT:
        EndDialog(m_hWnd, IDCANCEL);
        return true;
    case I04_HELP:
        ShowInstallHelp(m_hWnd);
        return true;
    }
    return false;
}

// Runs on each change of the field. The kept digits are put back before the
// messages are shown: characters typed while a message is up then land in
// the cleaned text and are filtered by their own change notification, so
// each rejected character is reported exactly once and none is lost.
void CSenderPage::FilterFaxId()
{
    DWORD dwCaret = 0;
    SendDlgItemMessageA(m_hWnd, I04_FAX_ID, EM_GETSEL, reinterpret_cast<WPARAM>(&dwCaret), 0);
    char szText[FAX_ID_MAX + 1] = "", szDigits[FAX_ID_MAX + 1], szRejected[FAX_ID_MAX + 1];
    GetDlgItemTextA(m_hWnd, I04_FAX_ID, szText, sizeof szText);
    if (!FilterFaxIdDigits(szText, szDigits, sizeof szDigits, szRejected, sizeof szRejected))
        return;
    SetDlgItemTextA(m_hWnd, I04_FAX_ID, szDigits);
    // The rejected character stood just before the caret, so the caret steps back by one: after x
    // is typed in 12x3 it goes from 3 to 2. At 0 it stays, because the unsigned value would wrap.
    WPARAM nPos = dwCaret ? dwCaret - 1 : 0;
    SendDlgItemMessageA(m_hWnd, I04_FAX_ID, EM_SETSEL, nPos, LPARAM(nPos));
    for (const char *p = szRejected; *p; p++)
        ShowMessageF(m_hWnd, CAPTION_INSTALL, MB_OK | MB_ICONINFORMATION,
                     TextOf(TXT_INVALID_CHARACTER), *p);
}

// The focus is set after the message has closed, so that it ends on the field to correct; the page
// stays open.
void CSenderPage::Complain(const char *pszText, int nFocusId)
{
    ShowMessage(m_hWnd, pszText, CAPTION_INSTALL, MB_OK | MB_ICONINFORMATION);
    SetFocus(Item(nFocusId));
}

void CSenderPage::OnNext()
{
    InstallSettingsRecord &s = InstallSettings;
    // Emptied first, so that a failed read counts as an empty field and not as the earlier ID.
    s.szOurTsiCsi[0] = '\0';
    GetDlgItemTextA(m_hWnd, I04_FAX_ID, s.szOurTsiCsi, sizeof s.szOurTsiCsi);
    // Tested before the trimming: an ID made of spaces alone is refused here instead of being
    // trimmed to nothing after the empty check.
    if (s.szOurTsiCsi[0] == ' ')
        return Complain(TextOf(TXT_THE_PHONE_NUMBER_FOR), I04_FAX_ID);
    if (!s.szOurTsiCsi[0])
        return Complain(TextOf(TXT_PLEASE_FILL_IN_THE), I04_FAX_ID);
    TrimEnd(s.szOurTsiCsi);
    s.szFaxFromName[0] = '\0';
    GetDlgItemTextA(m_hWnd, I04_NAME, s.szFaxFromName, sizeof s.szFaxFromName);
    if (!s.szFaxFromName[0])
        return Complain(TextOf(TXT_PLEASE_FILL_IN_THE_2), I04_NAME);
    WriteSenderKeys();
    EndDialog(m_hWnd, IDOK);
}

CSenderPage s_senderPage;

} // namespace

void WriteSenderKeys()
{
    InstallSettingsRecord &s = InstallSettings;
    My_WritePrivateProfileString("Configure", "FaxFromName", s.szFaxFromName, s.szProgramIni);
    My_WritePrivateProfileString("Configure", "Modem1OurTSI_CSI", s.szOurTsiCsi, s.szProgramIni);
}

INT_PTR RunSenderPage(HWND hOwner)
{
    return s_senderPage.DoModal(hOwner);
}
