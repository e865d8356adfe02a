#include "Jbig2GenericCoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Jbig2ArithEncoder.h"
#include "Jbig2Bitmap.h"

namespace {

// Each of the three rows the context reads is copied with white bytes on
// both sides, so a pixel or a 64-pixel word can be read a little before the
// row's start and well past its end without a bounds check.
constexpr std::size_t kLeftPad = 8;
constexpr std::size_t kRightPad = 24;

// 57 or more pixels of a padded row from pixel x on, pixel x in bit 63.
inline uint64_t Pixels(const uint8_t* row, int x)
{
    return TJbig2Bitmap::Word(row + (x >> 3)) << (x & 7);
}

// The template 0 context of pixel x, bit 15 first: row y-2 at x-2..x+2, row
// y-1 at x-3..x+3, row y at x-4..x-1. With the standard adaptive pixels each
// row is one contiguous window.
inline uint32_t ContextAt(const uint8_t* row, const uint8_t* up1, const uint8_t* up2, int x)
{
    return uint32_t(Pixels(up2, x - 2) >> 59) << 11 | uint32_t(Pixels(up1, x - 3) >> 57) << 4 |
           uint32_t(Pixels(row, x - 4) >> 60);
}

// The context of a pixel whose neighbours are all black.
constexpr uint32_t kBlackContext = 0xFFFF;

// How many pixels from x on (x in context 0, or kBlackContext with
// black = true) are white (black) in that context: the run ends at the first
// pixel of the row of the other colour, or where that colour in the rows
// above enters the context (row y-1 three pixels ahead, row y-2 two).
inline int Run(const uint8_t* row, const uint8_t* up1, const uint8_t* up2, int x, int width, bool black)
{
    int n = 0;
    while (x + n < width) {
        const uint64_t a = Pixels(row, x + n);
        const uint64_t b = Pixels(up1, x + n + 3);
        const uint64_t c = Pixels(up2, x + n + 2);
        // Set where a pixel of the other colour is.
        const uint64_t m = black ? ~(a & b & c) : a | b | c;
        // Only the top 57 bits are sure to be read; the rest is checked next time.
        const uint64_t sure = m & ~uint64_t(0x7F);
        if (sure) {
            n += std::countl_zero(sure);
            break;
        }
        n += 57;
    }
    return std::min(n, width - x);
}

} // namespace

const int8_t TJbig2GenericCoder::kAdaptivePixels[8] = {3, -1, -3, -1, 2, -2, -2, -2};

bool TJbig2GenericCoder::Encode(TJbig2ArithEncoder& coder, const TJbig2Bitmap& bitmap, bool typicalPrediction,
                                std::size_t limit)
{
    return EncodeWindow(coder, bitmap, 0, 0, bitmap.Width(), bitmap.Height(), typicalPrediction, limit);
}

bool TJbig2GenericCoder::EncodeWindow(TJbig2ArithEncoder& coder, const TJbig2Bitmap& bitmap, int left, int top,
                                      int width, int height, bool typicalPrediction, std::size_t limit)
{
    const std::size_t stride = (std::size_t(width) + 7) / 8;
    const std::size_t padded = kLeftPad + stride + kRightPad;
    // Three row copies used in turn; all white at first (the rows above the top).
    FRows.assign(3 * padded, 0);
    uint8_t* rows[3] = {FRows.data() + kLeftPad, FRows.data() + padded + kLeftPad,
                        FRows.data() + 2 * padded + kLeftPad};
    uint8_t* cx = FContexts.data();

    TJbig2ArithEncoder::TLocal local(coder);
    bool typical = false;
    for (int y = 0; y < height; ++y) {
        // rows[0] becomes row y, the old row y-1 becomes y-2's copy.
        std::rotate(rows, rows + 2, rows + 3);
        uint8_t* row = rows[0];
        const uint8_t* up1 = rows[1];
        const uint8_t* up2 = rows[2];
        bitmap.CopyRowBits(left, top + y, width, row);
        if (typicalPrediction) {
            const bool same = std::memcmp(row, up1, stride) == 0;
            local.Encode(cx[kTypicalContext], same != typical ? 1 : 0);
            typical = same;
            if (typical)
                continue;
        }
        int x = 0;
        uint32_t ctx = ContextAt(row, up1, up2, 0);
        // The pixels that enter the context next, from the top bit on, read
        // 56 at a time: pixel x of the row, x + 4 of row y-1, x + 3 of row y-2.
        uint64_t next0 = 0, next1 = 0, next2 = 0;
        int fresh = 0;
        while (x < width) {
            if (ctx == 0 || ctx == kBlackContext) {
                // A white or black stretch costs a few operations instead of one per pixel.
                const bool black = ctx != 0;
                const int n = Run(row, up1, up2, x, width, black);
                if (n > 0) {
                    local.EncodeRun(cx[ctx], black, uint32_t(n));
                    x += n;
                    if (x >= width)
                        break;
                    ctx = ContextAt(row, up1, up2, x);
                    fresh = 0;
                }
            }
            if (fresh == 0) {
                next0 = Pixels(row, x);
                next1 = Pixels(up1, x + 4);
                next2 = Pixels(up2, x + 3);
                fresh = 56;
            }
            const uint32_t bit = uint32_t(next0 >> 63);
            local.Encode(cx[ctx], int(bit));
            ctx = ((ctx & 0x7BF7) << 1) | bit | uint32_t(next1 >> 63) << 4 | uint32_t(next2 >> 63) << 11;
            next0 <<= 1;
            next1 <<= 1;
            next2 <<= 1;
            --fresh;
            ++x;
        }
        if (local.Size() > limit)
            return false;
    }
    return true;
}
