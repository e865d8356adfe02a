#include "ColorConversion.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace {

// 21 red + 71 green + 8 blue (at most 25500) for a row of blue, green, red
// pixels. Written as a plain loop so that the compiler vectorises it; the
// AVX2 clone is picked at run time where the processor has it.
__attribute__((target_clones("avx2", "default"))) void LumaSums(const uint8_t* p, int width, uint16_t* sums)
{
    for (int x = 0; x < width; ++x)
        sums[x] = uint16_t(8 * p[3 * x] + 71 * p[3 * x + 1] + 21 * p[3 * x + 2]);
}

__attribute__((target_clones("avx2", "default"))) void WhiteFlags(const uint16_t* sums, int width, uint16_t limit,
                                                                  uint8_t* flags)
{
    for (int x = 0; x < width; ++x) flags[x] = sums[x] >= limit ? 1 : 0;
}

} // namespace

void ConvertToGrey(TIEBitmap& bitmap)
{
    bitmap.ConvertTo24();
    const int W = bitmap.Width();
    std::vector<uint16_t> sums(std::size_t(std::max(W, 0)));
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint8_t* p = bitmap.Scanline(y);
        LumaSums(p, W, sums.data());
        for (int x = 0; x < W; ++x, p += 3) p[0] = p[1] = p[2] = uint8_t(sums[x] / 100);
    }
}

void ConvertToBlackWhite(TIEBitmap& bitmap, int threshold)
{
    if (bitmap.PixelFormat() == TIEPixelFormat::ie1g) return;
    // L >= T exactly when 21r + 71g + 8b >= 100 T, since the division only
    // drops the fraction; a threshold above 255 makes every pixel black.
    const uint16_t limit = uint16_t(std::clamp(threshold, 0, 256) * 100);
    TIEBitmap out(bitmap.Width(), bitmap.Height(), TIEPixelFormat::ie1g);
    out.DpiX = bitmap.DpiX;
    out.DpiY = bitmap.DpiY;
    const int W = bitmap.Width();
    std::vector<uint16_t> sums(std::size_t(std::max(W, 0)));
    std::vector<uint8_t> flags(std::size_t(std::max(W, 0)) + 8, 0);
    for (int y = 0; y < bitmap.Height(); ++y) {
        LumaSums(bitmap.Scanline(y), W, sums.data());
        WhiteFlags(sums.data(), W, limit, flags.data());
        uint8_t* d = out.Scanline(y);
        // Eight 0/1 bytes become one byte, the first pixel in the top bit.
        for (int x = 0; x < W; x += 8) {
            uint64_t v;
            std::memcpy(&v, flags.data() + x, 8);
            if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
            uint8_t byte = uint8_t((v * 0x8040201008040201ull) >> 56);
            if (W - x < 8) byte &= uint8_t(0xFF << (8 - (W - x)));
            *d++ = byte;
        }
    }
    bitmap = std::move(out);
}
