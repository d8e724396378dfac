// The installation from an answer file: reading and checking the file, the
// wizard's steps taken with its answers, and the restart policy that
// replaces the restart question.
#pragma once

#include <windows.h>

// Start-up: reads and checks the answer file named on the command line (the
// first stage makes its name absolute first, as the copy runs elsewhere).
// On a bad file or switch, says what is wrong (a message box, or only the
// session log when silent), sets exit code 87 and returns 0.
int LoadAnswerFile(const char *pszCommandError);
// The first stage: runs the copy in the installation folder with the same
// answers and waits for it; its exit code becomes this process's.
void RunCopyWithAnswers(HWND hMainWnd, const char *pszCopy);
// The wizard's steps with the answers, the install run and the finishing,
// which ends the main window: 1. 0 when a step failed (the caller aborts),
// -1 when the main window was closed meanwhile.
int InstallFromAnswers(HWND hMainWnd, const bool *pbEnded);

// Finishing: the send method the answer file names.
void TakeSendMethodAnswer();
// Finishing: the restart policy instead of the restart question; sets the
// exit code. True when the policy restarts Windows here.
bool RestartWantedByAnswer();
// Then, the installation complete, the restart itself: 1 when Windows
// accepted it.
int RestartByAnswer();
