// Payload decoding over the LZMA SDK's decoder (LzmaDec.c, public domain).
#include "payload_codec.h"

#include <cstdlib>
#include <cstring>

#include "LzmaDec.h"

namespace
{

// The LZMA-alone header: properties, then the size (all ones when the
// stream ends with a mark, as Python's lzma module writes it).
constexpr size_t ALONE_HEADER = LZMA_PROPS_SIZE + 8;

void *SzAlloc(void *, size_t nSize)
{
    return malloc(nSize);
}

void SzFree(void *, void *p)
{
    free(p);
}

ISzAlloc s_alloc = {SzAlloc, SzFree};

uint32_t s_adwCrcTable[256];

void MakeCrcTable()
{
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        s_adwCrcTable[n] = c;
    }
}

} // namespace

uint32_t Crc32Update(uint32_t dwCrc, const void *pData, size_t nSize)
{
    if (!s_adwCrcTable[1])
        MakeCrcTable();
    const unsigned char *p = static_cast<const unsigned char *>(pData);
    dwCrc = ~dwCrc;
    while (nSize--)
        dwCrc = s_adwCrcTable[(dwCrc ^ *p++) & 0xFF] ^ (dwCrc >> 8);
    return ~dwCrc;
}

bool PayloadDecodeBegin(PayloadDecoder &dec, const void *pPacked, size_t nPacked,
                        const PayloadSum &sum)
{
    dec = PayloadDecoder();
    dec.dwLeft = sum.dwSize;
    dec.dwExpectedCrc = sum.dwCrc;
    if (nPacked != sum.dwPacked) {
        dec.pszProblem = "size of the packed data";
        return false;
    }
    if (nPacked < ALONE_HEADER) {
        dec.pszProblem = "header";
        return false;
    }
    if (Crc32Update(0, pPacked, nPacked) != sum.dwPackedCrc) {
        dec.pszProblem = "CRC of the packed data";
        return false;
    }
    // The size field: unknown (all ones) or the recorded size.
    const unsigned char *pSize = static_cast<const unsigned char *>(pPacked) + LZMA_PROPS_SIZE;
    bool bUnknown = true;
    uint64_t qwSize = 0;
    for (int i = 7; i >= 0; i--) {
        bUnknown = bUnknown && pSize[i] == 0xFF;
        qwSize = (qwSize << 8) | pSize[i];
    }
    if (!bUnknown && qwSize != sum.dwSize) {
        dec.pszProblem = "size in the header";
        return false;
    }
    CLzmaDec *pLzma = static_cast<CLzmaDec *>(malloc(sizeof(CLzmaDec)));
    if (!pLzma) {
        dec.pszProblem = "memory";
        return false;
    }
    LzmaDec_Construct(pLzma);
    const unsigned char *pIn = static_cast<const unsigned char *>(pPacked);
    SRes res = LzmaDec_Allocate(pLzma, pIn, LZMA_PROPS_SIZE, &s_alloc);
    if (res != SZ_OK) {
        free(pLzma);
        dec.pszProblem = res == SZ_ERROR_MEM ? "memory" : "header";
        return false;
    }
    LzmaDec_Init(pLzma);
    dec.pState = pLzma;
    dec.pIn = pIn + ALONE_HEADER;
    dec.nInLeft = nPacked - ALONE_HEADER;
    return true;
}

// The dictionary is the output buffer: each piece is decoded into it and
// handed out from there, wrapping at its end.
PayloadDecodeState PayloadDecodeStep(PayloadDecoder &dec, size_t nWant, const unsigned char **ppOut,
                                     size_t *pnOut)
{
    *ppOut = nullptr;
    *pnOut = 0;
    CLzmaDec *pLzma = static_cast<CLzmaDec *>(dec.pState);
    if (!pLzma)
        return DecodeDamaged;
    if (pLzma->dicPos == pLzma->dicBufSize)
        pLzma->dicPos = 0;
    size_t nStart = pLzma->dicPos;
    size_t nRoom = pLzma->dicBufSize - nStart;
    if (nWant > nRoom)
        nWant = nRoom;
    // Past the recorded size only the end mark may follow.
    bool bLast = nWant >= dec.dwLeft;
    if (bLast)
        nWant = dec.dwLeft;
    SizeT nIn = dec.nInLeft;
    ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
    SRes res = LzmaDec_DecodeToDic(pLzma, nStart + nWant, dec.pIn, &nIn,
                                   bLast ? LZMA_FINISH_END : LZMA_FINISH_ANY, &status);
    dec.pIn += nIn;
    dec.nInLeft -= nIn;
    size_t nOut = pLzma->dicPos - nStart;
    if (res != SZ_OK || nOut > dec.dwLeft) {
        dec.pszProblem = "packed data";
        return DecodeDamaged;
    }
    dec.dwLeft -= uint32_t(nOut);
    dec.dwCrc = Crc32Update(dec.dwCrc, pLzma->dic + nStart, nOut);
    *ppOut = pLzma->dic + nStart;
    *pnOut = nOut;
    if (dec.dwLeft > 0) {
        // No progress with input left means a cut or altered stream.
        if (nOut == 0 && (nIn == 0 || status == LZMA_STATUS_FINISHED_WITH_MARK)) {
            dec.pszProblem = "packed data ends early";
            return DecodeDamaged;
        }
        return DecodeMore;
    }
    if (status != LZMA_STATUS_FINISHED_WITH_MARK &&
        status != LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK) {
        // The mark may still lie in the input: one more call finds it.
        SizeT nTail = dec.nInLeft;
        res = LzmaDec_DecodeToDic(pLzma, pLzma->dicPos, dec.pIn, &nTail, LZMA_FINISH_END, &status);
        dec.pIn += nTail;
        dec.nInLeft -= nTail;
        if (res != SZ_OK || status != LZMA_STATUS_FINISHED_WITH_MARK) {
            dec.pszProblem = "end of the packed data";
            return DecodeDamaged;
        }
    }
    if (dec.nInLeft != 0) {
        dec.pszProblem = "bytes after the packed data";
        return DecodeDamaged;
    }
    if (dec.dwCrc != dec.dwExpectedCrc) {
        dec.pszProblem = "CRC of the decoded bytes";
        return DecodeDamaged;
    }
    return DecodeDone;
}

void PayloadDecodeEnd(PayloadDecoder &dec)
{
    if (CLzmaDec *pLzma = static_cast<CLzmaDec *>(dec.pState)) {
        LzmaDec_Free(pLzma, &s_alloc);
        free(pLzma);
    }
    dec.pState = nullptr;
}
