#include "ImageBrightContrast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

void ImageBrightContrast(TIEBitmap& bitmap, int x1, int x2, int y1, int y2, int contrast, int brightness)
{
    if (contrast == 0 && brightness == 0) return;
    if (bitmap.Width() < x2 - x1) x2 = bitmap.Width();
    if (bitmap.Height() < y2 - y1) y2 = bitmap.Height();
    bitmap.ConvertTo24();
    // Keep the rectangle on the bitmap whatever a caller passes.
    x1 = std::clamp(x1, 0, bitmap.Width());
    x2 = std::clamp(x2, x1, bitmap.Width());
    y1 = std::clamp(y1, 0, bitmap.Height());
    y2 = std::clamp(y2, y1, bitmap.Height());
    const int64_t W = x2 - x1, H = y2 - y1;
    if (W <= 0 || H <= 0) return;

    uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = uint8_t(std::clamp(i + brightness, 0, 255));

    uint64_t sums[3] = {0, 0, 0};
    for (int y = y1; y < y2; ++y) {
        const uint8_t* p = bitmap.Scanline(y) + std::size_t(x1) * 3;
        uint64_t s0 = 0, s1 = 0, s2 = 0; // a row's sums fit easily in 64 bits
        for (int64_t x = 0; x < W; ++x, p += 3) {
            s0 += p[0];
            s1 += p[1];
            s2 += p[2];
        }
        sums[0] += s0;
        sums[1] += s1;
        sums[2] += s2;
    }
    int mean[3];
    for (int c = 0; c < 3; ++c) mean[c] = int(sums[c] / uint64_t(W * H));

    const double f = contrast > 0 ? contrast / 10.0 + 1.0 : 1.0 - std::sqrt(double(-contrast)) / 10.0;

    // Each channel value maps to one result, so the per-pixel work is three
    // lookups; the tables hold exactly the per-pixel formula.
    uint8_t lut[3][256];
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v) {
            const int stretched = int(std::trunc(double(v - mean[c]) * f)) + mean[c];
            lut[c][v] = table[std::clamp(stretched, 0, 255)];
        }
    for (int y = y1; y < y2; ++y) {
        uint8_t* p = bitmap.Scanline(y) + std::size_t(x1) * 3;
        for (int64_t x = 0; x < W; ++x, p += 3) {
            p[0] = lut[0][p[0]];
            p[1] = lut[1][p[1]];
            p[2] = lut[2][p[2]];
        }
    }
}
