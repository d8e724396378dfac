// CInstUnInstDlg: the installer's main window in every run mode but the
// modem tester.
#pragma once

#include "dialog.h"
#include "../../resources/resource.h"

constexpr WORD ID_START_INSTALL = 32771;
constexpr WORD ID_START_UNINSTALL = 32772;

class CInstUnInstDlg : public CDialog
{
  public:
    constexpr CInstUnInstDlg() : CDialog(IDD_MAIN) {}

  protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD wId, WORD wCode, HWND hCtl) override;
    bool OnMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, INT_PTR &lResult) override;
    void OnOK() override;
    void OnCancel() override;

  private:
    void ShowMaximisedWithTitle(const char *pszFormat, WORD wCommand);
    void CopyAndRestart();
    void RunWizard();
    void RunFromAnswers();
    void Paint();
    void DrawProduct(HDC hdc);
    static constexpr UINT WM_MAXIMISE_AGAIN = WM_APP + 1;
    bool m_bKeepMaximised = false;
    bool m_bEnded = false; // closed while the wizard runs in its command handler
    HICON m_hIcon = nullptr;
    HBITMAP m_hProduct = nullptr;
};

// The main window's opening checks of the installation folder and the
// configuration file: logged, repaired where possible, never shown.
void CheckInstallFolder();

// "Conditions Prevented Proper Installation.", and how the rollback went
// (nFailed as JournalRollBack returns it: -1 when nothing was undone).
void ShowAbortMessage(HWND hOwner, int nFailed);
// The installation ends without completing: its changes are undone, the
// abort message says so, the run ends with nExitCode (EXIT_FAILED, or
// EXIT_CANCELLED for the user's cancel) and the main window closes.
void AbortInstallation(HWND hMainWnd, int nExitCode, const char *pszWhy);
