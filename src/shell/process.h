// Starting programs and closing a running fax application.
#pragma once

#include <windows.h>

// The command the fax application closes on.
constexpr WORD ID_CLOSE_APP = 65000;

void CloseRunningApp(HWND hOwner);
// Starts "program" argument, the next process of this run's chain, which
// inherits the run (onerun.h); 1 when the process was started.
int RunProgram(HWND hOwner, const char *pszProgram, const char *pszArgument, const char *pszFolder,
               int nShow);
// The same, then waits while dispatching messages until the process ends
// (*pdwExitCode: its exit code) or a message handler sets *pbStop
// (*pdwExitCode: STILL_ACTIVE). 1 when the process was started.
int RunProgramAndWait(HWND hOwner, const char *pszProgram, const char *pszArgument,
                      const char *pszFolder, int nShow, const int *pbStop, DWORD *pdwExitCode);
