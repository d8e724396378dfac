// The installation wizard as data: which page each step shows and where its
// result leads. No Win32 here.
#pragma once

enum WizardStep {
    WizStart,       // page 204
    WizWorkstation, // page 206
    WizServer,      // page 207
    WizSender,      // page 208
    WizModem,       // page 209
    WizInstall,     // dialog 210, the install run
    WizFinish,      // completing the installation
    WizAbort,       // the abort message, then the end
};

enum PageResult {
    PageNext,   // OK, not Back
    PageBack,   // OK after Back
    PageCancel, // Exit, Escape, close box, or a failed install run
};

struct WizardRow {
    WizardStep step;
    int nDialogId;
    WizardStep nextWorkstation1; // after Next, when this is workstation 1
    WizardStep nextOther;        // after Next, any other workstation
    WizardStep backSingle;       // after Back, single-computer installation
    WizardStep backMultiple;     // after Back, custom installation
};

extern const WizardRow WizardTable[];
extern const int nWizardTableRows;

// Row of a step that shows a dialog; null for Finish and Abort.
const WizardRow *FindWizardRow(WizardStep step);
// The step that follows. bSingleComputer is read after the page has closed.
WizardStep NextWizardStep(WizardStep step, PageResult result, int bSingleComputer,
                          int nWorkstation);
