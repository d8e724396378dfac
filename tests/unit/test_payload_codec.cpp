// Payload decoding, against cases the build makes with its own packer and
// Python's lzma (tests/unit/make_payload_cases.py): the x86 branch filter
// undone exactly as liblzma applies it, in any pieces; a solid stream decoded
// to its entries byte for byte, in any piece size; any damage told, never
// handed out as good.
#include "install/payload_codec.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<unsigned char>;

Bytes ReadCase(const std::string &name)
{
    std::ifstream f(std::string(VLM_PAYLOAD_CASES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(f.good()) << name;
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The branch filter undone in pieces of the given sizes (cycled), carrying
// what each call leaves as the decoder does.
Bytes Unfilter(const Bytes &filtered, const std::vector<size_t> &pieces)
{
    Bytes out, pending;
    uint32_t dwState = 0, dwPos = 0;
    size_t nAt = 0, nPiece = 0;
    while (nAt < filtered.size()) {
        size_t n = std::min(pieces[nPiece++ % pieces.size()], filtered.size() - nAt);
        pending.insert(pending.end(), filtered.begin() + long(nAt),
                       filtered.begin() + long(nAt + n));
        nAt += n;
        size_t nDone = X86BranchDecode(pending.data(), pending.size(), dwPos, &dwState);
        EXPECT_LE(pending.size() - nDone, 4u);
        out.insert(out.end(), pending.begin(), pending.begin() + long(nDone));
        pending.erase(pending.begin(), pending.begin() + long(nDone));
        dwPos += uint32_t(nDone);
    }
    out.insert(out.end(), pending.begin(), pending.end()); // the tail stays as it is
    return out;
}

struct Decoded {
    PayloadDecodeState state = DecodeDamaged;
    std::vector<int> ids;     // in stream order
    std::vector<Bytes> files; // the same
    std::string problem;
    int nDamagedEntry = -1;
};

Decoded Decode(const Bytes &stream, size_t nPiece)
{
    Decoded d;
    PayloadDecoder dec;
    if (!PayloadDecodeBegin(dec, stream.data(), stream.size())) {
        d.problem = dec.pszProblem;
        return d;
    }
    for (int i = 0; i < dec.nEntries; i++)
        d.ids.push_back(dec.pEntries[i].nId);
    d.files.resize(size_t(dec.nEntries));
    PayloadDecodeState state = DecodeMore;
    for (int nSteps = 0; state == DecodeMore && nSteps < 10000000; nSteps++) {
        PayloadPiece piece;
        state = PayloadDecodeStep(dec, nPiece, &piece);
        if (state == DecodeDamaged)
            break;
        EXPECT_LE(piece.nSize, nPiece);
        Bytes &file = d.files[size_t(piece.nEntry)];
        file.insert(file.end(), piece.pData, piece.pData + piece.nSize);
        EXPECT_EQ(piece.bEntryEnd,
                  file.size() == dec.pEntries[piece.nEntry].dwSize || state == DecodeDone);
    }
    d.state = state;
    d.problem = dec.pszProblem;
    d.nDamagedEntry = dec.nDamagedEntry;
    PayloadDecodeEnd(dec);
    return d;
}

void PutCrc(Bytes &stream)
{
    uint32_t dwCrc = Crc32Update(0, stream.data() + 8, stream.size() - 8);
    for (int i = 0; i < 4; i++)
        stream[4 + size_t(i)] = static_cast<unsigned char>(dwCrc >> (8 * i));
}

// The stream's entries as the packer was given them.
void ExpectEntries(const std::string &name, const Decoded &d, std::vector<int> ids)
{
    ASSERT_EQ(d.state, DecodeDone) << name << ": " << d.problem;
    ASSERT_EQ(d.ids, ids) << name;
    for (size_t i = 0; i < ids.size(); i++)
        EXPECT_TRUE(d.files[i] == ReadCase(name + "_" + std::to_string(ids[i]) + ".bin"))
            << name << " entry " << ids[i];
}

} // namespace

TEST(PayloadCodec, Crc32OfTheCheckText)
{
    EXPECT_EQ(Crc32Update(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32Update(Crc32Update(0, "1234", 4), "56789", 5), 0xCBF43926u);
    EXPECT_EQ(Crc32Update(0, "", 0), 0u);
}

// liblzma's filter output, undone in every way the decoder may cut it.
TEST(PayloadCodec, BranchFilterUndoneAsLiblzmaAppliesIt)
{
    std::vector<std::string> cases = {"branchy0", "code0"};
    for (int i = 0; i < 12; i++)
        cases.push_back("tiny" + std::to_string(i));
    const std::vector<std::vector<size_t>> cuts = {{1 << 30}, {1},    {2, 3},  {5},
                                                   {7, 1, 4}, {4096}, {65536}, {65536, 3}};
    for (const std::string &c : cases) {
        Bytes plain = ReadCase("bcj_" + c + ".plain"), filtered = ReadCase("bcj_" + c + ".x86");
        ASSERT_EQ(plain.size(), filtered.size()) << c;
        for (const std::vector<size_t> &pieces : cuts)
            EXPECT_TRUE(Unfilter(filtered, pieces) == plain) << c << " in pieces of " << pieces[0];
    }
    // The code case really goes through the filter.
    EXPECT_FALSE(ReadCase("bcj_code0.plain") == ReadCase("bcj_code0.x86"));
}

// Programs first (through the filter; by extension, then name), then texts,
// then pictures; an empty file is an entry too.
TEST(PayloadCodec, SolidStreamDecodesInAnyPieceSize)
{
    for (size_t nPiece : {size_t(1), size_t(7), size_t(1000), size_t(4096), PAYLOAD_PIECE}) {
        SCOPED_TRACE(nPiece);
        ExpectEntries("stream_mixed", Decode(ReadCase("stream_mixed.vlp"), nPiece),
                      {150, 132, 146, 145, 135});
        ExpectEntries("stream_small", Decode(ReadCase("stream_small.vlp"), nPiece), {173, 174});
        ExpectEntries("stream_picture", Decode(ReadCase("stream_picture.vlp"), nPiece), {131});
    }
    PayloadDecoder dec;
    Bytes stream = ReadCase("stream_mixed.vlp");
    ASSERT_TRUE(PayloadDecodeBegin(dec, stream.data(), stream.size()));
    EXPECT_EQ(dec.pEntries[0].filter, FilterX86);
    EXPECT_EQ(dec.pEntries[1].filter, FilterX86);
    EXPECT_EQ(dec.pEntries[2].filter, FilterNone);
    EXPECT_EQ(PayloadEntryIndex(dec, 146), 2);
    EXPECT_EQ(PayloadEntryIndex(dec, 147), -1);
    PayloadDecodeEnd(dec);
}

// Any changed byte fails the stream's CRC before anything is decoded; with a
// CRC made to agree (a stream damaged before it was framed), the entries'
// own sizes and CRCs still never let a wrong byte pass.
TEST(PayloadCodec, EveryChangedByteIsTold)
{
    const Bytes stream = ReadCase("stream_small.vlp");
    for (size_t i = 0; i < stream.size(); i++) {
        for (unsigned char byFlip : {0x01, 0x20, 0x80}) {
            Bytes damaged = stream;
            damaged[i] ^= byFlip;
            Decoded d = Decode(damaged, 4096);
            EXPECT_EQ(d.state, DecodeDamaged) << "byte " << i;
            if (i >= 8) {
                PutCrc(damaged);
                d = Decode(damaged, 4096);
                // What still passes (a changed id, a larger dictionary, the
                // filter on a text without branches) gives the right bytes.
                if (d.state != DecodeDamaged) {
                    ASSERT_EQ(d.files.size(), 2u) << "byte " << i;
                    EXPECT_TRUE(d.files[0] == ReadCase("stream_small_173.bin")) << "byte " << i;
                    EXPECT_TRUE(d.files[1] == ReadCase("stream_small_174.bin")) << "byte " << i;
                }
            }
        }
    }
}

TEST(PayloadCodec, CutOrLongerStreamIsTold)
{
    const Bytes stream = ReadCase("stream_mixed.vlp");
    for (size_t nCut : {size_t(0), size_t(5), size_t(9), size_t(40), size_t(70), size_t(100),
                        stream.size() / 2, stream.size() - 1}) {
        Bytes cut(stream.begin(), stream.begin() + long(nCut));
        EXPECT_EQ(Decode(cut, 4096).state, DecodeDamaged) << nCut;
        // Even when the frame's CRC agrees with the cut bytes.
        if (nCut >= 8) {
            PutCrc(cut);
            EXPECT_EQ(Decode(cut, 4096).state, DecodeDamaged) << nCut;
        }
    }
    Bytes longer = stream;
    longer.push_back(0);
    PutCrc(longer);
    Decoded d = Decode(longer, 4096);
    EXPECT_EQ(d.state, DecodeDamaged);
    EXPECT_EQ(d.problem, "bytes after the packed data");
}

// Tables that cannot be right are refused before any decoding.
TEST(PayloadCodec, UnusableEntryTableIsRefused)
{
    const Bytes stream = ReadCase("stream_small.vlp");
    // The second entry starts at 8 + 2 + 11.
    struct Case {
        const char *pszName;
        size_t nAt;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"no entries", 8, {0, 0}},
        {"more entries than bytes", 8, {0xFF, 0xFF}},
        {"an id twice", 21, {173, 0}},
        {"unknown filter", 12, {2}},
        {"sizes past 2 GB", 13, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"a size the LZMA header contradicts", 32 + 5, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"a dictionary of 4 GB", 32 + 1, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"not our stream", 0, {'V', 'L', 'P', '2'}},
    };
    for (const Case &c : cases) {
        Bytes damaged = stream;
        std::copy(c.bytes.begin(), c.bytes.end(), damaged.begin() + long(c.nAt));
        PutCrc(damaged);
        PayloadDecoder dec;
        EXPECT_FALSE(PayloadDecodeBegin(dec, damaged.data(), damaged.size())) << c.pszName;
        EXPECT_STRNE(dec.pszProblem, "") << c.pszName;
        PayloadDecodeEnd(dec);
    }
}

// An entry whose recorded CRC or size disagrees with its bytes is named.
TEST(PayloadCodec, EntryThatDisagreesIsNamed)
{
    const Bytes stream = ReadCase("stream_small.vlp");
    struct Case {
        size_t nAt;
        int nEntry;
    } cases[] = {
        {10 + 7, 0}, // the first entry's CRC
        {21 + 7, 1}, // the second one's
        {10 + 3, 0}, // the first entry's size, one more
    };
    for (const Case &c : cases) {
        Bytes damaged = stream;
        damaged[c.nAt] ^= 1;
        PutCrc(damaged);
        Decoded d = Decode(damaged, 4096);
        EXPECT_EQ(d.state, DecodeDamaged) << c.nAt;
        EXPECT_EQ(d.nDamagedEntry, c.nEntry) << c.nAt;
    }
}
