#include "ImageRotate.h"

#include "VelmaroError.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

// Transposes an 8 x 8 bit block: byte i of the input is row i, its most
// significant bit column 0; byte j of the result is column j.
inline uint64_t Transpose8(uint64_t x)
{
    uint64_t t;
    t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x = x ^ t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x = x ^ t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    x = x ^ t ^ (t << 28);
    return x;
}

// dst(x, y) = src(y, srcRow(x)): the transpose of the source read with its
// rows in the order srcRow gives. A left turn is the transpose written with
// reversed rows, a right turn the transpose of the source read bottom up, so
// both need only this one routine.
void Transpose1(const TIEBitmap& src, TIEBitmap& dst, bool reverseSrcRows, bool reverseDstRows)
{
    const int W = src.Width(), H = src.Height(); // dst is H x W
    const int byteCols = int((W + 7) / 8);
    for (int x0 = 0; x0 < H; x0 += 8) {
        const uint8_t* rows[8];
        static const uint8_t white[1] = {0xFF};
        int srcStep[8];
        for (int i = 0; i < 8; ++i) {
            const int sx = x0 + i;
            if (sx < H) {
                rows[i] = src.Scanline(reverseSrcRows ? H - 1 - sx : sx);
                srcStep[i] = 1;
            } else {
                rows[i] = white;
                srcStep[i] = 0;
            }
        }
        const int dstByte = x0 >> 3;
        for (int b = 0; b < byteCols; ++b) {
            uint64_t v = 0;
            for (int i = 0; i < 8; ++i) v = (v << 8) | rows[i][b * srcStep[i]];
            v = Transpose8(v);
            const int yEnd = std::min(8, W - b * 8);
            for (int j = 0; j < yEnd; ++j) {
                const int dy = b * 8 + j;
                dst.Scanline(reverseDstRows ? W - 1 - dy : dy)[dstByte] = uint8_t(v >> (56 - 8 * j));
            }
        }
    }
}

// The same for pixels of N bytes (24-bit pixels, alpha planes), tiled so
// that both bitmaps are walked in cache-sized pieces.
template <int N>
void TransposeBytes(const uint8_t* srcBase, std::size_t srcStride, int W, int H, uint8_t* dstBase,
                    std::size_t dstStride, bool reverseSrcRows, bool reverseDstRows)
{
    constexpr int T = 32;
    for (int y0 = 0; y0 < H; y0 += T) {
        const int y1 = std::min(H, y0 + T);
        for (int x0 = 0; x0 < W; x0 += T) {
            const int x1 = std::min(W, x0 + T);
            for (int x = x0; x < x1; ++x) {
                uint8_t* d = dstBase + std::size_t(reverseDstRows ? W - 1 - x : x) * dstStride;
                for (int y = y0; y < y1; ++y) {
                    const uint8_t* s =
                        srcBase + std::size_t(reverseSrcRows ? H - 1 - y : y) * srcStride + std::size_t(x) * N;
                    std::memcpy(d + std::size_t(y) * N, s, N);
                }
            }
        }
    }
}

const std::array<uint8_t, 256>& ReverseTable()
{
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t{};
        for (int i = 0; i < 256; ++i) {
            uint8_t r = 0;
            for (int b = 0; b < 8; ++b)
                if (i & (1 << b)) r |= uint8_t(0x80 >> b);
            t[i] = r;
        }
        return t;
    }();
    return table;
}

TIEBitmap QuarterTurn(const TIEBitmap& src, bool left)
{
    TIEBitmap dst(src.Height(), src.Width(), src.PixelFormat());
    // left:  dst(x, y) = src(W-1-y, x) = transpose written bottom up
    // right: dst(x, y) = src(y, H-1-x) = transpose of the source read bottom up
    const bool revSrc = !left, revDst = left;
    if (src.PixelFormat() == TIEPixelFormat::ie1g)
        Transpose1(src, dst, revSrc, revDst);
    else
        TransposeBytes<3>(src.Bits(), src.RowLen(), src.Width(), src.Height(), dst.Bits(), dst.RowLen(), revSrc,
                          revDst);
    if (src.HasAlphaChannel()) {
        dst.CreateAlphaChannel();
        TransposeBytes<1>(src.AlphaScanline(0), std::size_t(src.Width()), src.Width(), src.Height(),
                          dst.AlphaScanline(0), std::size_t(dst.Width()), revSrc, revDst);
    }
    dst.DpiX = src.DpiY;
    dst.DpiY = src.DpiX;
    return dst;
}

void HalfTurn(TIEBitmap& bmp)
{
    const int W = bmp.Width(), H = bmp.Height();
    if (bmp.PixelFormat() == TIEPixelFormat::ie1g) {
        const auto& rev = ReverseTable();
        const int n = int((W + 7) / 8);
        const int shift = n * 8 - W; // bits of padding that end up in front
        std::vector<uint8_t> tmp(std::size_t(n) + 1);
        auto flipRow = [&](uint8_t* row) {
            for (int i = 0; i < n; ++i) tmp[i] = rev[row[n - 1 - i]];
            tmp[n] = 0;
            if (shift == 0) {
                std::memcpy(row, tmp.data(), std::size_t(n));
            } else {
                for (int i = 0; i < n; ++i) row[i] = uint8_t((tmp[i] << shift) | (tmp[i + 1] >> (8 - shift)));
            }
        };
        for (int y = 0; y < H / 2; ++y) {
            uint8_t* a = bmp.Scanline(y);
            uint8_t* b = bmp.Scanline(H - 1 - y);
            std::swap_ranges(a, a + n, b);
            flipRow(a);
            flipRow(b);
        }
        if (H % 2) flipRow(bmp.Scanline(H / 2));
    } else {
        for (int y = 0; y < (H + 1) / 2; ++y) {
            uint8_t* a = bmp.Scanline(y);
            uint8_t* b = bmp.Scanline(H - 1 - y);
            if (a == b) {
                for (int x = 0; x < W / 2; ++x) std::swap_ranges(a + 3 * x, a + 3 * x + 3, a + 3 * (W - 1 - x));
            } else {
                for (int x = 0; x < W; ++x) std::swap_ranges(a + 3 * x, a + 3 * x + 3, b + 3 * (W - 1 - x));
            }
        }
    }
    if (bmp.HasAlphaChannel()) {
        for (int y = 0; y < (H + 1) / 2; ++y) {
            uint8_t* a = bmp.AlphaScanline(y);
            uint8_t* b = bmp.AlphaScanline(H - 1 - y);
            if (a == b)
                std::reverse(a, a + W);
            else
                for (int x = 0; x < W; ++x) std::swap(a[x], b[W - 1 - x]);
        }
    }
}

} // namespace

int NormalizeQuarterAngle(int angle)
{
    if (angle % 90 != 0) throw EVelmaroError("cannot turn a page by " + std::to_string(angle) + " degrees");
    return ((angle % 360) + 360) % 360;
}

void RotateBitmap(TIEBitmap& bitmap, int angle)
{
    const int a = NormalizeQuarterAngle(angle);
    if (a == 0) return;
    if (a == 180)
        HalfTurn(bitmap);
    else
        bitmap = QuarterTurn(bitmap, a == 90);
}
