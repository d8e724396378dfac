// CUninstallDlg: the confirmation of the uninstall (dialog 203), which
// removes the service and the installation folder on Finish.
#pragma once

#include "../shell/dialog.h"
#include "../../resources/resource.h"

#include "uninstall.h"

class CUninstallDlg : public CDialog
{
  public:
    constexpr CUninstallDlg() : CDialog(IDD_UNINSTALL) {}
    // After Finish: whether the installation folder is gone (a quiet
    // uninstall's first process keeps its own program file there until it
    // has ended), else where the removal stopped.
    bool TreeDeleted() const { return m_bTreeDeleted; }
    TreeFailure m_failure = {};

  protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD wId, WORD wCode, HWND hCtl) override;

  private:
    bool m_bTreeDeleted = false;
};
