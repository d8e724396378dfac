// Waits that keep the user interface alive by dispatching window messages.
#pragma once

#include <windows.h>

void PumpWait(unsigned nMilliseconds);
// Dispatches what is waiting, between pieces of a long piece of work.
void PumpMessages();
// Like PumpWait, but a call made while another one runs returns at once.
void GuardedPumpWait(unsigned nMilliseconds);
// Waits until InstallSettings.nAutoNextResult is set and returns it.
int WaitAutoNext();
// Ends a page's Next step: a failure keeps the page open, success closes it
// or, while a single computer's pages run by themselves, tells WaitAutoNext.
void EndPageStep(HWND hPage, bool bOk);
