// Payload decoding over the LZMA decoder, with the decoding side of the x86
// branch filter.
#include "payload_codec.h"

#include <cstdlib>
#include <cstring>

#include "lzma_decoder.h"

namespace
{

const unsigned char MAGIC[4] = {'V', 'L', 'P', '1'};
constexpr size_t FRAME = 8; // magic and CRC
constexpr size_t ENTRY_BYTES = 11;
// The LZMA-alone header: properties, then the size (all ones when the
// stream ends with a mark, as Python's lzma module writes it).
constexpr size_t ALONE_HEADER = LZMA_PROPERTIES + 8;
// No payload needs more: a larger dictionary or total is damage, not a
// reason to ask for gigabytes.
constexpr uint32_t MAX_DICTIONARY = 1u << 26;
constexpr uint32_t MAX_TOTAL = 0x7FFFFFFFu;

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

uint32_t Get16(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t Get32(const unsigned char *p)
{
    return Get16(p) | Get16(p + 2) << 16;
}

struct DecoderState {
    LzmaDecoder lzma;
    PayloadStreamEntry *pEntries;
    int nEntries;
    int nEntry;      // the entry being decoded
    uint32_t dwLeft; // its bytes still inside the LZMA stream
    uint32_t dwCrc;  // CRC of its bytes handed out so far
    bool bKnownSize; // the LZMA header records the total
    // The branch filter works on a copy: the dictionary must keep the bytes
    // as packed, later matches refer to them.
    unsigned char *pFiltered; // PAYLOAD_PIECE + 4 bytes; null without filtered entries
    size_t nHanded;           // bytes at its start handed out by the last step
    size_t nReady;            // final bytes after them, not handed out yet
    size_t nCarry;            // bytes after those that wait for more
    uint32_t dwFilterPos, dwFilterState;
};

bool Fail(PayloadDecoder &dec, const char *pszProblem)
{
    dec.pszProblem = pszProblem;
    return false;
}

PayloadDecodeState Damaged(PayloadDecoder &dec, const char *pszProblem, int nEntry)
{
    dec.pszProblem = pszProblem;
    dec.nDamagedEntry = nEntry;
    return DecodeDamaged;
}

void StartEntry(DecoderState &st)
{
    st.dwLeft = st.pEntries[st.nEntry].dwSize;
    st.dwCrc = 0;
    st.nHanded = st.nReady = st.nCarry = 0;
    st.dwFilterPos = st.dwFilterState = 0;
}

// After the last entry only the end mark may follow, and nothing after it.
PayloadDecodeState FinishStream(PayloadDecoder &dec, DecoderState &st)
{
    if (!LzmaDecoderFinish(st.lzma, st.bKnownSize))
        return Damaged(dec, "end of the packed data", -1);
    if (st.lzma.pIn != st.lzma.pInEnd)
        return Damaged(dec, "bytes after the packed data", -1);
    return DecodeDone;
}

// Decodes at most nWant bytes of the current entry into the dictionary;
// false when the stream is damaged. *ppOut and *pnOut give the bytes.
bool DecodeLzma(PayloadDecoder &dec, DecoderState &st, size_t nWant, const unsigned char **ppOut,
                size_t *pnOut)
{
    LzmaDecoder &lzma = st.lzma;
    if (lzma.nDicPos == lzma.nDicSize)
        lzma.nDicPos = 0;
    size_t nStart = lzma.nDicPos;
    if (nWant > lzma.nDicSize - nStart)
        nWant = lzma.nDicSize - nStart;
    if (nWant > st.dwLeft)
        nWant = st.dwLeft;
    // An end mark before the recorded bytes, or input used up, is damage.
    if (!LzmaDecoderRun(lzma, nStart + nWant) || lzma.bMark) {
        Damaged(dec, lzma.pIn == lzma.pInEnd ? "packed data ends early" : "packed data", st.nEntry);
        return false;
    }
    size_t nOut = lzma.nDicPos - nStart;
    st.dwLeft -= uint32_t(nOut);
    *ppOut = lzma.pDic + nStart;
    *pnOut = nOut;
    return true;
}

// A filtered entry's step: decodes more only when no final bytes wait, and
// hands out at most nWant of them. At the entry's end every byte is final.
bool StepFiltered(PayloadDecoder &dec, DecoderState &st, size_t nWant, const unsigned char **ppOut,
                  size_t *pnOut)
{
    unsigned char *pBuf = st.pFiltered;
    memmove(pBuf, pBuf + st.nHanded, st.nReady + st.nCarry);
    st.nHanded = 0;
    if (st.nReady == 0 && st.dwLeft > 0) {
        const unsigned char *pIn = nullptr;
        size_t nIn = 0;
        if (!DecodeLzma(dec, st, nWant, &pIn, &nIn))
            return false;
        memcpy(pBuf + st.nCarry, pIn, nIn);
        size_t n = st.nCarry + nIn;
        size_t nDone = X86BranchDecode(pBuf, n, st.dwFilterPos, &st.dwFilterState);
        if (st.dwLeft == 0)
            nDone = n;
        st.dwFilterPos += uint32_t(nDone);
        st.nReady = nDone;
        st.nCarry = n - nDone;
    }
    size_t nOut = st.nReady < nWant ? st.nReady : nWant;
    st.nHanded = nOut;
    st.nReady -= nOut;
    *ppOut = pBuf;
    *pnOut = nOut;
    return true;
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

// The filter turned the 32-bit operand of each E8 (call) and E9 (jump) whose
// top byte is 00 or FF into an absolute address. A byte that could itself be
// the operand of one of the three opcodes just before it is not taken for an
// opcode; the mask remembers which of those three bytes were candidates.
size_t X86BranchDecode(unsigned char *p, size_t n, uint32_t dwPos, uint32_t *pdwState)
{
    static const bool abAllowed[8] = {true, true, true, false, true, false, false, false};
    static const int anBit[8] = {0, 1, 2, 2, 3, 3, 3, 3};
    if (n < 5)
        return 0;
    uint32_t dwMask = *pdwState & 7;
    size_t nPos = 0;
    size_t nPrev = size_t(0) - 1; // the last candidate, before p[0]
    const size_t nLimit = n - 4;
    for (;;) {
        while (nPos < nLimit && (p[nPos] & 0xFE) != 0xE8)
            nPos++;
        if (nPos >= nLimit)
            break;
        size_t nGap = nPos - nPrev;
        if (nGap > 3) {
            dwMask = 0;
        } else {
            dwMask = (dwMask << (nGap - 1)) & 7;
            if (dwMask != 0) {
                unsigned char b = p[nPos + 4 - anBit[dwMask]];
                if (!abAllowed[dwMask] || b == 0 || b == 0xFF) {
                    nPrev = nPos;
                    dwMask = ((dwMask << 1) & 7) | 1;
                    nPos++;
                    continue;
                }
            }
        }
        nPrev = nPos;
        unsigned char *q = p + nPos;
        if (q[4] == 0 || q[4] == 0xFF) {
            uint32_t dwSrc =
                uint32_t(q[1]) | uint32_t(q[2]) << 8 | uint32_t(q[3]) << 16 | uint32_t(q[4]) << 24;
            uint32_t dwDest;
            for (;;) {
                dwDest = dwSrc - (dwPos + uint32_t(nPos) + 5);
                if (dwMask == 0)
                    break;
                int nShift = anBit[dwMask] * 8;
                unsigned char b = static_cast<unsigned char>(dwDest >> (24 - nShift));
                if (b != 0 && b != 0xFF)
                    break;
                dwSrc = dwDest ^ ((1u << (32 - nShift)) - 1);
            }
            q[4] = static_cast<unsigned char>(~(((dwDest >> 24) & 1) - 1));
            q[3] = static_cast<unsigned char>(dwDest >> 16);
            q[2] = static_cast<unsigned char>(dwDest >> 8);
            q[1] = static_cast<unsigned char>(dwDest);
            nPos += 5;
        } else {
            dwMask = ((dwMask << 1) & 7) | 1;
            nPos++;
        }
    }
    size_t nGap = nPos - nPrev;
    *pdwState = nGap > 3 ? 0 : (dwMask << (nGap - 1)) & 7;
    return nPos;
}

bool PayloadDecodeBegin(PayloadDecoder &dec, const void *pPacked, size_t nPacked)
{
    dec = PayloadDecoder();
    const unsigned char *p = static_cast<const unsigned char *>(pPacked);
    if (nPacked < FRAME + 2 || memcmp(p, MAGIC, sizeof MAGIC) != 0)
        return Fail(dec, "frame");
    if (Crc32Update(0, p + FRAME, nPacked - FRAME) != Get32(p + 4))
        return Fail(dec, "CRC of the stream");
    const size_t nEntries = Get16(p + FRAME);
    const size_t nTableEnd = FRAME + 2 + nEntries * ENTRY_BYTES;
    if (nEntries == 0 || nTableEnd + ALONE_HEADER > nPacked)
        return Fail(dec, "entry table");

    DecoderState *st = static_cast<DecoderState *>(calloc(1, sizeof(DecoderState)));
    PayloadStreamEntry *pEntries =
        static_cast<PayloadStreamEntry *>(malloc(nEntries * sizeof(PayloadStreamEntry)));
    if (!st || !pEntries) {
        free(st);
        free(pEntries);
        return Fail(dec, "memory");
    }
    st->pEntries = pEntries;
    st->nEntries = int(nEntries);
    dec.pState = st;
    dec.pEntries = pEntries;
    dec.nEntries = int(nEntries);
    uint32_t dwTotal = 0;
    bool bFiltered = false;
    for (size_t i = 0; i < nEntries; i++) {
        const unsigned char *e = p + FRAME + 2 + i * ENTRY_BYTES;
        PayloadStreamEntry &entry = pEntries[i];
        entry.nId = int(Get16(e));
        entry.filter = PayloadFilter(e[2]);
        entry.dwSize = Get32(e + 3);
        entry.dwCrc = Get32(e + 7);
        bool bTwice = false;
        for (size_t j = 0; j < i; j++)
            bTwice = bTwice || pEntries[j].nId == entry.nId;
        if (bTwice || e[2] > FilterX86 || entry.dwSize > MAX_TOTAL - dwTotal) {
            PayloadDecodeEnd(dec);
            return Fail(dec, "entry table");
        }
        dwTotal += entry.dwSize;
        bFiltered = bFiltered || entry.filter == FilterX86;
    }

    // The LZMA header's size: unknown (all ones) or the entries' total.
    const unsigned char *pAlone = p + nTableEnd;
    bool bUnknown = true;
    uint64_t qwSize = 0;
    for (int i = 7; i >= 0; i--) {
        bUnknown = bUnknown && pAlone[LZMA_PROPERTIES + i] == 0xFF;
        qwSize = (qwSize << 8) | pAlone[LZMA_PROPERTIES + i];
    }
    if ((!bUnknown && qwSize != dwTotal) || Get32(pAlone + 1) > MAX_DICTIONARY) {
        PayloadDecodeEnd(dec);
        return Fail(dec, "header");
    }
    st->bKnownSize = !bUnknown;
    if (bFiltered && !(st->pFiltered = static_cast<unsigned char *>(malloc(PAYLOAD_PIECE + 4)))) {
        PayloadDecodeEnd(dec);
        return Fail(dec, "memory");
    }
    bool bMemory;
    if (!LzmaDecoderBegin(st->lzma, pAlone, pAlone + ALONE_HEADER,
                          nPacked - nTableEnd - ALONE_HEADER, &bMemory)) {
        PayloadDecodeEnd(dec);
        return Fail(dec, bMemory ? "memory" : "header");
    }
    StartEntry(*st);
    return true;
}

PayloadDecodeState PayloadDecodeStep(PayloadDecoder &dec, size_t nWant, PayloadPiece *pPiece)
{
    *pPiece = PayloadPiece();
    DecoderState *st = static_cast<DecoderState *>(dec.pState);
    if (!st || st->nEntry >= st->nEntries)
        return Damaged(dec, "decoder", -1);
    if (nWant > PAYLOAD_PIECE)
        nWant = PAYLOAD_PIECE;
    if (nWant == 0)
        nWant = 1;
    const PayloadStreamEntry &entry = st->pEntries[st->nEntry];
    pPiece->nEntry = st->nEntry;
    const unsigned char *pOut = nullptr;
    size_t nOut = 0;
    if (entry.filter == FilterX86) {
        if (!StepFiltered(dec, *st, nWant, &pOut, &nOut))
            return DecodeDamaged;
    } else if (st->dwLeft > 0 && !DecodeLzma(dec, *st, nWant, &pOut, &nOut)) {
        return DecodeDamaged;
    }
    st->dwCrc = Crc32Update(st->dwCrc, pOut, nOut);
    pPiece->pData = pOut;
    pPiece->nSize = nOut;
    if (st->dwLeft > 0 || st->nReady + st->nCarry > 0)
        return DecodeMore;
    if (st->dwCrc != entry.dwCrc)
        return Damaged(dec, "CRC of the decoded bytes", st->nEntry);
    pPiece->bEntryEnd = true;
    if (++st->nEntry < st->nEntries) {
        StartEntry(*st);
        return DecodeMore;
    }
    return FinishStream(dec, *st);
}

void PayloadDecodeEnd(PayloadDecoder &dec)
{
    if (DecoderState *st = static_cast<DecoderState *>(dec.pState)) {
        LzmaDecoderEnd(st->lzma);
        free(st->pEntries);
        free(st->pFiltered);
        free(st);
    }
    dec.pState = nullptr;
    dec.pEntries = nullptr;
    dec.nEntries = 0;
}

int PayloadEntryIndex(const PayloadDecoder &dec, int nId)
{
    for (int i = 0; i < dec.nEntries; i++)
        if (dec.pEntries && dec.pEntries[i].nId == nId)
            return i;
    return -1;
}

char *PayloadUnpackOne(const void *pPacked, size_t nPacked, size_t *pnSize)
{
    PayloadDecoder dec;
    if (!PayloadDecodeBegin(dec, pPacked, nPacked))
        return nullptr;
    const size_t nSize = dec.pEntries[0].dwSize;
    char *p = dec.nEntries == 1 ? static_cast<char *>(malloc(nSize + 1)) : nullptr;
    size_t nDone = 0;
    PayloadDecodeState state = p ? DecodeMore : DecodeDamaged;
    while (state == DecodeMore) {
        PayloadPiece piece;
        state = PayloadDecodeStep(dec, PAYLOAD_PIECE, &piece);
        if (state != DecodeDamaged) {
            memcpy(p + nDone, piece.pData, piece.nSize);
            nDone += piece.nSize;
        }
    }
    PayloadDecodeEnd(dec);
    if (state != DecodeDone) {
        free(p);
        return nullptr;
    }
    p[nSize] = '\0';
    *pnSize = nSize;
    return p;
}
