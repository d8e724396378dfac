// The install run's step table and progress-bar arithmetic.
#include "install_steps.h"

InstallStep InstallStepOf(int nStep)
{
    switch (nStep) {
    case 1:
        return {StepPrinterDriver, true}; // an unregistered driver, the INF procedures' files
    case 3:
        // A list that cannot be made is skipped; one made but not written fails.
        return {StepSampleList, true};
    case 4:
        return {StepPayload, false}; // the companion program is not essential
    case 5:
        return {StepBarOnly, false};
    case 25:
        return {StepNothing, false};
    case 29:
        return {StepRuntime, true};
    default:
        return {StepPayload, true};
    }
}

int ProgressBarLength(int nStep)
{
    if (nStep < 1 || nStep > INSTALL_STEPS)
        return 0;
    return PROGRESS_BAR_MAX * nStep / INSTALL_STEPS;
}

void FormatProgressBar(char *pszBar, int nStep)
{
    int n = ProgressBarLength(nStep);
    for (int i = 0; i < n; i++)
        pszBar[i] = PROGRESS_BAR_CHAR;
    pszBar[n] = '\0';
}
