// Waits that keep the user interface alive by dispatching window messages.
// They run re-entrantly inside message handlers: a click during a wait is
// handled during the wait.
#include "waits.h"

#include "settings.h"

static void DispatchWaiting()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// GetTickCount differences stay right across its 49-day wrap. The wait
// wakes for every message and at its end, not a step later: a fixed sleep
// overshoots each mandated pause and leaves messages waiting.
void PumpWait(unsigned nMilliseconds)
{
    DWORD dwStart = GetTickCount();
    for (;;) {
        DispatchWaiting();
        DWORD dwElapsed = GetTickCount() - dwStart;
        if (dwElapsed >= nMilliseconds)
            return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, nMilliseconds - dwElapsed, QS_ALLINPUT);
    }
}

void PumpMessages()
{
    DispatchWaiting();
}

void GuardedPumpWait(unsigned nMilliseconds)
{
    static bool s_bBusy = false;
    if (s_bBusy)
        return;
    s_bBusy = true;
    DWORD dwStart = GetTickCount();
    DWORD dwStep = nMilliseconds / 10 ? nMilliseconds / 10 : 1;
    do {
        Sleep(dwStep);
        DispatchWaiting();
    } while (GetTickCount() - dwStart < nMilliseconds);
    s_bBusy = false;
}

int WaitAutoNext()
{
    while (InstallSettings.nAutoNextResult == 0)
        GuardedPumpWait(39);
    return InstallSettings.nAutoNextResult;
}

void EndPageStep(HWND hPage, bool bOk)
{
    InstallSettingsRecord &s = InstallSettings;
    if (!bOk)
        s.nAutoNextResult = 2;
    else if (s.bSingleComputer == 1)
        s.nAutoNextResult = 1;
    else
        EndDialog(hPage, IDOK);
}
