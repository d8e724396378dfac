// A small LZMA decoder for streams held whole in memory: the packed payload
// and tables of the program itself. It decodes into a circular dictionary up
// to a limit the caller sets, so that any amount of output passes through a
// buffer of the dictionary's size. No Win32 here.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t LZMA_PROPERTIES = 5; // lc/lp/pb byte, dictionary size

struct LzmaDecoder {
    uint16_t *pProbs = nullptr;
    unsigned char *pDic = nullptr;
    size_t nDicSize = 0; // bytes of pDic: the dictionary, 4 KB at least
    size_t nDicPos = 0;  // where the next byte goes; the caller wraps it
    uint32_t dwDictionary = 0;
    uint32_t dwTotal = 0; // bytes decoded so far
    unsigned lc = 0, lp = 0, pb = 0;
    const unsigned char *pIn = nullptr, *pInEnd = nullptr;
    uint32_t dwRange = 0, dwCode = 0;
    unsigned nState = 0;
    uint32_t adwRep[4] = {};
    unsigned nPending = 0; // bytes of the current match still to copy
    bool bMark = false;    // the end mark was read
    bool bBroken = false;  // the data cannot be LZMA, or ran out
};

// Reads the properties and the range coder's first bytes from pIn[0..nIn)
// (the data after the properties) and allocates the dictionary and the
// model. False when the properties are impossible, the data too short or
// memory short (*pbMemory set then).
bool LzmaDecoderBegin(LzmaDecoder &d, const unsigned char *pProps, const unsigned char *pIn,
                      size_t nIn, bool *pbMemory);
// Decodes until nDicPos reaches nLimit (at most nDicSize) or the end mark is
// read. False when the data is damaged; bMark tells an end.
bool LzmaDecoderRun(LzmaDecoder &d, size_t nLimit);
// Whether the stream ends here, the input used up: with the end mark (read
// now if it was not), or, when bMarkOptional, without one.
bool LzmaDecoderFinish(LzmaDecoder &d, bool bMarkOptional);
void LzmaDecoderEnd(LzmaDecoder &d);
