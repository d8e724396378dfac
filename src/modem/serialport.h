// The serial port layer of the modem search: open and configure COMn, send
// one AT command, collect the answer. Used on the probe thread that owns the
// port; every command and answer goes to the tester log.
#pragma once

#include <windows.h>

#include <cstddef>

struct TesterSearch;

struct ModemPort {
    TesterSearch *pSearch = nullptr;
    unsigned nGeneration = 0; // the probe's, for TesterLogLine
    HANDLE hPort = INVALID_HANDLE_VALUE;
    char szLabel[32] = ""; // CR LF and "COMn": every port message starts with it
};

// Opens \\.\COMn with the search's settings; on failure logs the cause and
// returns false.
bool OpenModemPort(ModemPort *pPort, unsigned nPort);
void CloseModemPort(ModemPort *pPort);

// Empties the output queue, waits the pause, then clears the port's error
// state and discards the input that waits, so that an answer starts clean.
void ClearLine(ModemPort *pPort, unsigned nPauseMs);
// Clears the line (ClearLine), logs the command and sends it with one
// carriage return; the pause is 20 ms.
void SendAtCommand(ModemPort *pPort, const char *pszCommand, unsigned nPauseMs);
// Writes the text and one carriage return without logging it.
void WriteRawCommand(ModemPort *pPort, const char *pszCommand);
// Collects the answer for up to nTimeoutMs (polls every 100 ms), ending at a
// final result when bStopAtFinal; logs it as "IN : " when bLog.
char *ReadModemResponse(ModemPort *pPort, char *pszBuf, size_t nCapacity, int bLog,
                        unsigned nTimeoutMs, int bStopAtFinal);
