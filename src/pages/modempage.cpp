// The wizard's modem page (dialog 209): COM port, initialisation string, flow
// control, class override and dial tone of modem 1, from the catalogue or
// from the modem search.
#include "modempage.h"

#include <cstdlib>
#include <initializer_list>

#include "../../resources/modem.h"
#include "../../resources/resource.h"
#include "../common/journal.h"
#include "../modem/tester.h"
#include "../shell/dialog.h"
#include "../shell/msgbox.h"
#include "../shell/settings.h"
#include "../shell/waits.h"
#include "found_modem.h"
#include "modem_catalogue.h"
#include "wizardpages.h"
#include "../common/texts.h"

namespace
{

// Collects port, initialisation string, flow control, class and dial tone of modem 1 and stores
// them in InstallSettings. A search fills the found list; the choice there sets the port and posts
// a selection change for the catalogue list, whose handler fills in string and flow control. Port,
// class and flow control are stored as the user changes them, while Finish reads the string, dial
// tone, flow control and class from the controls and adds the catalogue index. The page object is
// static, so the catalogue choice outlives a visit.
constexpr uint16_t FLOW_RTSCTS = 1;
constexpr uint16_t FLOW_XONXOFF = 2;
constexpr unsigned LAST_LISTED_PORT = 256;
constexpr unsigned LARGEST_PORT = 255; // the stored port number is one byte

class CModemPageDlg : public CDialog
{
  public:
    constexpr CModemPageDlg() : CDialog(IDD_MODEM) {}

  protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD wId, WORD wCode, HWND hCtl) override;

  private:
    void FindModems();
    void OnFoundModem();
    void OnCatalogueModem();
    void OnComPort();
    void OnFlowControlButton();
    void OnFinish();
    bool RefuseComPort(unsigned nPort);
    uint16_t CheckedFlowControl() const;
    void ShowFlowControl(uint16_t wFlow);
    void PostSelChange(int nListId);

    // False while OnInitDialog fills the controls; OnCommand then swallows selection changes and
    // button clicks, so half-filled lists store nothing.
    bool m_bReady = false;
    // The last catalogue choice counts for the whole run, across visits.
    int m_nCatalogueIndex = 0;
    // Flow control that belongs to the chosen catalogue entry. The buttons are compared with it to
    // notice a conflict, both on a click and at Finish.
    uint16_t m_wCatalogueFlow = FLOW_RTSCTS;
    CModemTesterDlg m_tester;
};

BOOL CModemPageDlg::OnInitDialog()
{
    m_bReady = false;
    SetProgramIcons();
    SetWindowTextA(m_hWnd, CAPTION_INSTALL " " PRODUCT_VERSION);
    CenterOnDesktop();
    // 125 characters and the terminator fill the 126 bytes that OnFinish reads.
    SendDlgItemMessageA(m_hWnd, IDC_MODEM_INIT, EM_LIMITTEXT, 125, 0);
    ShowFlowControl(FLOW_RTSCTS);
    CheckDlgButton(m_hWnd, IDC_MODEM_DIALTONE, BST_CHECKED);
    // Added in catalogue order, because OnCatalogueModem uses the list position as the catalogue
    // index.
    for (int i = 0; i < MODEM_CATALOGUE_SIZE; i++)
        SendDlgItemMessageA(m_hWnd, IDC_MODEM_CATALOGUE, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(ModemCatalogueName(i)));
    // The position in this list is stored as the class override: "Dynamic" is 0, "Class 2" is 2
    // and "Class 2.0" is 3. A new entry in between would change the meaning of the stored values.
    for (const char *psz : {"Dynamic", "Class 1", "Class 2", "Class 2.0"})
        SendDlgItemMessageA(m_hWnd, IDC_MODEM_CLASS, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(psz));
    SendDlgItemMessageA(m_hWnd, IDC_MODEM_CLASS, CB_SETCURSEL, 0, 0);
    // "N/A" goes in first so that a list position equals its port number: position 0 is no port,
    // position 5 is COM5. OnComPort and the calls that select a port rely on this.
    SendDlgItemMessageA(m_hWnd, IDC_MODEM_COMPORT, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>("N/A"));
    for (unsigned n = 1; n <= LAST_LISTED_PORT; n++) {
        char szPort[16];
        FormatN(szPort, sizeof szPort, "COM%i", int(n));
        SendDlgItemMessageA(m_hWnd, IDC_MODEM_COMPORT, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(szPort));
    }
    m_bReady = true;
    // The page stands behind its question rather than appearing after it.
    ShowWindow(m_hWnd, SW_SHOW);
    UpdateWindow(m_hWnd);
    // A single-computer installation searches without asking. The click is posted, not sent, so
    // the search window opens only after this function has returned.
    if (InstallSettings.bSingleComputer == 1 ||
        ShowMessage(m_hWnd, TextOf(TXT_DO_YOU_WANT_TO), CAPTION_INSTALL,
                    MB_YESNO | MB_ICONQUESTION) == IDYES)
        PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_MODEM_FIND, BN_CLICKED), 0);
    return TRUE;
}

bool CModemPageDlg::OnCommand(WORD wId, WORD wCode, HWND)
{
    if (wCode == CBN_SELCHANGE) {
        if (!m_bReady)
            return true;
        switch (wId) {
        case IDC_MODEM_FOUND:
            OnFoundModem();
            break;
        case IDC_MODEM_CATALOGUE:
            OnCatalogueModem();
            break;
        case IDC_MODEM_COMPORT:
            OnComPort();
            break;
        case IDC_MODEM_CLASS:
            InstallSettings.wModem1ClassOverRide =
                uint16_t(SendDlgItemMessageA(m_hWnd, IDC_MODEM_CLASS, CB_GETCURSEL, 0, 0));
            break;
        }
        return true;
    }
    // Other notifications, such as edits and focus changes, count as handled here; those of IDOK
    // and IDCANCEL are passed back as unhandled.
    if (wCode != BN_CLICKED)
        return wId == IDOK || wId == IDCANCEL ? false : true;
    if (!m_bReady && wId != IDCANCEL)
        return true;
    switch (wId) {
    case IDC_MODEM_FIND:
        FindModems();
        return true;
    case IDC_MODEM_RTSCTS:
    case IDC_MODEM_XONXOFF:
        OnFlowControlButton();
        return true;
    case IDOK: // Enter
    case IDC_MODEM_FINISH:
        OnFinish();
        return true;
    case IDC_MODEM_BACK:
        // Back does not pass through OnFinish, so the string, dial tone and catalogue index of
        // this visit are not stored.
        InstallSettings.bWentBack = 1;
        EndDialog(m_hWnd, IDOK);
        return true;
    case IDC_MODEM_EXIT:
        EndDialog(m_hWnd, IDCANCEL);
        return true;
    case IDC_MODEM_HELP:
        ShowMessage(m_hWnd, TextOf(TXT_HELP_TEXT), CAPTION_INSTALL, MB_OK | 0xF0);
        return true;
    }
    return false;
}

// CB_SETCURSEL sends no CBN_SELCHANGE to the parent, so a selection made by code is announced
// here. Being posted, it is handled after the current handler returns.
void CModemPageDlg::PostSelChange(int nListId)
{
    PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(nListId, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Item(nListId)));
}

void CModemPageDlg::FindModems()
{
    SendDlgItemMessageA(m_hWnd, IDC_MODEM_FOUND, CB_RESETCONTENT, 0, 0);
    RecordModemLog();
    m_tester.SetOwnerPage(m_hWnd, IDC_MODEM_FOUND);
    if (m_tester.DoModal(m_hWnd) == -1)
        return;
    // With no modem found the list is empty and this selects nothing; OnFoundModem then sees a
    // negative position and leaves the settings alone.
    SendDlgItemMessageA(m_hWnd, IDC_MODEM_FOUND, CB_SETCURSEL, 0, 0);
    PostSelChange(IDC_MODEM_FOUND);
    if (InstallSettings.bSingleComputer == 1) {
        // The wait comes before the click is posted. Posted at once, Finish would stand in the
        // queue ahead of the catalogue change that OnFoundModem posts, and would read the string
        // before it is filled in.
        PumpWait(512);
        PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_MODEM_FINISH, BN_CLICKED), 0);
    } else {
        SetFocus(Item(IDC_MODEM_FINISH));
    }
}

// The port number is one byte and 0 means none: COM256 cannot be stored.
bool CModemPageDlg::RefuseComPort(unsigned nPort)
{
    // A true result means the user has been told and the caller must not store the port; cast to a
    // byte, 256 would become 0.
    if (nPort <= LARGEST_PORT)
        return false;
    ShowMessageF(m_hWnd, CAPTION_PRODUCT, MB_OK | MB_ICONEXCLAMATION, TextOf(TXT_COM_U_CAN_NOT),
                 nPort, PRODUCT_NAME, LARGEST_PORT);
    return true;
}

void CModemPageDlg::OnFoundModem()
{
    int nSel = int(SendDlgItemMessageA(m_hWnd, IDC_MODEM_FOUND, CB_GETCURSEL, 0, 0));
    if (nSel < 0)
        return;
    char szEntry[256] = "";
    // CB_GETLBTEXT takes no buffer size, so the length is checked first: up to 255 characters fit
    // with the terminator, and a longer entry is ignored.
    if (SendDlgItemMessageA(m_hWnd, IDC_MODEM_FOUND, CB_GETLBTEXTLEN, nSel, 0) >=
        LRESULT(sizeof szEntry))
        return;
    SendDlgItemMessageA(m_hWnd, IDC_MODEM_FOUND, CB_GETLBTEXT, nSel,
                        reinterpret_cast<LPARAM>(szEntry));
    // Read before the cut. "COM3, X - Init[12]" gives index 12, and the cut leaves "COM3, X" for
    // the question and for the port number 3.
    int nIndex = FoundModemInitIndex(szEntry);
    CutFoundModemInit(szEntry);
    if (InstallSettings.bSingleComputer == 0 &&
        ShowMessageF(m_hWnd, CAPTION_PRODUCT, MB_YESNO | MB_ICONQUESTION,
                     TextOf(TXT_DO_YOU_WANT_TO_2), szEntry) != IDYES)
        return;
    unsigned nPort = FoundModemPort(szEntry);
    if (RefuseComPort(nPort)) {
        // The port list goes back to the stored port, so the page does not show one that was
        // refused.
        SendDlgItemMessageA(m_hWnd, IDC_MODEM_COMPORT, CB_SETCURSEL,
                            InstallSettings.byModem1ComPort, 0);
        return;
    }
    InstallSettings.byModem1ComPort = uint8_t(nPort);
    SendDlgItemMessageA(m_hWnd, IDC_MODEM_COMPORT, CB_SETCURSEL, nPort, 0);
    // An index beyond the list clears the selection, and the posted change then ends early in
    // OnCatalogueModem.
    SendDlgItemMessageA(m_hWnd, IDC_MODEM_CATALOGUE, CB_SETCURSEL, nIndex, 0);
    PostSelChange(IDC_MODEM_CATALOGUE);
}

void CModemPageDlg::OnCatalogueModem()
{
    int nSel = int(SendDlgItemMessageA(m_hWnd, IDC_MODEM_CATALOGUE, CB_GETCURSEL, 0, 0));
    if (nSel < 0)
        return;
    // Kept in the object because OnFinish stores this number, not the list's selection.
    m_nCatalogueIndex = nSel;
    const char *pszInit = nullptr;
    uint16_t wFlow = FLOW_RTSCTS;
    if (!ModemCatalogueLookup(nSel, &pszInit, &wFlow))
        return;
    m_wCatalogueFlow = wFlow;
    char szInit[SHORT_TEXT];
    StrCopyN(szInit, pszInit, sizeof szInit);
    // X3 tells a Hayes-compatible modem to dial without waiting for a dial tone. With the box
    // cleared, "AT&F&C1&D2S7=60" becomes "AT&F&C1&D2S7=60X3".
    if (IsDlgButtonChecked(m_hWnd, IDC_MODEM_DIALTONE) != BST_CHECKED)
        StrCatN(szInit, "X3", sizeof szInit);
    SetDlgItemTextA(m_hWnd, IDC_MODEM_INIT, szInit);
    ShowFlowControl(wFlow == FLOW_XONXOFF ? FLOW_XONXOFF : FLOW_RTSCTS);
    // Returns the class to "Dynamic". No notification follows, so the stored override catches up
    // only in OnFinish.
    SendDlgItemMessageA(m_hWnd, IDC_MODEM_CLASS, CB_SETCURSEL, 0, 0);
}

void CModemPageDlg::OnComPort()
{
    int nSel = int(SendDlgItemMessageA(m_hWnd, IDC_MODEM_COMPORT, CB_GETCURSEL, 0, 0));
    if (nSel < 0)
        return;
    unsigned nPort = unsigned(nSel);
    if (nPort == 0) {
        InstallSettings.byModem1ComPort = 0;
        return;
    }
    // A port is stored only when it fits and the user confirms it, with No as the default button.
    // Both refusals fall through to the line that selects the stored port again.
    if (!RefuseComPort(nPort) &&
        ShowMessageF(m_hWnd, CAPTION_PRODUCT, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                     TextOf(TXT_IS_THERE_A_MODEM), nPort, nPort) == IDYES) {
        InstallSettings.byModem1ComPort = uint8_t(nPort);
        return;
    }
    SendDlgItemMessageA(m_hWnd, IDC_MODEM_COMPORT, CB_SETCURSEL, InstallSettings.byModem1ComPort,
                        0);
}

uint16_t CModemPageDlg::CheckedFlowControl() const
{
    // With neither button checked the answer is Xon/Xoff.
    return IsDlgButtonChecked(m_hWnd, IDC_MODEM_RTSCTS) == BST_CHECKED ? FLOW_RTSCTS : FLOW_XONXOFF;
}

void CModemPageDlg::ShowFlowControl(uint16_t wFlow)
{
    CheckDlgButton(m_hWnd, IDC_MODEM_RTSCTS, wFlow == FLOW_RTSCTS ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(m_hWnd, IDC_MODEM_XONXOFF, wFlow == FLOW_RTSCTS ? BST_UNCHECKED : BST_CHECKED);
}

void CModemPageDlg::OnFlowControlButton()
{
    uint16_t wFlow = CheckedFlowControl();
    // Yes returns to the catalogue's flow control, No keeps the user's. After No the difference
    // remains, so OnFinish asks once more.
    if (wFlow != m_wCatalogueFlow) {
        bool bXon = m_wCatalogueFlow == FLOW_XONXOFF;
        if (ShowMessageF(m_hWnd, CAPTION_PRODUCT, MB_YESNO | MB_ICONQUESTION,
                         TextOf(TXT_SDO_YOU_WANT_TO),
                         bXon ? TextOf(TXT_CONFLICT_XONXOFF) : TextOf(TXT_CONFLICT_RTSCTS),
                         bXon ? "Xon/Xoff" : "Rts/Cts") == IDYES) {
            wFlow = bXon ? FLOW_XONXOFF : FLOW_RTSCTS;
            ShowFlowControl(wFlow);
        }
    }
    InstallSettings.wModem1FlowControl = wFlow;
}

void CModemPageDlg::OnFinish()
{
    InstallSettingsRecord &s = InstallSettings;
    uint16_t wFlow = CheckedFlowControl();
    if (wFlow != m_wCatalogueFlow) {
        bool bXon = m_wCatalogueFlow == FLOW_XONXOFF;
        if (ShowMessageF(m_hWnd, CAPTION_INSTALL, MB_YESNO | MB_ICONQUESTION,
                         TextOf(TXT_SDO_YOU_WANT_S),
                         bXon ? TextOf(TXT_CONFLICT_XONXOFF) : TextOf(TXT_CONFLICT_RTSCTS),
                         PRODUCT_NAME, bXon ? "Xon/Xoff" : "Rts/Cts") == IDYES)
            wFlow = m_wCatalogueFlow;
    }
    s.wModem1FlowControl = wFlow;
    GetDlgItemTextA(m_hWnd, IDC_MODEM_INIT, s.szModem1ExtInitString, 126);
    s.byModem1WaitForDialTone =
        IsDlgButtonChecked(m_hWnd, IDC_MODEM_DIALTONE) == BST_CHECKED ? 1 : 0;
    s.wModem1ModemNameIdx = uint16_t(m_nCatalogueIndex);
    LRESULT nClass = SendDlgItemMessageA(m_hWnd, IDC_MODEM_CLASS, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives -1 without a selection; that is stored as 0, "Dynamic".
    s.wModem1ClassOverRide = uint16_t(nClass < 0 ? 0 : nClass);
    EndDialog(m_hWnd, IDOK);
}

CModemPageDlg s_modemPage;

} // namespace

void RecordModemLog()
{
    char szLog[MAX_PATH];
    GetModemLogPath(szLog, sizeof szLog);
    JournalKeepFile(szLog);
}

INT_PTR RunModemPage(HWND hOwner)
{
    return s_modemPage.DoModal(hOwner);
}
