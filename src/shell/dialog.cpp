// Base of every dialog of the installer.
#include "dialog.h"

#include "../../resources/resource.h"
#include "../common/product.h"
#include "settings.h"

namespace
{
const COLORREF DIALOG_GREY = RGB(192, 192, 192);
HBRUSH s_hGreyBrush = nullptr;
HINSTANCE s_hResources = nullptr;

// A silent run shows no window; the first stage of an installation from an
// answer file, which only waits for its copy, shows none either.
bool WindowsStayHidden()
{
    const InstallSettingsRecord &s = InstallSettings;
    return s.bSilent || (s.bAnswerFile && s.runMode == RunFirstStage);
}

} // namespace

void SetDialogResourceModule(HINSTANCE hModule)
{
    s_hResources = hModule;
} // namespace

void InitDialogLook()
{
    if (!s_hGreyBrush)
        s_hGreyBrush = CreateSolidBrush(DIALOG_GREY);
}

INT_PTR CDialog::DoModal(HWND hOwner)
{
    HINSTANCE hResources = s_hResources ? s_hResources : GetModuleHandleA(nullptr);
    return DialogBoxParamA(hResources, MAKEINTRESOURCEA(m_nTemplateId), hOwner, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CDialog *pThis;
    if (uMsg == WM_INITDIALOG) {
        pThis = reinterpret_cast<CDialog *>(lParam);
        pThis->m_hWnd = hWnd;
        SetWindowLongPtrA(hWnd, DWLP_USER, lParam);
    } else {
        pThis = reinterpret_cast<CDialog *>(GetWindowLongPtrA(hWnd, DWLP_USER));
    }
    if (!pThis)
        return FALSE;
    INT_PTR result = pThis->Dispatch(uMsg, wParam, lParam);
    if (uMsg == WM_NCDESTROY) {
        pThis->m_hWnd = nullptr;
        SetWindowLongPtrA(hWnd, DWLP_USER, 0);
    }
    return result;
}

INT_PTR CDialog::Dispatch(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    INT_PTR lResult = 0;
    // Every attempt to show such a window is dropped, whether the dialog
    // manager or the program makes it.
    if (uMsg == WM_WINDOWPOSCHANGING && WindowsStayHidden())
        reinterpret_cast<WINDOWPOS *>(lParam)->flags &= ~UINT(SWP_SHOWWINDOW);
    if (OnMessage(uMsg, wParam, lParam, lResult))
        return lResult;
    switch (uMsg) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND: {
        WORD wId = LOWORD(wParam), wCode = HIWORD(wParam);
        if (OnCommand(wId, wCode, reinterpret_cast<HWND>(lParam)))
            return TRUE;
        if (wId == IDOK && wCode == BN_CLICKED)
            OnOK();
        else if (wId == IDCANCEL)
            OnCancel();
        return TRUE;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        if (s_hGreyBrush) {
            HDC hdc = reinterpret_cast<HDC>(wParam);
            SetTextColor(hdc, RGB(0, 0, 0));
            SetBkColor(hdc, DIALOG_GREY);
            return reinterpret_cast<INT_PTR>(s_hGreyBrush);
        }
        return FALSE;
    }
    return FALSE;
}

void CDialog::CenterOnDesktop()
{
    RECT rcWnd, rcDesk;
    GetWindowRect(m_hWnd, &rcWnd);
    GetWindowRect(GetDesktopWindow(), &rcDesk);
    int nWidth = rcWnd.right - rcWnd.left, nHeight = rcWnd.bottom - rcWnd.top;
    SetWindowPos(m_hWnd, nullptr, rcDesk.left + (rcDesk.right - rcDesk.left - nWidth) / 2,
                 rcDesk.top + (rcDesk.bottom - rcDesk.top - nHeight) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HICON CDialog::SetProgramIcons()
{
    HICON hIcon = static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_PROGRAM), IMAGE_ICON,
                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hIcon));
    SendMessageA(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(hIcon));
    return hIcon;
}

void CDialog::SetInstallCaption()
{
    SetWindowTextA(m_hWnd, INSTALL_CAPTION " " PRODUCT_VERSION);
}
