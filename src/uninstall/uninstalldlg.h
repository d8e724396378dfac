// CUninstallDlg: the confirmation of the uninstall (dialog 203), which
// removes the service and the installation folder on Finish.
#pragma once

#include "../shell/dialog.h"

class CUninstallDlg : public CDialog
{
  public:
    CUninstallDlg();

  protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD wId, WORD wCode, HWND hCtl) override;
};
