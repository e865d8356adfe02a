#pragma once
// CCITT coders (module tifccitt): Modified Huffman (TIFF compression 2 and
// Group 3 one-dimensional), Group 3 two-dimensional with K unlimited, and
// Group 4.
//
// Contract:
//  - Rows are read from the most significant bit of their first byte; a 0 bit
//    is coded as white and a 1 bit as black (callers holding 1 = white pages
//    invert first). Bits past `width` in the last byte are ignored.
//  - The caller owns a TCCITTState per strip (or per PDF image): Reset() it
//    before the first row, call the row coder for every row, then call the
//    same coder once with row == nullptr and width 0 to finish. Output goes
//    straight to the stream, in whole bytes; bits that do not fill a byte are
//    carried in the state until the next row or the finishing call.
//  - All rows of one strip must have the same width and use the same fill
//    order.
//  - A short write sets *abort (abort may be null); the coders go on
//    regardless and never throw. Callers test the flag between rows.
#include <cstdint>
#include <vector>

class TStream;

struct TCCITTState {
    int carriedCount = 0;    // 0..7 bits not yet written
    uint8_t carriedByte = 0; // those bits, placed per the fill order
    bool hasReference = false; // false before the first row
    // The reference row (Group 3 2D, Group 4), kept as its changing elements:
    // the positions where a pixel differs from its left neighbour (an
    // imaginary white pixel stands before the row). The 2D coder only ever
    // asks for changing elements, so the row itself is not kept.
    std::vector<int32_t> reference;

    // Work space reused from row to row, so coding a row allocates nothing.
    std::vector<int32_t> coding;
    std::vector<uint8_t> scratch;

    void Reset()
    {
        carriedCount = 0;
        carriedByte = 0;
        hasReference = false;
        reference.clear();
    }
};

// Appends the `count` (0..32) low bits of `value`, most significant first, at
// bit position `bitPos` of `buffer` (advanced by count). Fill order 1 fills
// each byte from its most significant bit, fill order 2 from its least
// significant. Bits after the appended ones in the last touched byte are left
// as they were.
void WriteBits(uint8_t* buffer, int64_t& bitPos, int count, int fillOrder, uint32_t value);

// Modified Huffman coding of one row, preceded by EOL when withEOL.
void EncodeMHRow(const uint8_t* row, int width, TStream& stream, bool withEOL, int fillOrder, bool* abort,
                 TCCITTState& state);

// One row of TIFF compression 2: EncodeMHRow without EOL, finished at once so
// that every row starts on a byte boundary. Keeps no state.
void EncodeMHRowAligned(const uint8_t* row, int width, TStream& stream, int fillOrder, bool* abort);

// T.4 two-dimensional coding, K unlimited (only the first row is 1D). Every
// row starts with EOL and a tag bit; finishing writes EOL and pads to a byte.
void EncodeG3Row(const uint8_t* row, int width, TStream& stream, int fillOrder, bool* abort, TCCITTState& state);

// T.6 coding against an all-white starting reference; finishing writes EOFB
// and pads to a byte.
void EncodeG4Row(const uint8_t* row, int width, TStream& stream, int fillOrder, bool* abort, TCCITTState& state);
