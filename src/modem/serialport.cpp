// The serial port layer of the modem search.
#include "serialport.h"

#include "../common/strutil.h"
#include "../shell/waits.h"
#include "modem_text.h"
#include "search.h"

bool OpenModemPort(ModemPort *pPort, unsigned nPort)
{
    FormatN(pPort->szLabel, sizeof pPort->szLabel, "%sCOM%u", "\r\n", nPort);
    char szDevice[32];
    FormatN(szDevice, sizeof szDevice, "\\\\.\\COM%u", nPort);
    pPort->hPort =
        CreateFileA(szDevice, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (pPort->hPort == INVALID_HANDLE_VALUE) {
        char szText[2048];
        FormatOpenError(szText, sizeof szText, pPort->szLabel, GetLastError());
        TesterLogLine(pPort->pSearch, szText, pPort->nGeneration);
        return false;
    }
    // Failures here are not fatal: the presence test tells whether the port works.
    SetupComm(pPort->hPort, 2048, 2048);
    DCB dcb = {};
    dcb.DCBlength = sizeof dcb;
    GetCommState(pPort->hPort, &dcb);
    dcb.BaudRate = CBR_9600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fAbortOnError = TRUE;
    SetCommState(pPort->hPort, &dcb);
    COMMTIMEOUTS to = {};
    GetCommTimeouts(pPort->hPort, &to);
    to.ReadIntervalTimeout = 3;
    to.ReadTotalTimeoutMultiplier = 3;
    to.ReadTotalTimeoutConstant = 2;
    to.WriteTotalTimeoutMultiplier = 3;
    to.WriteTotalTimeoutConstant = 2;
    SetCommTimeouts(pPort->hPort, &to);
    SetLastError(0);
    PumpWait(20);
    return true;
}

void CloseModemPort(ModemPort *pPort)
{
    if (pPort->hPort != INVALID_HANDLE_VALUE)
        CloseHandle(pPort->hPort);
    pPort->hPort = INVALID_HANDLE_VALUE;
}

static DWORD BytesWaiting(HANDLE hPort)
{
    DWORD dwErrors = 0;
    COMSTAT stat = {};
    if (!ClearCommError(hPort, &dwErrors, &stat))
        return 0;
    return stat.cbInQue;
}

void WriteRawCommand(ModemPort *pPort, const char *pszCommand)
{
    char szText[256];
    StrCopyN(szText, pszCommand, 254);
    StrCatN(szText, "\r", sizeof szText);
    DWORD dwWritten = 0;
    WriteFile(pPort->hPort, szText, DWORD(strlen(szText)), &dwWritten, nullptr);
    FlushFileBuffers(pPort->hPort);
}

void ClearLine(ModemPort *pPort, unsigned nPauseMs)
{
    PurgeComm(pPort->hPort, PURGE_TXCLEAR);
    PumpWait(nPauseMs);
    // Also clears the error state: with fAbortOnError a line error stops every
    // read and write until it is cleared.
    if (BytesWaiting(pPort->hPort))
        PurgeComm(pPort->hPort, PURGE_RXCLEAR);
}

void SendAtCommand(ModemPort *pPort, const char *pszCommand, unsigned nPauseMs)
{
    ClearLine(pPort, nPauseMs);
    char szCommand[256];
    StrCopyN(szCommand, pszCommand, 254);
    TrimEnd(szCommand);
    char szLine[254];
    FormatN(szLine, sizeof szLine, "OUT: %s", szCommand);
    TesterLogLine(pPort->pSearch, szLine, pPort->nGeneration);
    WriteRawCommand(pPort, szCommand);
}

char *ReadModemResponse(ModemPort *pPort, char *pszBuf, size_t nCapacity, int bLog,
                        unsigned nTimeoutMs, int bStopAtFinal)
{
    memset(pszBuf, 0, nCapacity);
    DWORD dwStart = GetTickCount();
    for (;;) {
        PumpWait(100);
        DWORD dwWaiting = BytesWaiting(pPort->hPort);
        char szChunk[512];
        DWORD dwRead = 0;
        if (dwWaiting > 0) {
            DWORD dwWant = dwWaiting >= 511 ? 511 : dwWaiting;
            if (!ReadFile(pPort->hPort, szChunk, dwWant, &dwRead, nullptr))
                dwRead = 0;
        }
        // NULs are line noise, not text: dropped, so that the rest of the answer
        // stays and reads as a clean modem's would.
        DropNulBytes(szChunk, dwRead);
        StrCatN(pszBuf, szChunk, nCapacity);
        if (dwRead > 0 && bStopAtFinal == 1 && HasFinalResult(pszBuf))
            break;
        if (GetTickCount() - dwStart >= nTimeoutMs)
            break;
    }
    if (bLog == 1) {
        NormalizeLineBreaks(pszBuf);
        char szLine[4096];
        FormatN(szLine, sizeof szLine, "IN : %s", pszBuf);
        TesterLogLine(pPort->pSearch, szLine, pPort->nGeneration);
    }
    return pszBuf;
}
