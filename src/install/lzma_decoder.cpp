// The LZMA decoder: a range decoder over adaptive bit probabilities, the
// literal coder (with the byte at the last distance as context after a
// match), the two length coders, and distances in slots with their extra
// bits. Written for size: one bit at a time through one function.
#include "lzma_decoder.h"

#include <cstdlib>
#include <cstring>

namespace
{

constexpr unsigned STATES = 12;
constexpr unsigned LITERAL_STATES = 7; // states below this follow a literal
constexpr uint32_t DICTIONARY_MIN = 1u << 12;
constexpr uint32_t END_MARK = 0xFFFFFFFFu;

// A length coder's probabilities: two choices, then 3 bits per position
// state for lengths 0-7 and 8-15, or 8 bits for 16-271.
enum : unsigned {
    LEN_CHOICE = 0,
    LEN_CHOICE2 = 1,
    LEN_LOW = 2,
    LEN_MID = 130,
    LEN_HIGH = 258,
    LEN_PROBS = 514
};

// Offsets of the model's parts in one array of probabilities.
enum : unsigned {
    IS_MATCH = 0,
    IS_REP = IS_MATCH + (STATES << 4),
    IS_REP_G0 = IS_REP + STATES,
    IS_REP_G1 = IS_REP_G0 + STATES,
    IS_REP_G2 = IS_REP_G1 + STATES,
    IS_REP0_LONG = IS_REP_G2 + STATES,
    POS_SLOT = IS_REP0_LONG + (STATES << 4),
    SPEC_POS = POS_SLOT + (4 << 6),
    ALIGN = SPEC_POS + 115,
    LEN = ALIGN + 16,
    REP_LEN = LEN + LEN_PROBS,
    LITERAL = REP_LEN + LEN_PROBS
};

void Normalize(LzmaDecoder &d)
{
    if (d.dwRange >= (1u << 24))
        return;
    unsigned char b = 0;
    if (d.pIn < d.pInEnd)
        b = *d.pIn++;
    else
        d.bBroken = true; // every byte is used before the stream can end
    d.dwRange <<= 8;
    d.dwCode = (d.dwCode << 8) | b;
}

unsigned Bit(LzmaDecoder &d, uint16_t *pProb)
{
    uint32_t dwBound = (d.dwRange >> 11) * *pProb;
    unsigned nBit = d.dwCode >= dwBound;
    if (nBit) {
        d.dwRange -= dwBound;
        d.dwCode -= dwBound;
        *pProb -= *pProb >> 5;
    } else {
        d.dwRange = dwBound;
        *pProb += (2048 - *pProb) >> 5;
    }
    Normalize(d);
    return nBit;
}

// nBits bits of equal probability, the highest first.
uint32_t DirectBits(LzmaDecoder &d, unsigned nBits)
{
    uint32_t dw = 0;
    while (nBits--) {
        d.dwRange >>= 1;
        unsigned nBit = d.dwCode >= d.dwRange;
        if (nBit)
            d.dwCode -= d.dwRange;
        dw = (dw << 1) | nBit;
        Normalize(d);
    }
    return dw;
}

// nBits bits through a tree of probabilities; reversed: the lowest first.
uint32_t TreeBits(LzmaDecoder &d, uint16_t *pProbs, unsigned nBits, bool bReverse)
{
    uint32_t m = 1, dw = 0;
    for (unsigned i = 0; i < nBits; i++) {
        unsigned nBit = Bit(d, pProbs + m);
        m = (m << 1) | nBit;
        dw |= nBit << i;
    }
    return bReverse ? dw : m - (1u << nBits);
}

unsigned Length(LzmaDecoder &d, uint16_t *p, unsigned nPosState)
{
    if (!Bit(d, p + LEN_CHOICE))
        return TreeBits(d, p + LEN_LOW + (nPosState << 3), 3, false);
    if (!Bit(d, p + LEN_CHOICE2))
        return 8 + TreeBits(d, p + LEN_MID + (nPosState << 3), 3, false);
    return 16 + TreeBits(d, p + LEN_HIGH, 8, false);
}

uint32_t Distance(LzmaDecoder &d, unsigned nLen)
{
    uint16_t *p = d.pProbs;
    unsigned nSlot = TreeBits(d, p + POS_SLOT + ((nLen < 3 ? nLen : 3) << 6), 6, false);
    if (nSlot < 4)
        return nSlot;
    unsigned nBits = (nSlot >> 1) - 1;
    uint32_t dw = (2 | (nSlot & 1)) << nBits;
    if (nSlot < 14)
        return dw + TreeBits(d, p + SPEC_POS + dw - nSlot, nBits, true);
    dw += DirectBits(d, nBits - 4) << 4;
    return dw + TreeBits(d, p + ALIGN, 4, true);
}

// The byte nDistance + 1 places back.
unsigned char ByteBack(const LzmaDecoder &d, uint32_t nDistance)
{
    size_t i = d.nDicPos - nDistance - 1;
    if (d.nDicPos <= nDistance)
        i += d.nDicSize;
    return d.pDic[i];
}

void Put(LzmaDecoder &d, unsigned char b)
{
    d.pDic[d.nDicPos++] = b;
    d.dwTotal++;
}

void Literal(LzmaDecoder &d)
{
    unsigned nPrev = d.dwTotal ? ByteBack(d, 0) : 0;
    unsigned nContext = ((d.dwTotal & ((1u << d.lp) - 1)) << d.lc) + (nPrev >> (8 - d.lc));
    uint16_t *p = d.pProbs + LITERAL + 0x300 * nContext;
    unsigned s = 1;
    if (d.nState >= LITERAL_STATES) {
        // After a match: the byte at the last distance guides the bits until
        // one differs from it.
        unsigned nMatch = ByteBack(d, d.adwRep[0]);
        do {
            unsigned nMatchBit = (nMatch >> 7) & 1;
            nMatch <<= 1;
            unsigned nBit = Bit(d, p + 0x100 + (nMatchBit << 8) + s);
            s = (s << 1) | nBit;
            if (nBit != nMatchBit)
                break;
        } while (s < 0x100);
    }
    while (s < 0x100)
        s = (s << 1) | Bit(d, p + s);
    Put(d, static_cast<unsigned char>(s));
    d.nState = d.nState < 4 ? 0 : d.nState < 10 ? d.nState - 3 : d.nState - 6;
}

// One literal, or the start of a match (its bytes follow in nPending).
void Symbol(LzmaDecoder &d)
{
    uint16_t *p = d.pProbs;
    unsigned nPosState = d.dwTotal & ((1u << d.pb) - 1);
    unsigned nState = d.nState;
    bool bAfterLiteral = nState < LITERAL_STATES;
    if (!Bit(d, p + IS_MATCH + (nState << 4) + nPosState)) {
        Literal(d);
        return;
    }
    uint32_t *rep = d.adwRep;
    unsigned nLen;
    if (!Bit(d, p + IS_REP + nState)) {
        memmove(rep + 1, rep, 3 * sizeof *rep);
        nLen = Length(d, p + LEN, nPosState);
        d.nState = bAfterLiteral ? 7 : 10;
        rep[0] = Distance(d, nLen);
        if (rep[0] == END_MARK) {
            d.bMark = true;
            return;
        }
    } else {
        if (d.dwTotal == 0) {
            d.bBroken = true;
            return;
        }
        if (!Bit(d, p + IS_REP_G0 + nState)) {
            if (!Bit(d, p + IS_REP0_LONG + (nState << 4) + nPosState)) {
                d.nState = bAfterLiteral ? 9 : 11;
                Put(d, ByteBack(d, rep[0]));
                return;
            }
        } else {
            // Rep 1, 2 or 3 moves to the front.
            unsigned i = 1;
            if (Bit(d, p + IS_REP_G1 + nState))
                i = 2 + Bit(d, p + IS_REP_G2 + nState);
            uint32_t dw = rep[i];
            memmove(rep + 1, rep, i * sizeof *rep);
            rep[0] = dw;
        }
        nLen = Length(d, p + REP_LEN, nPosState);
        d.nState = bAfterLiteral ? 8 : 11;
    }
    uint32_t dwReach = d.dwTotal < d.dwDictionary ? d.dwTotal : d.dwDictionary;
    if (rep[0] >= dwReach)
        d.bBroken = true;
    d.nPending = nLen + 2;
}

} // namespace

bool LzmaDecoderBegin(LzmaDecoder &d, const unsigned char *pProps, const unsigned char *pIn,
                      size_t nIn, bool *pbMemory)
{
    d = LzmaDecoder();
    *pbMemory = false;
    unsigned n = pProps[0];
    if (n >= 9 * 5 * 5 || nIn < 5 || pIn[0] != 0)
        return false;
    d.lc = n % 9;
    d.lp = n / 9 % 5;
    d.pb = n / 45;
    uint32_t dw = 0;
    for (int i = 4; i >= 1; i--)
        dw = (dw << 8) | pProps[i];
    d.dwDictionary = dw < DICTIONARY_MIN ? DICTIONARY_MIN : dw;
    d.nDicSize = d.dwDictionary;
    size_t nProbs = LITERAL + (size_t(0x300) << (d.lc + d.lp));
    d.pProbs = static_cast<uint16_t *>(malloc(nProbs * sizeof *d.pProbs));
    d.pDic = static_cast<unsigned char *>(malloc(d.nDicSize));
    if (!d.pProbs || !d.pDic) {
        LzmaDecoderEnd(d);
        *pbMemory = true;
        return false;
    }
    for (size_t i = 0; i < nProbs; i++)
        d.pProbs[i] = 1024;
    for (int i = 1; i < 5; i++)
        d.dwCode = (d.dwCode << 8) | pIn[i];
    d.dwRange = 0xFFFFFFFFu;
    d.pIn = pIn + 5;
    d.pInEnd = pIn + nIn;
    return true;
}

bool LzmaDecoderRun(LzmaDecoder &d, size_t nLimit)
{
    while (d.nDicPos < nLimit && !d.bMark && !d.bBroken) {
        if (!d.nPending) {
            Symbol(d);
            continue;
        }
        // A match: its bytes, as many as fit before the limit.
        for (; d.nPending && d.nDicPos < nLimit; d.nPending--)
            Put(d, ByteBack(d, d.adwRep[0]));
    }
    return !d.bBroken;
}

bool LzmaDecoderFinish(LzmaDecoder &d, bool bMarkOptional)
{
    if (d.bBroken || d.nPending)
        return false;
    if (!d.bMark) {
        if (bMarkOptional && d.pIn == d.pInEnd && d.dwCode == 0)
            return true;
        // Only the end mark may follow: a byte here means the stream goes on.
        if (d.nDicPos == d.nDicSize)
            d.nDicPos = 0;
        if (!LzmaDecoderRun(d, d.nDicPos + 1) || !d.bMark)
            return false;
    }
    return d.dwCode == 0;
}

void LzmaDecoderEnd(LzmaDecoder &d)
{
    free(d.pProbs);
    free(d.pDic);
    d.pProbs = nullptr;
    d.pDic = nullptr;
}
