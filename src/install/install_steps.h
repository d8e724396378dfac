// The 33 steps of the install run and the progress bar. No Win32 here.
#pragma once

constexpr int INSTALL_STEPS = 33;
constexpr int PROGRESS_BAR_MAX = 136;  // bar length after the last step
constexpr int PROGRESS_BAR_ROOM = 150; // characters the bar text can hold
constexpr char PROGRESS_BAR_CHAR = '|';
constexpr unsigned PROGRESS_PAUSE_MS = 128;

enum StepWork {
    StepPrinterDriver, // step 1
    StepPayload,       // one payload file (PayloadOfStep)
    StepRuntime,       // the run-time library, only when the system lacks it
    StepSampleList,    // sample.txt of the fax-number folder, from built-in text
    StepBarOnly,       // nothing beyond the bar
    StepNothing,       // nothing, and the bar keeps its length
};

struct InstallStep {
    StepWork work;
    bool bFatal; // a failure ends the run
};

// The step of a number 1..33.
InstallStep InstallStepOf(int nStep);
// Characters of the bar after a step: floor(136 * step / 33), 0 outside 1..33.
int ProgressBarLength(int nStep);
// Fills pszBar (capacity at least PROGRESS_BAR_ROOM + 1) with the bar of a step.
void FormatProgressBar(char *pszBar, int nStep);
