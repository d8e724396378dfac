// Page 204: the Windows platform and the type of installation.
#include "wizardpages.h"

#include <commdlg.h>

#include "../../resources/pages.h"
#include "../printer/printers.h"
#include "../../resources/resource.h"
#include "../common/platform_table.h"
#include "../common/sessionlog.h"
#include "../common/sysdll.h"
#include "../common/vendor.h"
#include "../install/configdefaults.h"
#include "../shell/dialog.h"
#include "../shell/msgbox.h"
#include "../shell/printer_choice.h"
#include "../shell/settings.h"
#include "../common/texts.h"

namespace
{

// Radio button and log line per reference value, first matching row wins.
const struct {
    // Lowest platform value for the row. Rows must run from high to low, and the closing 0 matches
    // whatever is left; a value between two rows takes the lower row's button.
    unsigned nFrom;
    int nButton;
    TextId nLog;
} RADIO_BY_VALUE[] = {
    {WinVista, I01_WIN_VISTA_RB, TXT_PLATFORM_CHECK_WINVISTA},
    {Win2000, I01_WIN_2000_RB, TXT_PLATFORM_CHECK_WIN2000},
    {WinNT4, I01_WIN_NT4_RB, TXT_PLATFORM_CHECK_WINNT4},
    {WinNT3, I01_WIN_NT3_RB, TXT_PLATFORM_CHECK_WINNT3},
    {Win95, I01_WIN_95_RB, TXT_PLATFORM_CHECK_WIN95},
    {Win311, I01_WIN_311_RB, TXT_PLATFORM_CHECK_WIN311},
    {0, I01_WIN_310_RB, TXT_PLATFORM_CHECK_WIN310},
};

// The Single and Multiple buttons both lead to ChooseInstallationType, which ends the page with
// IDOK only once a platform is settled; until then the page stays open for another try.
class CPlatformPage : public CDialog
{
  public:
    constexpr CPlatformPage() : CDialog(IDD_PLATFORM) {}

  protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD wId, WORD wCode, HWND hCtl) override;

  private:
    void ResetRadioButtons();
    void ChooseInstallationType();
    int CheckedRadioButton() const;
};

BOOL CPlatformPage::OnInitDialog()
{
    InstallSettingsRecord &s = InstallSettings;
    SetInstallCaption();
    CenterOnDesktop();
    char szIntro[1024];
    FormatN(szIntro, sizeof szIntro, TextOf(TXT_INTRO_TEXT), s.szPlatformText);
    SetDlgItemTextA(m_hWnd, I01_INTRO, szIntro);
    // Has to run before the next line, which shows the folder it records.
    RecordSourceFolder();
    SetDlgItemTextA(m_hWnd, I01_SOURCE_DIR, s.szSourceDir);
    SetDlgItemTextA(m_hWnd, I01_INSTALL_DIR, s.szThisComputersDir);
    ResetRadioButtons();
    s.bSingleComputer = 1;
    SetFocus(Item(I01_SINGLE));
    return FALSE;
}

void CPlatformPage::ResetRadioButtons()
{
    InstallSettingsRecord &s = InstallSettings;
    // Counts through the button ids, so the ids from Windows 3.10 to Vista must stay consecutive;
    // CheckedRadioButton depends on this too.
    for (int nId = I01_WIN_310_RB; nId <= I01_WIN_VISTA_RB; nId++)
        CheckDlgButton(m_hWnd, nId, BST_UNCHECKED);
    // ChooseInstallationType compares the checked button with this copy; ApplyPlatformChoice later
    // writes only byWinType.
    s.byWinTypeAutoDetect = s.byWinType;
    SetDlgItemTextA(m_hWnd, I01_WIN_TYPE_GROUP, s.szWinTypeCaption);
    for (const auto &row : RADIO_BY_VALUE) {
        if (s.byWinTypeAutoDetect < row.nFrom)
            continue;
        CheckDlgButton(m_hWnd, row.nButton, BST_CHECKED);
        WriteSessionLog(1, 1, "%s", TextOf(row.nLog));
        // Without this stop the lower rows would match as well, down to the 0 row, and more
        // buttons would be checked.
        break;
    }
    SetFocus(Item(s.byWinTypeAutoDetect == 0 ? I01_WIN_310_RB : I01_SINGLE));
}

int CPlatformPage::CheckedRadioButton() const
{
    for (int nId = I01_WIN_310_RB; nId <= I01_WIN_VISTA_RB; nId++)
        if (IsDlgButtonChecked(m_hWnd, nId) == BST_CHECKED)
            return nId;
    // Zero is no button's id and leads the caller to its default branch, which asks for a version.
    return 0;
}

bool CPlatformPage::OnCommand(WORD wId, WORD, HWND)
{
    switch (wId) {
    case I01_EXIT:
        EndDialog(m_hWnd, IDCANCEL);
        return true;
    case I01_HELP:
        ShowInstallHelp(m_hWnd);
        return true;
    case I01_MULTIPLE:
        InstallSettings.bSingleComputer = 0;
        ChooseInstallationType();
        return true;
    case I01_SINGLE:
        ChooseInstallationType();
        return true;
    }
    return false;
}

void CPlatformPage::ChooseInstallationType()
{
    InstallSettingsRecord &s = InstallSettings;
    LoadConfigSettings();
    unsigned nValue;
    switch (int nButton = CheckedRadioButton()) {
    case I01_WIN_310_RB:
    case I01_WIN_311_RB:
        ShowMessageF(m_hWnd, CAPTION_INSTALL, MB_OK | MB_ICONINFORMATION, TextOf(TXT_NOTICE_32BIT),
                     VLM_SUPPORT_PHONE, VLM_PRODUCT_URL);
        // The page stays open after the notice, and no platform is applied.
        return;
    case I01_WIN_95_RB:
    case I01_WIN_NT3_RB:
    case I01_WIN_NT4_RB:
        // Works only while the ids and the platform values of 95, NT3 and NT4 follow each other in
        // the same order: the NT4 button lies two after the 95 button and gives Win95 + 2.
        nValue = Win95 + unsigned(nButton - I01_WIN_95_RB);
        // A platform other than the recorded one needs a Yes, and No is the default button. Any
        // other answer checks the recorded platform's button again and keeps the page open.
        if (nValue != s.byWinTypeAutoDetect &&
            ShowMessageF(m_hWnd, CAPTION_INSTALL, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                         TextOf(TXT_PLATFORM_QUESTION), VLM_SUPPORT_PHONE) != IDYES) {
            ResetRadioButtons();
            return;
        }
        break;
    case I01_WIN_2000_RB:
    case I01_WIN_VISTA_RB:
        // These buttons stand for several platforms: the detected one stays.
        nValue = s.byWinTypeAutoDetect;
        break;
    default:
        ShowMessage(m_hWnd, TextOf(TXT_PLEASE_SPECIFY_WHAT_VERSION), CAPTION_INSTALL,
                    MB_OK | MB_ICONINFORMATION);
        SetFocus(Item(I01_WIN_310_RB));
        return;
    }
    ApplyPlatformChoice(m_hWnd, nValue);
    EndDialog(m_hWnd, IDOK);
}

CPlatformPage s_platformPage;

} // namespace

void RecordSourceFolder()
{
    InstallSettingsRecord &s = InstallSettings;
    // Read whole, then cut: a folder longer than the buffer would give nothing.
    char szCurrent[MAX_PATH] = "";
    // If the call fails, the empty start value stays and the source folder is recorded as empty.
    GetCurrentDirectoryA(sizeof szCurrent, szCurrent);
    StrCopyN(s.szSourceDir, szCurrent, 247);
    TrimEndBackslash(s.szSourceDir);
    // szThisComputersDir must already be set when this function is called, since the work folder
    // starts as a copy of it.
    StrCopyN(s.szWorkDir, s.szThisComputersDir, sizeof s.szWorkDir);
}

void ApplyPlatformChoice(HWND hOwner, unsigned nValue)
{
    InstallSettingsRecord &s = InstallSettings;
    s.byWinType = uint8_t(nValue);
    PrinterChoice choice = ChoosePrintToFaxPrinter(nValue, s.nWinBits, s.wCpuArch);
    // Keeps the pointer rather than a copy, so the name must outlive this function; the driver
    // stem is copied.
    s.pszPrinterName = choice.pszName;
    StrCopyN(s.szDriverStem, choice.pszDriverStem, sizeof s.szDriverStem);
    // Compares addresses, not text: the choice must hand back the PRINTER_NT constant itself for
    // this to match.
    if (choice.pszName == PRINTER_NT)
        DeletePrinterByName(PRINTER_VISTA);
    DeletePrinterByName(s.pszPrinterName);
    // Comes after the deletions, so that a printer just removed is not recorded as the default.
    RecordDefaultPrinter(hOwner);
}

INT_PTR RunPlatformPage(HWND hOwner)
{
    return s_platformPage.DoModal(hOwner);
}

// Returns 1 when both printer settings were written, and 0 with both untouched when there is no
// default printer or a step fails.
int RecordDefaultPrinter(HWND hOwner)
{
    InstallSettingsRecord &s = InstallSettings;
    // The structure is 66 bytes in the 32-bit program.
    PRINTDLGA pd = {};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = hOwner;
    // With this flag PrintDlg shows no window and only returns the default printer. It requires
    // both handles to be null on entry, which the zeroed structure provides.
    pd.Flags = PD_RETURNDEFAULT;
    int bRecorded = 0;
    // The print dialog's library comes from the system folder when needed.
    typedef BOOL(WINAPI * PrintDlgFn)(LPPRINTDLGA);
    PrintDlgFn pfnPrintDlg;
    if (BindFunction(LoadSystemDll("comdlg32.dll"), "PrintDlgA", &pfnPrintDlg) &&
        pfnPrintDlg(&pd) && pd.hDevMode && pd.hDevNames) {
        const DEVNAMES *pNames = static_cast<const DEVNAMES *>(GlobalLock(pd.hDevNames));
        if (pNames) {
            const char *pBase = reinterpret_cast<const char *>(pNames);
            char szText[181];
            // The offsets in DEVNAMES count characters from the start of the structure; in the
            // ANSI form these are bytes, hence the char pointer as base.
            JoinPrinterDescription(szText, sizeof szText, pBase + pNames->wDeviceOffset,
                                   pBase + pNames->wDriverOffset, pBase + pNames->wOutputOffset);
            StrCopyN(s.szNotePadPrinter, szText, sizeof s.szNotePadPrinter);
            StrCopyN(s.szDefaultPrinter, szText, sizeof s.szDefaultPrinter);
            // Unlocked only after the text is joined, because the three names lie inside the
            // locked block.
            GlobalUnlock(pd.hDevNames);
            bRecorded = 1;
        }
    }
    // PrintDlg leaves both memory blocks to the caller, so they are freed here even when nothing
    // was recorded.
    if (pd.hDevMode)
        GlobalFree(pd.hDevMode);
    if (pd.hDevNames)
        GlobalFree(pd.hDevNames);
    return bRecorded;
}
