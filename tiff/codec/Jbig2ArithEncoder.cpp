#include "Jbig2ArithEncoder.h"

#include <cassert>

void TJbig2ArithEncoder::Start()
{
    FA = 0x8000;
    FC = 0;
    FCT = 12;
    FOut.assign(1, 0);
}

void TJbig2ArithEncoder::ByteOut()
{
    if (FOut.back() == 0xFF) {
        // A byte after 0xFF carries only 7 bits (bit stuffing).
        FOut.push_back(uint8_t(FC >> 20));
        FC &= 0xFFFFF;
        FCT = 7;
        return;
    }
    if (FC >= 0x8000000) {
        // The carry goes into the byte already written.
        assert(FOut.size() > 1);
        ++FOut.back();
        FC &= 0x7FFFFFF;
        if (FOut.back() == 0xFF) {
            FOut.push_back(uint8_t(FC >> 20));
            FC &= 0xFFFFF;
            FCT = 7;
            return;
        }
    }
    FOut.push_back(uint8_t(FC >> 19));
    FC &= 0x7FFFF;
    FCT = 8;
}

std::vector<uint8_t> TJbig2ArithEncoder::Finish()
{
    // Sets as many low bits of C as the interval allows, so the decoder needs
    // the fewest bytes, then pushes out what C still holds.
    const uint32_t top = FC + FA;
    FC |= 0xFFFF;
    if (FC >= top)
        FC -= 0x8000;
    FC <<= FCT;
    ByteOut();
    FC <<= FCT;
    ByteOut();
    if (FOut.back() != 0xFF)
        FOut.push_back(0xFF);
    FOut.push_back(0xAC);
    std::vector<uint8_t> out(FOut.begin() + 1, FOut.end());
    Start();
    return out;
}

void TJbig2ArithEncoder::EncodeRun(uint8_t& cx, int d, uint32_t count)
{
    while (count > 0) {
        if ((cx >> 7) != d) {
            // d is the less probable symbol here: one at a time.
            Encode(cx, d);
            --count;
            continue;
        }
        // Each MPS takes Qe off A and adds it to C; only the step that brings
        // A below 0x8000 renormalises (and moves the state), so the steps
        // before it are one subtraction and one addition.
        const uint32_t qe = kStates[cx & 0x7F].qe;
        const uint32_t quiet = (FA - 0x8000) / qe; // steps that leave A >= 0x8000
        if (quiet >= count) {
            FA -= count * qe;
            FC += count * qe;
            return;
        }
        FA -= quiet * qe;
        FC += quiet * qe;
        count -= quiet;
        Encode(cx, d);
        --count;
    }
}

namespace {

// A bit of the integer coder: PREV keeps the bits coded so far; past eight
// bits it keeps only the last eight, with bit 8 set.
inline void IntegerBit(TJbig2ArithEncoder::TLocal& coder, TJbig2ArithEncoder::TIntContexts& cx, uint32_t& prev, int d)
{
    coder.Encode(cx[prev], d);
    prev = prev < 256 ? ((prev << 1) | uint32_t(d)) : ((((prev << 1) | uint32_t(d)) & 511) | 256);
}

} // namespace

void TJbig2ArithEncoder::EncodeInteger(TIntContexts& cx, int32_t value)
{
    // Ranges of the magnitude: prefix bits, then the offset from the range's
    // start in a fixed number of bits.
    struct TRange {
        uint32_t start;
        int prefixOnes; // followed by a 0 bit, except for the last range
        int bits;
    };
    static const TRange ranges[] = {{0, 0, 2}, {4, 1, 4}, {20, 2, 6}, {84, 3, 8}, {340, 4, 12}, {4436, 5, 32}};
    const uint32_t magnitude = value < 0 ? uint32_t(0) - uint32_t(value) : uint32_t(value);
    int r = 5;
    while (r > 0 && magnitude < ranges[r].start)
        --r;
    TLocal local(*this);
    uint32_t prev = 1;
    IntegerBit(local, cx, prev, value < 0 ? 1 : 0);
    for (int i = 0; i < ranges[r].prefixOnes; ++i)
        IntegerBit(local, cx, prev, 1);
    if (r < 5)
        IntegerBit(local, cx, prev, 0);
    const uint32_t offset = magnitude - ranges[r].start;
    for (int b = ranges[r].bits - 1; b >= 0; --b)
        IntegerBit(local, cx, prev, int((offset >> b) & 1));
}

void TJbig2ArithEncoder::EncodeOOB(TIntContexts& cx)
{
    // Minus zero.
    TLocal local(*this);
    uint32_t prev = 1;
    IntegerBit(local, cx, prev, 1);
    IntegerBit(local, cx, prev, 0);
    IntegerBit(local, cx, prev, 0);
    IntegerBit(local, cx, prev, 0);
}

void TJbig2ArithEncoder::EncodeSymbolID(std::vector<uint8_t>& cx, int codeLength, uint32_t value)
{
    TLocal local(*this);
    uint32_t prev = 1;
    for (int b = codeLength - 1; b >= 0; --b) {
        const int d = int((value >> b) & 1);
        local.Encode(cx[prev], d);
        prev = (prev << 1) | uint32_t(d);
    }
}
