// ProbePortThread: the probe of one COM port. It works on the search record
// (thread contract in search.h): it reads nComPort and bAbort, writes
// bModemFound, wInitIndex and szModemIdent, and clears dwProbeThreadId last.
#include <cstring>

#include "../shell/waits.h"
#include "modem_text.h"
#include "search.h"
#include "serialport.h"

namespace
{

// Runs the sequence after the presence test; returns the accepted commands.
unsigned InterrogateModem(TesterSearch *pSearch, ModemPort *pPort, char *pszAnswer)
{
    unsigned uAccepted = 0;
    for (const ProbeStep *p = ProbeSteps(); p->pszCommand || p->nTimeoutMs; p++) {
        if (!p->pszCommand) {
            PumpWait(p->nTimeoutMs);
            continue;
        }
        if (p->bSkipForCx && StrEqualNoCase(pSearch->szModemIdent, MODEM_NAME_CX))
            continue;
        if (pSearch->bAbort.load() == 1)
            break;
        SendAtCommand(pPort, p->pszCommand, 20);
        ReadModemResponse(pPort, pszAnswer, MODEM_ANSWER_SIZE, 1, p->nTimeoutMs, 1);
        if (p->uRecord && IsAccepted(pszAnswer))
            uAccepted |= p->uRecord;
        if (p->bIdentAfter) {
            ExtractModemIdent(pszAnswer, pSearch->szModemIdent, sizeof pSearch->szModemIdent);
            TesterLogLineF(pSearch, "Available Modem: %s", pSearch->szModemIdent);
        }
    }
    return uAccepted;
}

} // namespace

DWORD WINAPI ProbePortThread(LPVOID pParam)
{
    TesterSearch *pSearch = static_cast<TesterSearch *>(pParam);
    ModemPort port;
    port.pSearch = pSearch;
    int bModemFound = 0;
    uint16_t wInitIndex = 0;
    if (OpenModemPort(&port, pSearch->nComPort.load())) {
        char *pszAnswer = new char[MODEM_ANSWER_SIZE];
        unsigned uAccepted = 0;
        // Presence test: not logged as an exchange.
        WriteRawCommand(&port, "AT&FV1E0");
        ReadModemResponse(&port, pszAnswer, MODEM_ANSWER_SIZE, 0, 2000, 1);
        if (!IsAccepted(pszAnswer)) {
            TesterLogLineF(pSearch, "%s, UART but no suitable modem.", port.szLabel);
        } else {
            TesterLogLineF(pSearch, "%s found modem - will fax test...", port.szLabel);
            bModemFound = 1;
            uAccepted = InterrogateModem(pSearch, &port, pszAnswer);
        }
        delete[] pszAnswer;
        PumpWait(20);
        CloseModemPort(&port);
        if (bModemFound)
            wInitIndex = ClassifyModem(pSearch->szModemIdent, uAccepted);
    }
    pSearch->bModemFound = bModemFound;
    pSearch->wInitIndex = wInitIndex;
    pSearch->dwProbeThreadId.store(0, std::memory_order_release);
    Release(pSearch);
    return 0;
}
