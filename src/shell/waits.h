// Waits that keep the user interface alive by dispatching window messages.
#pragma once

void PumpWait(unsigned nMilliseconds);
// Dispatches what is waiting, between pieces of a long piece of work.
void PumpMessages();
// Like PumpWait, but a call made while another one runs returns at once.
void GuardedPumpWait(unsigned nMilliseconds);
// Waits until InstallSettings.nAutoNextResult is set and returns it.
int WaitAutoNext();
