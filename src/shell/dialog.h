// Base of every dialog of the installer: one dialog procedure that keeps the
// object pointer and dispatches to small virtual handlers.
#pragma once

#include <windows.h>

class CDialog
{
  public:
    // Constant-initialised and trivially destroyed: the dialogs kept for the
    // whole run cost no start-up or exit code.
    constexpr explicit CDialog(int nTemplateId) : m_nTemplateId(nTemplateId) {}
    CDialog(const CDialog &) = delete;
    CDialog &operator=(const CDialog &) = delete;

    // Builds the window anew from the template and runs it modally.
    INT_PTR DoModal(HWND hOwner);
    HWND GetHwnd() const { return m_hWnd; }

  protected:
    ~CDialog() = default;
    virtual BOOL OnInitDialog() { return TRUE; }
    // Return true when the command was handled.
    virtual bool OnCommand(WORD /*wId*/, WORD /*wCode*/, HWND /*hCtl*/) { return false; }
    virtual void OnOK() { EndDialog(m_hWnd, IDOK); }
    virtual void OnCancel() { EndDialog(m_hWnd, IDCANCEL); }
    // Any other message; return true and set lResult when handled.
    virtual bool OnMessage(UINT /*uMsg*/, WPARAM, LPARAM, INT_PTR & /*lResult*/) { return false; }

    void CenterOnDesktop();
    // Sets icon 128 as the big and small icon and returns it.
    HICON SetProgramIcons();
    // "Velmora Installation 14.10.01", the caption of every wizard page.
    void SetInstallCaption();
    HWND Item(int nId) const { return GetDlgItem(m_hWnd, nId); }

    HWND m_hWnd = nullptr;

  private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT uMsg, WPARAM wParam, LPARAM lParam);
    int m_nTemplateId;
};

// Where the dialog templates come from: this program unless set otherwise
// (tools that show the templates of another copy of the program).
void SetDialogResourceModule(HINSTANCE hModule);

// The process-wide dialog look: light grey background with black text.
void InitDialogLook();
