// Decoding one packed payload file (an LZMA-alone stream) in pieces, and the
// CRC-32 that proves the decoded bytes are the ones the build packed. No
// Win32 here.
#pragma once

#include <cstddef>
#include <cstdint>

// What the build recorded of one payload file.
struct PayloadSum {
    int nId;
    uint32_t dwPacked;    // bytes of the resource
    uint32_t dwSize;      // bytes of the file
    uint32_t dwCrc;       // CRC-32 of the file
    uint32_t dwPackedCrc; // CRC-32 of the resource: a changed header byte that
                          // would still decode is caught too
};

uint32_t Crc32Update(uint32_t dwCrc, const void *pData, size_t nSize);

enum PayloadDecodeState {
    DecodeMore,   // a piece was decoded; call again
    DecodeDone,   // every byte decoded and checked
    DecodeDamaged // the stream does not give what the build recorded
};

// Opaque decoder state; PayloadDecodeEnd frees what Begin allocated.
struct PayloadDecoder {
    void *pState = nullptr;
    const unsigned char *pIn = nullptr;
    size_t nInLeft = 0;
    uint32_t dwLeft = 0, dwCrc = 0, dwExpectedCrc = 0;
    const char *pszProblem = "";
};

// False when the stream's header is unusable or memory is short; then
// pszProblem says which.
bool PayloadDecodeBegin(PayloadDecoder &dec, const void *pPacked, size_t nPacked,
                        const PayloadSum &sum);
// Decodes up to nWant bytes; *ppOut and *pnOut give them (valid until the next
// call). DecodeDone comes with the last bytes once the size, the stream's
// end and the CRC all agree with the record.
PayloadDecodeState PayloadDecodeStep(PayloadDecoder &dec, size_t nWant, const unsigned char **ppOut,
                                     size_t *pnOut);
void PayloadDecodeEnd(PayloadDecoder &dec);
