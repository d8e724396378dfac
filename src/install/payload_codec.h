// Decoding the packed payload in pieces: one solid LZMA stream that holds
// every file as an entry named by its catalogue id, programs and libraries
// passed through the x86 branch filter, each entry checked against its size
// and CRC-32 and the whole stream against its own CRC. No Win32 here.
//
// The stream, all numbers little-endian:
//   "VLP1", CRC-32 of everything after these 8 bytes,
//   entry count (16 bits), per entry: id (16 bits), filter (8 bits),
//   size and CRC-32 of the file (32 bits each),
//   an LZMA-alone stream of the entries' bytes, one after the other in
//   table order, ending exactly at the end of the stream.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t Crc32Update(uint32_t dwCrc, const void *pData, size_t nSize);

// Undoes the x86 branch filter on p[0..n): call and jump targets that the
// filter made absolute become relative again. dwPos is the position of p[0]
// in the file, *pdwState carries the filter's memory from call to call (0 at
// the start of a file). Returns how many bytes are final; the rest (at most
// 4) must come again with the bytes that follow, and stay as they are at the
// end of the file.
size_t X86BranchDecode(unsigned char *p, size_t n, uint32_t dwPos, uint32_t *pdwState);

enum PayloadFilter : uint8_t { FilterNone = 0, FilterX86 = 1 };

struct PayloadStreamEntry {
    int nId;
    PayloadFilter filter;
    uint32_t dwSize; // bytes of the file
    uint32_t dwCrc;  // CRC-32 of the file
};

enum PayloadDecodeState {
    DecodeMore,   // a piece was decoded; call again
    DecodeDone,   // every entry decoded and checked: the last piece
    DecodeDamaged // the stream does not give what it records
};

// The most a piece holds.
constexpr size_t PAYLOAD_PIECE = 65536;

// Decoded bytes of one entry, valid until the next step.
struct PayloadPiece {
    int nEntry = -1; // index in the entry table
    const unsigned char *pData = nullptr;
    size_t nSize = 0;
    bool bEntryEnd = false; // the entry's last piece: it proved its size and CRC
};

// Opaque decoder state; PayloadDecodeEnd frees what Begin allocated.
struct PayloadDecoder {
    void *pState = nullptr;
    int nEntries = 0;
    const PayloadStreamEntry *pEntries = nullptr;
    const char *pszProblem = "";
    int nDamagedEntry = -1; // the entry whose bytes disagree, when known
};

// Checks the stream's frame, its CRC and its entry table; false when any of
// them is unusable or memory is short, with pszProblem saying which.
bool PayloadDecodeBegin(PayloadDecoder &dec, const void *pPacked, size_t nPacked);
// Decodes up to nWant bytes (at most PAYLOAD_PIECE) of the current entry. A
// piece may be empty; the entries come in table order, each ending with a
// piece marked bEntryEnd (an empty file is just that piece).
PayloadDecodeState PayloadDecodeStep(PayloadDecoder &dec, size_t nWant, PayloadPiece *pPiece);
void PayloadDecodeEnd(PayloadDecoder &dec);
// The table index of an id; -1 when the stream has no such entry.
int PayloadEntryIndex(const PayloadDecoder &dec, int nId);

// A stream of one entry (the texts the build packs into the program) decoded
// at once into memory of its own, with a zero after it; the caller frees it.
// Null when the stream is damaged or memory is short.
char *PayloadUnpackOne(const void *pPacked, size_t nPacked, size_t *pnSize);
