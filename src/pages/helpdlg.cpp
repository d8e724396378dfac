// The installation help window (213) and the send-method question (201).
#include "wizardpages.h"

#include "../../resources/pages.h"
#include "../../resources/resource.h"
#include "../shell/dialog.h"
#include "../shell/settings.h"
#include "helptext.h"
#include "../common/texts.h"

namespace
{

// Runs two modal windows from static dialog objects: one shows the help text built around the
// printer port setting, the other turns a button press into the send-method setting. Each answers
// only its own buttons and returns false for other commands.
class CHelpDlg : public CDialog
{
  public:
    constexpr CHelpDlg() : CDialog(IDD_HELP) {}

  protected:
    BOOL OnInitDialog() override
    {
        CenterOnDesktop();
        // Static keeps the large buffer off the stack; it is refilled at each opening, so a
        // changed port shows.
        static char s_szText[HELP_TEXT_SIZE];
        BuildInstallHelpText(s_szText, sizeof s_szText, InstallSettings.szFaxmailPort);
        HWND hText = Item(IDC_HELP_TEXT);
        SetWindowTextA(hText, s_szText);
        SendMessageA(hText, EM_SETSEL, 0, 0);
        SendMessageA(hText, EM_SCROLLCARET, 0, 0);
        HideCaret(hText);
        SetFocus(Item(IDC_HELP_OK));
        // FALSE keeps the focus set above; with TRUE the dialog manager would choose the control
        // itself.
        return FALSE;
    }
    bool OnCommand(WORD wId, WORD, HWND) override
    {
        if (wId != IDC_HELP_OK)
            return false;
        EndDialog(m_hWnd, IDOK);
        return true;
    }
};

class CSendMethodDlg : public CDialog
{
  public:
    constexpr CSendMethodDlg() : CDialog(IDD_SEND_METHOD) {}

  protected:
    BOOL OnInitDialog() override
    {
        CenterOnDesktop();
        SetDlgItemTextA(m_hWnd, IDC_SEND_TEXT, TextOf(TXT_SEND_METHOD_TEXT));
        return TRUE;
    }
    bool OnCommand(WORD wId, WORD, HWND) override
    {
        if (wId != IDC_SEND_MODEM && wId != IDC_SEND_INTERNET)
            return false;
        // Stored before the window ends, so the caller finds the answer when DoModal returns.
        InstallSettings.bSendFaxByInternet = wId == IDC_SEND_INTERNET;
        EndDialog(m_hWnd, IDOK);
        return true;
    }
};

CHelpDlg s_helpDlg;
CSendMethodDlg s_sendMethodDlg;

} // namespace

void ShowInstallHelp(HWND hOwner)
{
    s_helpDlg.DoModal(hOwner);
}

INT_PTR RunSendMethodQuestion(HWND hOwner)
{
    return s_sendMethodDlg.DoModal(hOwner);
}
