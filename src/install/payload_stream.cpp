// The packed payload streams and their decoding loop.
#include "payload_stream.h"

#include "../shell/waits.h"

bool LockPackedStream(const char *pszName, const char *pszType, const void **ppData, DWORD *pdwSize)
{
    HMODULE hModule = GetModuleHandleA(nullptr);
    HRSRC hRes = FindResourceA(hModule, pszName, pszType);
    *pdwSize = hRes ? SizeofResource(hModule, hRes) : 0;
    HGLOBAL hData = hRes ? LoadResource(hModule, hRes) : nullptr;
    *ppData = hData ? LockResource(hData) : nullptr;
    return *pdwSize && *ppData;
}

DecodeOutcome DecodeStream(PayloadDecoder &dec, PieceSink &sink)
{
    for (;;) {
        PayloadPiece piece;
        PayloadDecodeState state = PayloadDecodeStep(dec, PAYLOAD_PIECE, &piece);
        if (state == DecodeDamaged)
            return OutcomeDamaged;
        if (!sink.Take(piece))
            return OutcomeRefused;
        if (state == DecodeDone)
            return OutcomeDone;
        PumpMessages();
    }
}

bool WriteAll(HANDLE hFile, const void *p, size_t n, DWORD *pdwError)
{
    DWORD dwWritten = 0;
    if (n && !WriteFile(hFile, p, DWORD(n), &dwWritten, nullptr)) {
        *pdwError = GetLastError();
        return false;
    }
    if (dwWritten != n) {
        *pdwError = ERROR_DISK_FULL;
        return false;
    }
    return true;
}
