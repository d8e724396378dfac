// The installation wizard as data.
#include "wizard_table.h"

// Page 204 has no Back; the install run has neither Back nor a choice of
// workstation, so those columns repeat the one sensible answer.
const WizardRow WizardTable[] = {
    {WizStart, 204, WizWorkstation, WizWorkstation, WizStart, WizStart},
    {WizWorkstation, 206, WizServer, WizServer, WizStart, WizStart},
    {WizServer, 207, WizSender, WizSender, WizStart, WizWorkstation},
    {WizSender, 208, WizModem, WizInstall, WizStart, WizServer},
    {WizModem, 209, WizInstall, WizInstall, WizStart, WizSender},
    {WizInstall, 210, WizFinish, WizFinish, WizAbort, WizAbort},
};
const int nWizardTableRows = sizeof WizardTable / sizeof WizardTable[0];

const WizardRow *FindWizardRow(WizardStep step)
{
    for (const WizardRow &row : WizardTable)
        if (row.step == step)
            return &row;
    return nullptr;
}

WizardStep NextWizardStep(WizardStep step, PageResult result, int bSingleComputer, int nWorkstation)
{
    const WizardRow *pRow = FindWizardRow(step);
    if (!pRow || result == PageCancel)
        return WizAbort;
    if (result == PageBack)
        return bSingleComputer ? pRow->backSingle : pRow->backMultiple;
    return nWorkstation == 1 ? pRow->nextWorkstation1 : pRow->nextOther;
}
