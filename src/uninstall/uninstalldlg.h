// CUninstallDlg: the confirmation of the uninstall (dialog 203), which
// removes the service and the installation folder on Finish.
#pragma once

#include "../shell/dialog.h"

class CUninstallDlg : public CDialog
{
  public:
    CUninstallDlg();
    // Whether Finish removed the installation folder (a quiet uninstall's
    // first process keeps its own program file there until it has ended).
    bool TreeDeleted() const { return m_bTreeDeleted; }

  protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD wId, WORD wCode, HWND hCtl) override;

  private:
    bool m_bTreeDeleted = false;
};
