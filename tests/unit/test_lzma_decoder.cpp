// The program's LZMA decoder against the LZMA SDK's: streams the SDK's
// encoder makes from varied data and settings decode to the same bytes in
// any piece size; damaged ones (bytes altered, cut, or added) are refused
// exactly when the SDK's decoder refuses them, and otherwise decode alike.
#include "install/lzma_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "LzmaDec.h"
#include "LzmaEnc.h"

namespace
{

using Bytes = std::vector<unsigned char>;

void *SzAlloc(void *, size_t n)
{
    return malloc(n);
}
void SzFree(void *, void *p)
{
    free(p);
}
ISzAlloc g_alloc = {SzAlloc, SzFree};

struct Packed {
    Bytes props, data;
};

Packed Encode(const Bytes &in, int lc, int lp, int pb, uint32_t dwDict, bool bMark)
{
    CLzmaEncProps p;
    LzmaEncProps_Init(&p);
    p.level = 5;
    p.lc = lc;
    p.lp = lp;
    p.pb = pb;
    p.dictSize = dwDict;
    p.numThreads = 1;
    Packed out;
    out.props.resize(LZMA_PROPS_SIZE);
    out.data.resize(in.size() + in.size() / 2 + 1024);
    SizeT nOut = out.data.size(), nProps = LZMA_PROPS_SIZE;
    SRes res = LzmaEncode(out.data.data(), &nOut, in.data(), in.size(), &p, out.props.data(),
                          &nProps, bMark, nullptr, &g_alloc, &g_alloc);
    EXPECT_EQ(res, SZ_OK);
    out.data.resize(nOut);
    return out;
}

// The SDK's verdict: the whole input used, nSize bytes out, and an end
// (with the mark, or without when that is allowed).
bool SdkDecode(const Packed &p, size_t nSize, bool bMarkOptional, Bytes *pOut)
{
    pOut->assign(nSize + 1, 0);
    SizeT nOut = nSize, nIn = p.data.size();
    ELzmaStatus status;
    SRes res = LzmaDecode(pOut->data(), &nOut, p.data.data(), &nIn, p.props.data(), LZMA_PROPS_SIZE,
                          LZMA_FINISH_END, &status, &g_alloc);
    pOut->resize(nOut);
    bool bEnded = status == LZMA_STATUS_FINISHED_WITH_MARK ||
                  (bMarkOptional && status == LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK);
    return res == SZ_OK && nOut == nSize && nIn == p.data.size() && bEnded;
}

// Ours, as the payload decoder drives it: pieces of at most nPiece bytes
// through the circular dictionary.
bool OwnDecode(const Packed &p, size_t nSize, bool bMarkOptional, size_t nPiece, Bytes *pOut)
{
    pOut->clear();
    LzmaDecoder d;
    bool bMemory;
    if (!LzmaDecoderBegin(d, p.props.data(), p.data.data(), p.data.size(), &bMemory))
        return false;
    bool bOk = true;
    while (bOk && pOut->size() < nSize) {
        if (d.nDicPos == d.nDicSize)
            d.nDicPos = 0;
        size_t nStart = d.nDicPos;
        size_t n = std::min({nPiece, d.nDicSize - nStart, nSize - pOut->size()});
        bOk = LzmaDecoderRun(d, nStart + n) && !d.bMark;
        pOut->insert(pOut->end(), d.pDic + nStart, d.pDic + d.nDicPos);
    }
    bOk = bOk && LzmaDecoderFinish(d, bMarkOptional) && d.pIn == d.pInEnd;
    LzmaDecoderEnd(d);
    return bOk;
}

Bytes Sample(std::mt19937 &rng, size_t n, int nKind)
{
    Bytes b(n);
    const char *pszWords[] = {"fax ", "modem ", "Velmora ", "\r\n", "AT+FCLASS=1 ", "\x00\x00"};
    for (size_t i = 0; i < n; i++) {
        switch (nKind) {
        case 0: // noise: mostly literals
            b[i] = static_cast<unsigned char>(rng());
            break;
        case 1: // text: matches of every length and distance
            if (i % 7 == 0) {
                const char *w = pszWords[rng() % 6];
                for (; *w && i < n; w++)
                    b[i++] = static_cast<unsigned char>(*w);
            }
            if (i < n)
                b[i] = static_cast<unsigned char>('a' + rng() % 4);
            break;
        default: // long runs and far repeats, beyond small dictionaries
            b[i] = i >= 5000 && rng() % 8 ? b[i - 5000 + rng() % 3]
                                          : static_cast<unsigned char>(i / 300);
            break;
        }
    }
    return b;
}

TEST(LzmaDecoder, DecodesWhatTheSdkEncodes)
{
    std::mt19937 rng(7);
    struct Setting {
        int lc, lp, pb;
        uint32_t dwDict;
        bool bMark;
    } const aSettings[] = {{3, 0, 2, 1u << 16, true},
                           {0, 2, 0, 1u << 12, true},
                           {8, 0, 4, 1u << 20, false},
                           {4, 4, 1, 1u << 12, false},
                           {1, 1, 3, 1u << 13, true}};
    for (const Setting &s : aSettings)
        for (int nKind = 0; nKind < 3; nKind++)
            for (size_t nSize : {size_t(0), size_t(1), size_t(300), size_t(40000)}) {
                Bytes in = Sample(rng, nSize, nKind);
                Packed p = Encode(in, s.lc, s.lp, s.pb, s.dwDict, s.bMark);
                for (size_t nPiece : {size_t(1), size_t(777), size_t(65536)}) {
                    Bytes out;
                    EXPECT_TRUE(OwnDecode(p, in.size(), !s.bMark, nPiece, &out))
                        << s.lc << s.lp << s.pb << " kind " << nKind << " size " << nSize;
                    EXPECT_TRUE(out == in) << "kind " << nKind << " size " << nSize;
                }
                if (s.bMark && !in.empty()) { // the mark is required unless allowed away
                    Bytes out;
                    Packed q = Encode(in, s.lc, s.lp, s.pb, s.dwDict, false);
                    EXPECT_FALSE(OwnDecode(q, in.size(), false, 4096, &out));
                }
            }
}

TEST(LzmaDecoder, RefusesDamageAsTheSdkDoes)
{
    std::mt19937 rng(11);
    int nRefused = 0, nCases = 0;
    for (int nKind = 0; nKind < 3; nKind++)
        for (bool bMark : {true, false}) {
            Bytes in = Sample(rng, 6000, nKind);
            Packed good = Encode(in, 3, 0, 2, 1u << 12, bMark);
            for (int i = 0; i < 300; i++) {
                Packed p = good;
                switch (i % 4) {
                case 0: // one byte altered
                case 1:
                    p.data[rng() % p.data.size()] ^= static_cast<unsigned char>(1 + rng() % 255);
                    break;
                case 2: // cut
                    p.data.resize(rng() % p.data.size());
                    break;
                default: // bytes added
                    p.data.push_back(static_cast<unsigned char>(rng()));
                    break;
                }
                Bytes sdk, own;
                bool bSdk = SdkDecode(p, in.size(), !bMark, &sdk);
                bool bOwn = OwnDecode(p, in.size(), !bMark, 1000, &own);
                EXPECT_EQ(bOwn, bSdk) << "kind " << nKind << " case " << i;
                if (bOwn && bSdk) {
                    EXPECT_TRUE(own == sdk);
                }
                nRefused += !bOwn;
                nCases++;
            }
        }
    EXPECT_GT(nRefused, nCases / 2); // the cases are mostly real damage
}

TEST(LzmaDecoder, RefusesImpossibleProperties)
{
    const unsigned char abData[8] = {};
    bool bMemory = true;
    LzmaDecoder d;
    const unsigned char abBadLc[5] = {225, 0, 0, 1, 0};
    EXPECT_FALSE(LzmaDecoderBegin(d, abBadLc, abData, sizeof abData, &bMemory));
    EXPECT_FALSE(bMemory);
    const unsigned char abGood[5] = {93, 0, 0, 1, 0};
    EXPECT_FALSE(
        LzmaDecoderBegin(d, abGood, abData, 4, &bMemory)); // shorter than the coder's start
    const unsigned char abNotZero[8] = {1};
    EXPECT_FALSE(LzmaDecoderBegin(d, abGood, abNotZero, sizeof abNotZero, &bMemory));
    ASSERT_TRUE(LzmaDecoderBegin(d, abGood, abData, sizeof abData, &bMemory));
    LzmaDecoderEnd(d);
}

} // namespace
