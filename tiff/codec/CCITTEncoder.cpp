#include "CCITTEncoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "TStream.h"

namespace {

struct TCode {
    uint16_t code;
    uint8_t len;
};

// ITU-T T.4 Modified Huffman tables. Terminating codes for runs 0..63.
constexpr TCode kWhiteTerm[64] = {
    {0x35, 8}, {0x07, 6}, {0x07, 4}, {0x08, 4}, {0x0B, 4}, {0x0C, 4}, {0x0E, 4}, {0x0F, 4},
    {0x13, 5}, {0x14, 5}, {0x07, 5}, {0x08, 5}, {0x08, 6}, {0x03, 6}, {0x34, 6}, {0x35, 6},
    {0x2A, 6}, {0x2B, 6}, {0x27, 7}, {0x0C, 7}, {0x08, 7}, {0x17, 7}, {0x03, 7}, {0x04, 7},
    {0x28, 7}, {0x2B, 7}, {0x13, 7}, {0x24, 7}, {0x18, 7}, {0x02, 8}, {0x03, 8}, {0x1A, 8},
    {0x1B, 8}, {0x12, 8}, {0x13, 8}, {0x14, 8}, {0x15, 8}, {0x16, 8}, {0x17, 8}, {0x28, 8},
    {0x29, 8}, {0x2A, 8}, {0x2B, 8}, {0x2C, 8}, {0x2D, 8}, {0x04, 8}, {0x05, 8}, {0x0A, 8},
    {0x0B, 8}, {0x52, 8}, {0x53, 8}, {0x54, 8}, {0x55, 8}, {0x24, 8}, {0x25, 8}, {0x58, 8},
    {0x59, 8}, {0x5A, 8}, {0x5B, 8}, {0x4A, 8}, {0x4B, 8}, {0x32, 8}, {0x33, 8}, {0x34, 8},
};
constexpr TCode kBlackTerm[64] = {
    {0x37, 10}, {0x02, 3},  {0x03, 2},  {0x02, 2},  {0x03, 3},  {0x03, 4},  {0x02, 4},  {0x03, 5},
    {0x05, 6},  {0x04, 6},  {0x04, 7},  {0x05, 7},  {0x07, 7},  {0x04, 8},  {0x07, 8},  {0x18, 9},
    {0x17, 10}, {0x18, 10}, {0x08, 10}, {0x67, 11}, {0x68, 11}, {0x6C, 11}, {0x37, 11}, {0x28, 11},
    {0x17, 11}, {0x18, 11}, {0xCA, 12}, {0xCB, 12}, {0xCC, 12}, {0xCD, 12}, {0x68, 12}, {0x69, 12},
    {0x6A, 12}, {0x6B, 12}, {0xD2, 12}, {0xD3, 12}, {0xD4, 12}, {0xD5, 12}, {0xD6, 12}, {0xD7, 12},
    {0x6C, 12}, {0x6D, 12}, {0xDA, 12}, {0xDB, 12}, {0x54, 12}, {0x55, 12}, {0x56, 12}, {0x57, 12},
    {0x64, 12}, {0x65, 12}, {0x52, 12}, {0x53, 12}, {0x24, 12}, {0x37, 12}, {0x38, 12}, {0x27, 12},
    {0x28, 12}, {0x58, 12}, {0x59, 12}, {0x2B, 12}, {0x2C, 12}, {0x5A, 12}, {0x66, 12}, {0x67, 12},
};
// Make-up codes for 64, 128, ..., 1728 (index run / 64 - 1).
constexpr TCode kWhiteMakeUp[27] = {
    {0x1B, 5}, {0x12, 5}, {0x17, 6}, {0x37, 7}, {0x36, 8}, {0x37, 8}, {0x64, 8}, {0x65, 8}, {0x68, 8},
    {0x67, 8}, {0xCC, 9}, {0xCD, 9}, {0xD2, 9}, {0xD3, 9}, {0xD4, 9}, {0xD5, 9}, {0xD6, 9}, {0xD7, 9},
    {0xD8, 9}, {0xD9, 9}, {0xDA, 9}, {0xDB, 9}, {0x98, 9}, {0x99, 9}, {0x9A, 9}, {0x18, 6}, {0x9B, 9},
};
constexpr TCode kBlackMakeUp[27] = {
    {0x0F, 10}, {0xC8, 12}, {0xC9, 12}, {0x5B, 12}, {0x33, 12}, {0x34, 12}, {0x35, 12},
    {0x6C, 13}, {0x6D, 13}, {0x4A, 13}, {0x4B, 13}, {0x4C, 13}, {0x4D, 13}, {0x72, 13},
    {0x73, 13}, {0x74, 13}, {0x75, 13}, {0x76, 13}, {0x77, 13}, {0x52, 13}, {0x53, 13},
    {0x54, 13}, {0x55, 13}, {0x5A, 13}, {0x5B, 13}, {0x64, 13}, {0x65, 13},
};
// Extended make-up codes shared by both colours: 1792, 1856, ..., 2560.
constexpr TCode kExtMakeUp[13] = {
    {0x08, 11}, {0x0C, 11}, {0x0D, 11}, {0x12, 12}, {0x13, 12}, {0x14, 12}, {0x15, 12},
    {0x16, 12}, {0x17, 12}, {0x1C, 12}, {0x1D, 12}, {0x1E, 12}, {0x1F, 12},
};

// Two-dimensional mode codes; vertical codes indexed by a1 - b1 + 3.
constexpr TCode kVertical[7] = {{0x02, 7}, {0x02, 6}, {0x02, 3}, {0x01, 1}, {0x03, 3}, {0x03, 6}, {0x03, 7}};
constexpr TCode kPass = {0x1, 4};
constexpr TCode kHorizontal = {0x1, 3};
constexpr TCode kEOL = {0x001, 12};

constexpr std::array<uint8_t, 256> MakeReverseTable()
{
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        int r = 0;
        for (int b = 0; b < 8; ++b)
            if (i & (1 << b))
                r |= 0x80 >> b;
        t[i] = uint8_t(r);
    }
    return t;
}
constexpr std::array<uint8_t, 256> kReverse = MakeReverseTable();

// Packs codes most significant bit first into the row's scratch buffer,
// 32 bits at a time. Fill order 2 is applied to whole bytes when the row is
// written out, and to the carried byte when it is stored.
class TBitSink {
public:
    TBitSink(uint8_t* out, const TCCITTState* carried, int fillOrder) : FStart(out), FOut(out)
    {
        if (carried && carried->carriedCount > 0) {
            uint8_t b = fillOrder == 2 ? kReverse[carried->carriedByte] : carried->carriedByte;
            FCount = carried->carriedCount;
            FAcc = b >> (8 - FCount);
        }
    }

    void Put(uint32_t code, int len)
    {
        FAcc = (FAcc << len) | code;
        FCount += len;
        if (FCount >= 32) {
            FCount -= 32;
            const uint32_t w = uint32_t(FAcc >> FCount);
            FOut[0] = uint8_t(w >> 24);
            FOut[1] = uint8_t(w >> 16);
            FOut[2] = uint8_t(w >> 8);
            FOut[3] = uint8_t(w);
            FOut += 4;
        }
    }
    void Put(TCode c) { Put(c.code, c.len); }

    // Run coding: make-up codes (2560 as often as needed), then a
    // terminating code.
    void PutRun(int run, bool black)
    {
        const TCode* term = black ? kBlackTerm : kWhiteTerm;
        while (run >= 64) {
            const int m = std::min(run, 2560) >> 6;
            const TCode mk = m <= 27 ? (black ? kBlackMakeUp : kWhiteMakeUp)[m - 1] : kExtMakeUp[m - 28];
            Put(mk);
            run -= m << 6;
        }
        Put(term[run]);
    }

    // Moves every whole byte out; with pad, the last partial byte too
    // (completed with 0 bits).
    void Flush(bool pad)
    {
        while (FCount >= 8) {
            FCount -= 8;
            *FOut++ = uint8_t(FAcc >> FCount);
        }
        if (pad && FCount > 0) {
            *FOut++ = uint8_t(FAcc << (8 - FCount));
            FCount = 0;
        }
    }

    // Writes the whole bytes to the stream and stores the rest in the state.
    void Finish(TStream& stream, int fillOrder, bool* abort, TCCITTState* state, bool pad)
    {
        Flush(pad);
        const std::size_t n = std::size_t(FOut - FStart);
        if (fillOrder == 2)
            for (uint8_t* p = FStart; p < FOut; ++p)
                *p = kReverse[*p];
        if (n > 0 && stream.Write(FStart, n) != n && abort)
            *abort = true;
        if (state) {
            state->carriedCount = FCount;
            const uint8_t b = FCount > 0 ? uint8_t(FAcc << (8 - FCount)) : 0;
            state->carriedByte = fillOrder == 2 ? kReverse[b] : b;
        }
    }

private:
    uint8_t* FStart;
    uint8_t* FOut;
    uint64_t FAcc = 0;
    int FCount = 0;
};

// Scratch bytes for one row. 2D coding spends at most 7 bits per pixel (a
// vertical code per changing element; a horizontal pair needs two runs of
// which at most the first is empty), 1D coding at most 6; the rest covers the
// carried bits, EOL, tag bit, EOFB and the first run of the row.
std::size_t ScratchSize(int width)
{
    return std::size_t(std::max(width, 0)) + 32;
}

uint8_t* ScratchFor(std::vector<uint8_t>& scratch, int width)
{
    const std::size_t need = ScratchSize(width);
    if (scratch.size() < need)
        scratch.resize(need);
    return scratch.data();
}

inline uint64_t LoadBE64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    return v;
}

// Fills `out` with the changing elements of a row followed by three copies of
// `width` (so the coders can look past the last change without bounds checks).
// Whole 64-bit words of equal bits are skipped: a word's transitions are the
// word XORed with itself shifted by one pixel.
void FindChanges(const uint8_t* row, int width, std::vector<int32_t>& out)
{
    if (out.size() < std::size_t(width) + 3)
        out.resize(std::size_t(width) + 3);
    int32_t* o = out.data();
    const int nbytes = (width + 7) >> 3;
    uint64_t prev = 0; // colour of the pixel left of the current word (0 = white)
    for (int i = 0; i < nbytes; i += 8) {
        uint64_t w;
        if (i + 8 <= nbytes) {
            w = LoadBE64(row + i);
        } else {
            uint8_t tail[8] = {};
            std::memcpy(tail, row + i, std::size_t(nbytes - i));
            w = LoadBE64(tail);
        }
        uint64_t t = w ^ ((w >> 1) | (prev << 63));
        prev = w & 1;
        const int valid = width - i * 8;
        if (valid < 64)
            t &= ~uint64_t(0) << (64 - valid);
        const int base = i * 8;
        while (t) {
            const int lz = __builtin_clzll(t);
            *o++ = base + lz;
            t &= ~(uint64_t(1) << 63 >> lz);
        }
    }
    o[0] = o[1] = o[2] = width;
}

void SetAllWhite(std::vector<int32_t>& ref, int width)
{
    if (ref.size() < 3)
        ref.resize(3);
    ref[0] = ref[1] = ref[2] = width;
}

// Alternating runs starting with white, from a list of changing elements.
void CodeRuns1D(TBitSink& sink, const int32_t* ch, int width)
{
    int pos = 0;
    bool black = false;
    for (;; ++ch) {
        const int c = *ch;
        if (c >= width) {
            sink.PutRun(width - pos, black);
            return;
        }
        sink.PutRun(c - pos, black);
        pos = c;
        black = !black;
    }
}

// T.4 / T.6 two-dimensional coding of `cur` against `ref` (both change lists
// ending in sentinels equal to the width).
void CodeRow2D(TBitSink& sink, const int32_t* cur, const int32_t* ref, int width)
{
    int a0 = -1;   // the imaginary white element before the row
    int colour = 0; // colour of a0: 0 white, 1 black
    int ia = 0;    // first change on the coding row right of a0
    int kb = 0;    // first change on the reference row right of a0
    while (a0 < width) {
        while (ref[kb] <= a0)
            ++kb;
        // Changes at even indices turn to black: b1 must have the colour
        // opposite to a0's, so its index parity equals a0's colour.
        const int jb = kb + ((kb & 1) != colour);
        const int b1 = ref[jb];
        const int b2 = ref[jb + 1];
        const int a1 = cur[ia];
        if (b2 < a1) {
            sink.Put(kPass);
            a0 = b2;
            continue;
        }
        const int d = a1 - b1;
        if (d >= -3 && d <= 3) {
            sink.Put(kVertical[d + 3]);
            a0 = a1;
            colour ^= 1;
            ++ia;
            continue;
        }
        const int a2 = cur[ia + 1];
        sink.Put(kHorizontal);
        sink.PutRun(a1 - std::max(a0, 0), colour != 0);
        sink.PutRun(a2 - a1, colour == 0);
        a0 = a2;
        ia += 2;
    }
}

inline int NormFillOrder(int fillOrder)
{
    return fillOrder == 2 ? 2 : 1;
}

} // namespace

void WriteBits(uint8_t* buffer, int64_t& bitPos, int count, int fillOrder, uint32_t value)
{
    for (int i = count - 1; i >= 0; --i) {
        uint8_t& b = buffer[bitPos >> 3];
        const int k = int(bitPos & 7);
        const uint8_t mask = fillOrder == 2 ? uint8_t(1u << k) : uint8_t(0x80u >> k);
        if ((value >> i) & 1u)
            b |= mask;
        else
            b &= uint8_t(~mask);
        ++bitPos;
    }
}

void EncodeMHRow(const uint8_t* row, int width, TStream& stream, bool withEOL, int fillOrder, bool* abort,
                 TCCITTState& state)
{
    fillOrder = NormFillOrder(fillOrder);
    if (!row) {
        uint8_t* buf = ScratchFor(state.scratch, 0);
        TBitSink sink(buf, &state, fillOrder);
        sink.Finish(stream, fillOrder, abort, &state, true);
        return;
    }
    if (width <= 0)
        return;
    FindChanges(row, width, state.coding);
    TBitSink sink(ScratchFor(state.scratch, width), &state, fillOrder);
    if (withEOL)
        sink.Put(kEOL);
    CodeRuns1D(sink, state.coding.data(), width);
    sink.Finish(stream, fillOrder, abort, &state, false);
}

void EncodeMHRowAligned(const uint8_t* row, int width, TStream& stream, int fillOrder, bool* abort)
{
    if (!row || width <= 0)
        return;
    fillOrder = NormFillOrder(fillOrder);
    // Reused by every row this thread codes; TIFF compression 2 keeps no
    // state of its own between rows.
    thread_local std::vector<int32_t> changes;
    thread_local std::vector<uint8_t> scratch;
    FindChanges(row, width, changes);
    TBitSink sink(ScratchFor(scratch, width), nullptr, fillOrder);
    CodeRuns1D(sink, changes.data(), width);
    sink.Finish(stream, fillOrder, abort, nullptr, true);
}

void EncodeG3Row(const uint8_t* row, int width, TStream& stream, int fillOrder, bool* abort, TCCITTState& state)
{
    fillOrder = NormFillOrder(fillOrder);
    if (!row) {
        TBitSink sink(ScratchFor(state.scratch, 0), &state, fillOrder);
        sink.Put(kEOL);
        sink.Finish(stream, fillOrder, abort, &state, true);
        state.hasReference = false;
        state.reference.clear();
        return;
    }
    if (width <= 0)
        return;
    FindChanges(row, width, state.coding);
    TBitSink sink(ScratchFor(state.scratch, width), &state, fillOrder);
    if (!state.hasReference) {
        sink.Put((kEOL.code << 1) | 1u, kEOL.len + 1);
        CodeRuns1D(sink, state.coding.data(), width);
        state.hasReference = true;
    } else {
        sink.Put(kEOL.code << 1, kEOL.len + 1);
        CodeRow2D(sink, state.coding.data(), state.reference.data(), width);
    }
    sink.Finish(stream, fillOrder, abort, &state, false);
    state.reference.swap(state.coding);
}

void EncodeG4Row(const uint8_t* row, int width, TStream& stream, int fillOrder, bool* abort, TCCITTState& state)
{
    fillOrder = NormFillOrder(fillOrder);
    if (!row) {
        TBitSink sink(ScratchFor(state.scratch, 0), &state, fillOrder);
        sink.Put((kEOL.code << 12) | kEOL.code, 2 * kEOL.len); // EOFB
        sink.Finish(stream, fillOrder, abort, &state, true);
        state.hasReference = false;
        state.reference.clear();
        return;
    }
    if (width <= 0)
        return;
    if (!state.hasReference) {
        SetAllWhite(state.reference, width);
        state.hasReference = true;
    }
    FindChanges(row, width, state.coding);
    TBitSink sink(ScratchFor(state.scratch, width), &state, fillOrder);
    CodeRow2D(sink, state.coding.data(), state.reference.data(), width);
    sink.Finish(stream, fillOrder, abort, &state, false);
    state.reference.swap(state.coding);
}
