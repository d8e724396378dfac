// ProbePortThread: the probe of one COM port. It works on the search record
// (thread contract in search.h): it reads nComPort and bAbort, stores
// bModemFound, wInitIndex and szModemIdent unless it has been abandoned, and
// clears dwProbeThreadId last.
#include <cstring>

#include "../shell/waits.h"
#include "modem_text.h"
#include "search.h"
#include "serialport.h"
#include "../common/texts.h"

namespace
{

struct ProbeState {
    TesterSearch *pSearch;
    ModemPort port;
    unsigned nGeneration;
    char szIdent[MODEM_IDENT_SIZE] = "";

    // Stop Looking, or the search has gone on without this probe.
    bool Stopped() const
    {
        return pSearch->bAbort.load() == 1 || pSearch->nProbeGeneration.load() != nGeneration;
    }
};

// Runs the sequence after the presence test; returns the accepted commands.
unsigned InterrogateModem(ProbeState *pState, char *pszAnswer)
{
    unsigned uAccepted = 0;
    for (const ProbeStep *p = ProbeSteps(); p->pszCommand || p->nTimeoutMs; p++) {
        if (!p->pszCommand) {
            PumpWait(p->nTimeoutMs);
            continue;
        }
        if (p->bSkipForCx && StrEqualNoCase(pState->szIdent, MODEM_NAME_CX))
            continue;
        if (pState->Stopped())
            break;
        SendAtCommand(&pState->port, p->pszCommand, 20);
        ReadModemResponse(&pState->port, pszAnswer, MODEM_ANSWER_SIZE, 1, p->nTimeoutMs, 1);
        if (p->uRecord && IsAccepted(pszAnswer))
            uAccepted |= p->uRecord;
        if (p->bIdentAfter) {
            ExtractModemIdent(pszAnswer, pState->szIdent, sizeof pState->szIdent);
            TesterLogLineF(pState->pSearch, pState->nGeneration, "Available Modem: %s",
                           pState->szIdent);
        }
    }
    return uAccepted;
}

} // namespace

DWORD WINAPI ProbePortThread(LPVOID pParam)
{
    TesterSearch *pSearch = static_cast<TesterSearch *>(pParam);
    ProbeState state{pSearch, {}, pSearch->nProbeGeneration.load()};
    state.port.pSearch = pSearch;
    state.port.nGeneration = state.nGeneration;
    int bModemFound = 0;
    uint16_t wInitIndex = 0;
    if (OpenModemPort(&state.port, pSearch->nComPort.load())) {
        char szAnswer[MODEM_ANSWER_SIZE];
        char *pszAnswer = szAnswer;
        unsigned uAccepted = 0;
        // Presence test: not logged as an exchange. Noise from the open (a
        // framing error, stray bytes) must not count as its answer.
        ClearLine(&state.port, 20);
        WriteRawCommand(&state.port, "AT&FV1E0");
        ReadModemResponse(&state.port, pszAnswer, MODEM_ANSWER_SIZE, 0, 2000, 1);
        if (!IsAccepted(pszAnswer)) {
            TesterLogLineF(pSearch, state.nGeneration, TextOf(TXT_S_UART_BUT_NO),
                           state.port.szLabel);
        } else {
            TesterLogLineF(pSearch, state.nGeneration, TextOf(TXT_S_FOUND_MODEM_WILL),
                           state.port.szLabel);
            bModemFound = 1;
            uAccepted = InterrogateModem(&state, pszAnswer);
        }
        PumpWait(20);
        CloseModemPort(&state.port);
        if (bModemFound)
            wInitIndex = ClassifyModem(state.szIdent, uAccepted);
    }
    EnterCriticalSection(&pSearch->csLog);
    if (pSearch->nProbeGeneration.load() == state.nGeneration) {
        pSearch->bModemFound = bModemFound;
        pSearch->wInitIndex = wInitIndex;
        StrCopyN(pSearch->szModemIdent, state.szIdent, sizeof pSearch->szModemIdent);
        pSearch->dwProbeThreadId.store(0, std::memory_order_release);
    }
    LeaveCriticalSection(&pSearch->csLog);
    Release(pSearch);
    return 0;
}
