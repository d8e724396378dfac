// CModemTesterDlg: the modem tester window (dialog 200), run from the modem
// page or stand-alone in the "ModemTester" run mode.
#pragma once

#include <windows.h>

#include <cstddef>

#include "../shell/dialog.h"
#include "../../resources/resource.h"

struct TesterSearch;

class CModemTesterDlg : public CDialog
{
  public:
    constexpr CModemTesterDlg() : CDialog(IDD_MODEM_TESTER) {}
    // The page whose drop-down list nListId receives the found modems; a null
    // page makes the stand-alone form.
    void SetOwnerPage(HWND hOwnerPage, int nListId);
    // The form of the installation from an answer file: no page, no log
    // offered to support; the first modem found is kept in pszFound
    // ("COM%u, %s - Init[%u]", empty when none).
    void SetFoundModemBuffer(char *pszFound, size_t nCapacity);

  protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD wId, WORD wCode, HWND hCtl) override;
    // Neither Enter, Escape nor the close box ends the window while it works;
    // only while it waits for the sender does the close box end the wait.
    void OnOK() override {}
    void OnCancel() override {}
    bool OnMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, INT_PTR &lResult) override;

  private:
    void RunSearch();
    bool WaitForSearch(TesterSearch *pSearch);
    void OfferLogToSupport(const char *pszLogPath, const char *pszSubject);
    void AppendLine(const char *pszLine);

    bool IsStandAlone() const { return !m_hOwnerPage && !m_pszFound; }

    HWND m_hOwnerPage = nullptr;
    int m_nListId = 0;
    char *m_pszFound = nullptr;
    size_t m_nFoundCapacity = 0;
    HFONT m_hOwnFont = nullptr;
    bool m_bSearchStarted = false;
    bool m_bAwaitingSender = false;
    bool m_bCloseWanted = false;
    TesterSearch *m_pSearch = nullptr; // while the window waits for it
};

// Modem.txt in the data folder, the one path of the search, the viewer and
// the sender. Falls back to the data folder under the program's folder.
void GetModemLogPath(char *pszPath, size_t nCapacity);
