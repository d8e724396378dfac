// CUninstallDlg: the confirmation of the uninstall (dialog 203), which
// removes the service and the installation folder on Finish.
#pragma once

#include "../shell/dialog.h"

#include "uninstall.h"

class CUninstallDlg : public CDialog
{
  public:
    CUninstallDlg();
    // After Finish: whether the installation folder is gone, else where the
    // removal stopped.
    bool m_bFolderRemoved = false;
    TreeFailure m_failure = {};

  protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD wId, WORD wCode, HWND hCtl) override;
};
