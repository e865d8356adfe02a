#include "ColorConversion.h"

#include <array>

namespace {

// Per-channel tables: 21r + 71g + 8b split so that L is three lookups and one
// division-free sum (the products are exact; the division happens once per
// distinct sum through the final table).
struct TGreyTables {
    std::array<uint16_t, 256> r, g, b;
    std::array<uint8_t, 25501> level; // max sum 25500
    TGreyTables()
    {
        for (int i = 0; i < 256; ++i) {
            r[i] = uint16_t(21 * i);
            g[i] = uint16_t(71 * i);
            b[i] = uint16_t(8 * i);
        }
        for (int s = 0; s <= 25500; ++s) level[s] = uint8_t(s / 100);
    }
};

const TGreyTables& Tables()
{
    static const TGreyTables t;
    return t;
}

} // namespace

void ConvertToGrey(TIEBitmap& bitmap)
{
    bitmap.ConvertTo24();
    const auto& t = Tables();
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint8_t* p = bitmap.Scanline(y);
        for (int x = 0; x < bitmap.Width(); ++x, p += 3) {
            const uint8_t l = t.level[t.b[p[0]] + t.g[p[1]] + t.r[p[2]]];
            p[0] = p[1] = p[2] = l;
        }
    }
}

void ConvertToBlackWhite(TIEBitmap& bitmap, int threshold)
{
    if (bitmap.PixelFormat() == TIEPixelFormat::ie1g) return;
    const auto& t = Tables();
    // white[L] says whether luminance L becomes white.
    std::array<uint8_t, 256> white{};
    for (int l = 0; l < 256; ++l) white[l] = l >= threshold ? 1 : 0;
    TIEBitmap out(bitmap.Width(), bitmap.Height(), TIEPixelFormat::ie1g);
    out.DpiX = bitmap.DpiX;
    out.DpiY = bitmap.DpiY;
    const int W = bitmap.Width();
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* p = bitmap.Scanline(y);
        uint8_t* d = out.Scanline(y);
        int x = 0;
        for (; x + 8 <= W; x += 8) {
            uint8_t byte = 0;
            for (int k = 0; k < 8; ++k, p += 3) byte = uint8_t((byte << 1) | white[t.level[t.b[p[0]] + t.g[p[1]] + t.r[p[2]]]]);
            *d++ = byte;
        }
        if (x < W) {
            uint8_t byte = 0;
            int k = 0;
            for (; x < W; ++x, ++k, p += 3) byte = uint8_t((byte << 1) | white[t.level[t.b[p[0]] + t.g[p[1]] + t.r[p[2]]]]);
            *d = uint8_t(byte << (8 - k));
        }
    }
    bitmap = std::move(out);
}
