#include "Jbig2GenericCoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "Jbig2ArithEncoder.h"
#include "Jbig2Bitmap.h"
#include "VelmaroError.h"

namespace {

using TLayout = TJbig2GenericCoder::TLayout;
using TSpan = TJbig2GenericCoder::TSpan;

// Each row the context reads is copied with white bytes on both sides, so a
// pixel or a 64-pixel word can be read as far before the row's start and
// past its end as an adaptive pixel may lie (128 pixels) without a bounds
// check.
constexpr std::size_t kLeftPad = 24;
constexpr std::size_t kRightPad = 40;

// 57 or more pixels of a padded row from pixel x on, pixel x in bit 63.
inline uint64_t Pixels(const uint8_t* row, int x)
{
    return TJbig2Bitmap::Word(row + (x >> 3)) << (x & 7);
}

// The template 0 context of pixel x with the standard adaptive pixels, bit
// 15 first: row y-2 at x-2..x+2, row y-1 at x-3..x+3, row y at x-4..x-1.
// Each row is one contiguous window.
inline uint32_t StandardContextAt(const uint8_t* row, const uint8_t* up1, const uint8_t* up2, int x)
{
    return uint32_t(Pixels(up2, x - 2) >> 59) << 11 | uint32_t(Pixels(up1, x - 3) >> 57) << 4 |
           uint32_t(Pixels(row, x - 4) >> 60);
}

// The context of a pixel whose neighbours are all black.
constexpr uint32_t kBlackContext = 0xFFFF;

// How many pixels from x on (x in context 0, or kBlackContext with
// black = true) are white (black) in that context, with the standard
// adaptive pixels: the run ends at the first pixel of the row of the other
// colour, or where that colour in the rows above enters the context (row
// y-1 three pixels ahead, row y-2 two).
inline int StandardRun(const uint8_t* row, const uint8_t* up1, const uint8_t* up2, int x, int width, bool black)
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

// The last of pixels first..last of a padded row that is white (black:
// not of the colour asked for), or first - 1 when there is none.
inline int LastOther(const uint8_t* row, int first, int last, bool black)
{
    int found = first - 1;
    for (int p = first; p <= last; p += 57) {
        const int count = std::min(57, last - p + 1);
        const uint64_t w = Pixels(row, p);
        const uint64_t m = (black ? ~w : w) & ~(~uint64_t(0) >> count);
        if (m)
            found = p + 63 - std::countr_zero(m);
    }
    return found;
}

// With other adaptive pixels the context is kept in the bit order the
// format numbers contexts by: row y at x-1..x-4 in bits 0-3, row y-1 at
// x+2..x-2 in bits 5-9, row y-2 at x+1..x-1 in bits 12-14, and adaptive
// pixels 1-4 in bits 4, 10, 11 and 15. (The typical-prediction bit is coded
// in the context the format names by this numbering; another order would
// have to map it.) The standard order above is the same numbering.
constexpr int kAdaptiveBit[4] = {4, 10, 11, 15};
// The bits that stay in their row's window when the context moves one
// pixel on.
constexpr uint32_t kKeptBits = 0x31E7;

// A byte of pixels (the first in the top bit) spread over the bytes of a
// word, the first pixel in the lowest byte's bit 0.
constexpr std::array<uint64_t, 256> kSpread = [] {
    std::array<uint64_t, 256> t{};
    for (unsigned v = 0; v < 256; ++v)
        for (unsigned j = 0; j < 8; ++j)
            if (v & (0x80u >> j))
                t[v] |= uint64_t(1) << (8 * j);
    return t;
}();

// The context bits of what enters the context at a step: bit 0 the coded
// pixel (bit 0 of the context), then the pixels of rows y-1 and y-2
// (bits 5 and 12) and the four adaptive pixels.
constexpr std::array<uint16_t, 128> kEntering = [] {
    constexpr int bits[7] = {0, 5, 12, kAdaptiveBit[0], kAdaptiveBit[1], kAdaptiveBit[2], kAdaptiveBit[3]};
    std::array<uint16_t, 128> t{};
    for (unsigned c = 0; c < 128; ++c)
        for (int k = 0; k < 7; ++k)
            if (c & (1u << k))
                t[c] |= uint16_t(1u << bits[k]);
    return t;
}();

constexpr bool OnFixedPixel(int x, int y)
{
    return (y == 0 && x >= -4 && x <= -1) || (y == -1 && x >= -2 && x <= 2) || (y == -2 && x >= -1 && x <= 1);
}

// An adaptive pixel must lie in a row above or to the left in the coded
// row, and not on a pixel the template always reads.
constexpr bool AllowedPixel(int x, int y)
{
    return y < 0 || (y == 0 && x < 0) ? !OnFixedPixel(x, y) : false;
}

constexpr bool Allowed(const TJbig2AdaptivePixels& pixels)
{
    for (int k = 0; k < 4; ++k)
        if (!AllowedPixel(pixels[std::size_t(2 * k)], pixels[std::size_t(2 * k + 1)]))
            return false;
    return true;
}

// The layout of a set the format allows.
constexpr TLayout MakeLayout(const TJbig2AdaptivePixels& pixels)
{
    TLayout l{};
    l.rowsUp = 2;
    l.spans[0] = {0, -4, 0, false};
    l.spans[1] = {1, -2, 2, false};
    l.spans[2] = {2, -1, 1, false};
    l.spanCount = 3;
    for (int k = 0; k < 4; ++k) {
        const int x = pixels[std::size_t(2 * k)];
        const int up = -pixels[std::size_t(2 * k + 1)];
        l.x[k] = x;
        l.up[k] = up;
        l.rowsUp = std::max(l.rowsUp, up);
        int i = 0;
        while (i < l.spanCount && l.spans[i].up != up)
            ++i;
        if (i == l.spanCount) {
            l.spans[l.spanCount++] = {up, x, x, false};
        } else {
            l.spans[i].first = std::min(l.spans[i].first, x);
            l.spans[i].last = std::max(l.spans[i].last, x);
        }
    }
    // A span has gaps unless the template reads every pixel in it.
    for (int i = 0; i < l.spanCount; ++i) {
        TSpan& s = l.spans[i];
        for (int x = s.first; x <= s.last; ++x) {
            bool read = OnFixedPixel(x, -s.up) || (s.up == 0 && x == 0);
            for (int k = 0; k < 4; ++k)
                read = read || (l.x[k] == x && l.up[k] == s.up);
            s.gaps = s.gaps || !read;
        }
    }
    return l;
}

// Where the coding loop takes the layout from: a constant for each
// candidate set, so that its offsets, spans and loops are compiled in.
template <std::size_t I>
struct TCandidateLayout {
    static_assert(Allowed(TJbig2GenericCoder::kCandidatePixels[I]));
    static constexpr TLayout kLayout = MakeLayout(TJbig2GenericCoder::kCandidatePixels[I]);
    const TLayout& operator()() const { return kLayout; }
};
// ... or the coder's own, for any other set.
struct TRuntimeLayout {
    const TLayout* layout;
    const TLayout& operator()() const { return *layout; }
};

// The context of pixel x, read afresh; rows[i] is row y-i.
template <class TSource>
uint32_t ContextAt(TSource source, uint8_t* const* rows, int x)
{
    const TLayout& l = source();
    uint32_t c = uint32_t(Pixels(rows[2], x - 1) >> 61) << 12 | uint32_t(Pixels(rows[1], x - 2) >> 59) << 5 |
                 uint32_t(Pixels(rows[0], x - 4) >> 60);
    for (int k = 0; k < 4; ++k)
        c |= uint32_t(Pixels(rows[l.up[k]], x + l.x[k]) >> 63) << kAdaptiveBit[k];
    return c;
}

// How many pixels from x on (x in context 0, or kBlackContext with black =
// true) are white (black) in that context. Where a row's span has gaps the
// gap pixels are asked to be of the run's colour too, which may end a run
// early but never lets one pass a pixel it must not. When a gap pixel stops
// the run before it starts, `retry` is set to the first pixel whose spans
// lie past it: no run is worth asking for before that.
template <class TSource>
int Run(TSource source, uint8_t* const* rows, int x, int width, bool black, int& retry)
{
    const TLayout& l = source();
    for (int i = 0; i < l.spanCount; ++i) {
        const TSpan& s = l.spans[i];
        if (!s.gaps)
            continue;
        const int first = x + s.first;
        const int other = LastOther(rows[s.up], first, x + s.last - (s.up == 0 ? 1 : 0), black);
        if (other >= first) {
            retry = other - s.first + 1;
            return 0;
        }
    }
    int n = 0;
    while (x + n < width) {
        uint64_t m = 0;
        for (int i = 0; i < l.spanCount; ++i) {
            const uint64_t w = Pixels(rows[l.spans[i].up], x + n + l.spans[i].last);
            m |= black ? ~w : w;
        }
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

TJbig2GenericCoder::TJbig2GenericCoder(const TJbig2AdaptivePixels& pixels)
    : FPixels(pixels), FLayout(), FCandidate(-1), FContexts(65536, 0)
{
    for (int k = 0; k < 4; ++k) {
        const int x = pixels[std::size_t(2 * k)];
        const int y = pixels[std::size_t(2 * k + 1)];
        if (!AllowedPixel(x, y))
            throw EVelmaroError("JBIG2: adaptive pixel " + std::to_string(k + 1) + " at (" + std::to_string(x) +
                                ", " + std::to_string(y) + ") is not one the generic template allows");
    }
    FLayout = MakeLayout(pixels);
    for (std::size_t i = 0; i < kCandidatePixels.size(); ++i)
        if (pixels == kCandidatePixels[i])
            FCandidate = int(i);
}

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
    // Row copies used in turn; all white at first (the rows above the top).
    const std::size_t count = std::size_t(FLayout.rowsUp) + 1;
    FRows.assign(count * padded, 0);
    FRing.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        FRing[i] = FRows.data() + i * padded + kLeftPad;
    static_assert(kCandidatePixels.size() == 2, "one case below for each candidate set");
    switch (FCandidate) {
    case 0:
        return EncodeStandard(coder, bitmap, left, top, width, height, typicalPrediction, limit);
    case 1:
        return EncodeAny(TCandidateLayout<1>{}, coder, bitmap, left, top, width, height, typicalPrediction, limit);
    default:
        return EncodeAny(TRuntimeLayout{&FLayout}, coder, bitmap, left, top, width, height, typicalPrediction,
                         limit);
    }
}

bool TJbig2GenericCoder::EncodeStandard(TJbig2ArithEncoder& coder, const TJbig2Bitmap& bitmap, int left, int top,
                                        int width, int height, bool typicalPrediction, std::size_t limit)
{
    const std::size_t stride = (std::size_t(width) + 7) / 8;
    uint8_t** rows = FRing.data();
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
        uint32_t ctx = StandardContextAt(row, up1, up2, 0);
        // The pixels that enter the context next, from the top bit on, read
        // 56 at a time: pixel x of the row, x + 4 of row y-1, x + 3 of row y-2.
        uint64_t next0 = 0, next1 = 0, next2 = 0;
        int fresh = 0;
        while (x < width) {
            if (ctx == 0 || ctx == kBlackContext) {
                // A white or black stretch costs a few operations instead of one per pixel.
                const bool black = ctx != 0;
                const int n = StandardRun(row, up1, up2, x, width, black);
                if (n > 0) {
                    local.EncodeRun(cx[ctx], black, uint32_t(n));
                    x += n;
                    if (x >= width)
                        break;
                    ctx = StandardContextAt(row, up1, up2, x);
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

template <class TSource>
bool TJbig2GenericCoder::EncodeAny(TSource source, TJbig2ArithEncoder& coder, const TJbig2Bitmap& bitmap, int left,
                                   int top, int width, int height, bool typicalPrediction, std::size_t limit)
{
    const TLayout& l = source();
    const std::size_t stride = (std::size_t(width) + 7) / 8;
    uint8_t** rows = FRing.data();
    const int ringSize = l.rowsUp + 1;
    uint8_t* cx = FContexts.data();

    TJbig2ArithEncoder::TLocal local(coder);
    bool typical = false;
    for (int y = 0; y < height; ++y) {
        // rows[0] becomes row y, each older row moves one up.
        std::rotate(rows, rows + ringSize - 1, rows + ringSize);
        uint8_t* row = rows[0];
        bitmap.CopyRowBits(left, top + y, width, row);
        if (typicalPrediction) {
            const bool same = std::memcmp(row, rows[1], stride) == 0;
            local.Encode(cx[kTypicalContext], same != typical ? 1 : 0);
            typical = same;
            if (typical)
                continue;
        }
        const uint8_t* up1 = rows[1];
        const uint8_t* up2 = rows[2];
        const uint8_t* at0 = rows[l.up[0]];
        const uint8_t* at1 = rows[l.up[1]];
        const uint8_t* at2 = rows[l.up[2]];
        const uint8_t* at3 = rows[l.up[3]];
        int x = 0;
        int retry = 0;
        uint32_t ctx = ContextAt(source, rows, 0);
        while (x < width) {
            // The pixels that enter the context next, 56 of each from the
            // top bit on: pixel x of the row, x + 3 of row y-1, x + 2 of row
            // y-2, and the adaptive pixels of pixel x + 1.
            uint64_t in0 = Pixels(row, x);
            uint64_t in1 = Pixels(up1, x + 3);
            uint64_t in2 = Pixels(up2, x + 2);
            uint64_t in3 = Pixels(at0, x + 1 + l.x[0]);
            uint64_t in4 = Pixels(at1, x + 1 + l.x[1]);
            uint64_t in5 = Pixels(at2, x + 1 + l.x[2]);
            uint64_t in6 = Pixels(at3, x + 1 + l.x[3]);
            const int end = std::min(width, x + 56);
            bool ran = false;
            while (x < end && !ran) {
                // Eight pixels at a time, turned so that each pixel's byte
                // holds its bit of each of the seven: one step per pixel
                // then finds all that enters its context with one look-up.
                uint64_t entering = kSpread[in0 >> 56] | kSpread[in1 >> 56] << 1 | kSpread[in2 >> 56] << 2 |
                                    kSpread[in3 >> 56] << 3 | kSpread[in4 >> 56] << 4 | kSpread[in5 >> 56] << 5 |
                                    kSpread[in6 >> 56] << 6;
                in0 <<= 8;
                in1 <<= 8;
                in2 <<= 8;
                in3 <<= 8;
                in4 <<= 8;
                in5 <<= 8;
                in6 <<= 8;
                const int stop = std::min(end, x + 8);
                while (x < stop) {
                    if ((ctx == 0 || ctx == kBlackContext) && x >= retry) {
                        // A white or black stretch costs a few operations instead of one per pixel.
                        const bool black = ctx != 0;
                        const int n = Run(source, rows, x, width, black, retry);
                        if (n > 0) {
                            local.EncodeRun(cx[ctx], black, uint32_t(n));
                            x += n;
                            if (x < width)
                                ctx = ContextAt(source, rows, x);
                            ran = true;
                            break;
                        }
                    }
                    const uint32_t code = uint32_t(entering) & 0x7F;
                    local.Encode(cx[ctx], int(code & 1));
                    ctx = ((ctx & kKeptBits) << 1) | kEntering[code];
                    entering >>= 8;
                    ++x;
                }
            }
        }
        if (local.Size() > limit)
            return false;
    }
    return true;
}
