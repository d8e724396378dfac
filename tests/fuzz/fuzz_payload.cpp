// Fuzz target for the payload decoder on damaged streams: any bytes as a
// stream, decoded in pieces of any size. Nothing may crash or hang, and an
// entry may only end as proven when its bytes have the size and CRC-32 its
// table records. The first input byte picks the piece size and whether the
// stream's own CRC is made to agree, so that the table, the LZMA data and the
// branch filter are reached, not only the CRC check.
#include "install/payload_codec.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    if (nSize < 1)
        return 0;
    std::vector<unsigned char> stream(pData + 1, pData + nSize);
    if ((pData[0] & 1) && stream.size() >= 8) {
        uint32_t dwCrc = Crc32Update(0, stream.data() + 8, stream.size() - 8);
        for (int i = 0; i < 4; i++)
            stream[4 + size_t(i)] = static_cast<unsigned char>(dwCrc >> (8 * i));
    }
    const size_t nPiece = (pData[0] & 0x80) ? PAYLOAD_PIECE : 1 + (pData[0] >> 1) % 61;

    PayloadDecoder dec;
    if (!PayloadDecodeBegin(dec, stream.data(), stream.size()))
        return 0;
    // Damaged tables may promise gigabytes from a few bytes: not worth the time.
    uint64_t qwTotal = 0;
    for (int i = 0; i < dec.nEntries; i++)
        qwTotal += dec.pEntries[i].dwSize;
    if (qwTotal > (1u << 20)) {
        PayloadDecodeEnd(dec);
        return 0;
    }
    int nEntry = 0;
    uint32_t dwSize = 0, dwCrc = 0;
    PayloadDecodeState state = DecodeMore;
    while (state == DecodeMore) {
        PayloadPiece piece;
        state = PayloadDecodeStep(dec, nPiece, &piece);
        if (state == DecodeDamaged)
            break;
        // Pieces come entry by entry, in table order, never larger than asked.
        if (piece.nEntry != nEntry || piece.nSize > nPiece)
            abort();
        dwSize += uint32_t(piece.nSize);
        dwCrc = Crc32Update(dwCrc, piece.pData, piece.nSize);
        if (piece.bEntryEnd) {
            const PayloadStreamEntry &e = dec.pEntries[nEntry];
            if (dwSize != e.dwSize || dwCrc != e.dwCrc)
                abort();
            nEntry++;
            dwSize = dwCrc = 0;
        } else if (dwSize > dec.pEntries[nEntry].dwSize) {
            abort();
        }
    }
    if (state == DecodeDone && nEntry != dec.nEntries)
        abort();
    PayloadDecodeEnd(dec);
    return 0;
}
