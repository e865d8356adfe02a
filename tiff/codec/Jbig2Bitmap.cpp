#include "Jbig2Bitmap.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>

TJbig2Bitmap::TJbig2Bitmap(int width, int height, const uint8_t* rows, std::size_t stride)
    : TJbig2Bitmap(width, height)
{
    const uint8_t lastMask = uint8_t(0xFF << ((8 - (width & 7)) & 7));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = Row(y);
        std::memcpy(row, rows + std::size_t(y) * stride, FStride);
        if (FStride > 0)
            row[FStride - 1] &= lastMask;
    }
}

void TJbig2Bitmap::SetSpan(int y, int x0, int x1)
{
    uint8_t* row = Row(y);
    const int b0 = x0 >> 3;
    const int b1 = x1 >> 3;
    const uint8_t m0 = uint8_t(0xFF >> (x0 & 7));
    const uint8_t m1 = uint8_t(0xFF << (7 - (x1 & 7)));
    if (b0 == b1) {
        row[b0] |= uint8_t(m0 & m1);
        return;
    }
    row[b0] |= m0;
    std::memset(row + b0 + 1, 0xFF, std::size_t(b1 - b0 - 1));
    row[b1] |= m1;
}

void TJbig2Bitmap::XorAt(const TJbig2Bitmap& part, int x, int y)
{
    assert(x >= 0 && y >= 0 && x + part.Width() <= FWidth && y + part.Height() <= FHeight);
    const int shift = x & 7;
    for (int py = 0; py < part.Height(); ++py) {
        const uint8_t* src = part.Row(py);
        uint8_t* dst = Row(y + py) + (x >> 3);
        // Each source byte lands across two destination bytes; the second
        // half of the last one may fall past the row only when it is zero.
        for (std::size_t i = 0; i < part.Stride(); ++i) {
            dst[i] ^= uint8_t(src[i] >> shift);
            const uint8_t spill = uint8_t(src[i] << (8 - shift));
            if (shift && spill)
                dst[i + 1] ^= spill;
        }
    }
}

bool TJbig2Bitmap::IsBlank() const
{
    return std::all_of(FBits.begin(), FBits.end(), [](uint8_t b) { return b == 0; });
}

std::size_t TJbig2Bitmap::CountBlack() const
{
    std::size_t n = 0;
    std::size_t i = 0;
    for (; i + 8 <= FBits.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, FBits.data() + i, 8);
        n += Ones(w);
    }
    for (; i < FBits.size(); ++i)
        n += Ones(FBits[i]);
    return n;
}

void TJbig2Bitmap::CopyRowBits(int x, int y, int w, uint8_t* dst) const
{
    assert(x >= 0 && y >= 0 && y < FHeight && w >= 0 && x + w <= FWidth);
    const std::size_t bytes = (std::size_t(w) + 7) / 8;
    if (bytes == 0) return; // an empty window may come with no buffer at all
    const uint8_t* src = Row(y) + (x >> 3);
    const int shift = x & 7;
    if (shift == 0) {
        std::memcpy(dst, src, bytes);
    } else {
        // Source bytes that exist for this row from the first one read.
        const std::size_t available = FStride - std::size_t(x >> 3);
        // Seven bytes out of every eight read while eight can be read.
        std::size_t i = 0;
        for (; i + 8 <= available && i + 7 <= bytes; i += 7) {
            uint64_t v;
            std::memcpy(&v, src + i, 8);
            if constexpr (std::endian::native == std::endian::little)
                v = __builtin_bswap64(__builtin_bswap64(v) << shift);
            else
                v <<= shift;
            std::memcpy(dst + i, &v, 7);
        }
        for (; i < bytes; ++i) {
            const unsigned hi = src[i];
            const unsigned lo = i + 1 < available ? src[i + 1] : 0;
            dst[i] = uint8_t(((hi << 8 | lo) << shift) >> 8);
        }
    }
    if (bytes > 0)
        dst[bytes - 1] &= uint8_t(0xFF << ((8 - (w & 7)) & 7));
}

namespace {

// The eight pixels of a byte as eight bytes of 0 or 1, in memory order.
constexpr std::array<uint64_t, 256> MakeExpanded()
{
    std::array<uint64_t, 256> t{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned i = 0; i < 8; ++i) {
            const unsigned shift = std::endian::native == std::endian::little ? 8 * i : 8 * (7 - i);
            t[b] |= uint64_t((b >> (7 - i)) & 1) << shift;
        }
    return t;
}
constexpr std::array<uint64_t, 256> kExpanded = MakeExpanded();

} // namespace

void TJbig2Bitmap::ExpandRow(int y, uint8_t* dst) const
{
    const uint8_t* src = Row(y);
    for (std::size_t i = 0; i < FStride; ++i)
        std::memcpy(dst + 8 * i, &kExpanded[src[i]], 8);
}

void TJbig2Bitmap::BlackBounds(int& x, int& y, int& w, int& h) const
{
    x = y = w = h = 0;
    int top = -1;
    int bottom = -1;
    // The rows ORed together eight bytes at a time (the last word of a row
    // filled up with white).
    std::vector<uint64_t> words((FStride + 7) / 8, 0);
    for (int row = 0; row < FHeight; ++row) {
        const uint8_t* r = Row(row);
        uint64_t any = 0;
        for (std::size_t i = 0; i < FStride; i += 8) {
            uint64_t v = 0;
            std::memcpy(&v, r + i, std::min<std::size_t>(8, FStride - i));
            words[i / 8] |= v;
            any |= v;
        }
        if (any) {
            if (top < 0)
                top = row;
            bottom = row;
        }
    }
    if (top < 0)
        return;
    std::vector<uint8_t> columns(words.size() * 8);
    std::memcpy(columns.data(), words.data(), columns.size());
    int left = 0;
    while (!(columns[std::size_t(left >> 3)] >> (7 - (left & 7)) & 1))
        ++left;
    int right = FWidth - 1;
    while (!(columns[std::size_t(right >> 3)] >> (7 - (right & 7)) & 1))
        --right;
    x = left;
    y = top;
    w = right - left + 1;
    h = bottom - top + 1;
}
