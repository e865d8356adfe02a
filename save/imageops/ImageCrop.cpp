#include "ImageCrop.h"

#include "VelmaroError.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Copies `count` bits from bit position srcBit of src to bit position 0 of
// dst (both most significant bit first); dst bits past count are untouched
// only up to the byte holding the last one.
void CopyBits(const uint8_t* src, int64_t srcBit, uint8_t* dst, int64_t dstBit, int64_t count)
{
    // Fast path: whole source bytes shifted into place.
    if ((dstBit & 7) == 0) {
        const int shift = int(srcBit & 7);
        const uint8_t* s = src + (srcBit >> 3);
        uint8_t* d = dst + (dstBit >> 3);
        const int64_t full = count / 8;
        if (shift == 0) {
            std::memcpy(d, s, std::size_t(full));
        } else {
            for (int64_t i = 0; i < full; ++i) d[i] = uint8_t((s[i] << shift) | (s[i + 1] >> (8 - shift)));
        }
        srcBit += full * 8;
        dstBit += full * 8;
        count -= full * 8;
    }
    for (int64_t i = 0; i < count; ++i) {
        const int64_t sb = srcBit + i, db = dstBit + i;
        const bool bit = (src[sb >> 3] >> (7 - (sb & 7))) & 1;
        const uint8_t m = uint8_t(0x80 >> (db & 7));
        if (bit)
            dst[db >> 3] |= m;
        else
            dst[db >> 3] &= uint8_t(~m);
    }
}

} // namespace

void CropBitmap(TIEBitmap& bitmap, int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        throw EVelmaroError("the crop frame " + std::to_string(width) + " x " + std::to_string(height) +
                            " is empty");
    const bool mono = bitmap.PixelFormat() == TIEPixelFormat::ie1g;
    TIEBitmap out(width, height, bitmap.PixelFormat());
    if (!mono) std::memset(out.Bits(), 0xFF, out.RowLen() * std::size_t(height));
    out.DpiX = bitmap.DpiX;
    out.DpiY = bitmap.DpiY;
    if (bitmap.HasAlphaChannel()) out.CreateAlphaChannel();

    // The part of the frame that lies on the page, in page coordinates.
    const int64_t sx0 = std::max<int64_t>(x, 0), sy0 = std::max<int64_t>(y, 0);
    const int64_t sx1 = std::min<int64_t>(int64_t(x) + width, bitmap.Width());
    const int64_t sy1 = std::min<int64_t>(int64_t(y) + height, bitmap.Height());
    if (sx0 < sx1 && sy0 < sy1) {
        const int64_t dx = sx0 - x, n = sx1 - sx0;
        for (int64_t sy = sy0; sy < sy1; ++sy) {
            const uint8_t* s = bitmap.Scanline(int(sy));
            uint8_t* d = out.Scanline(int(sy - y));
            if (mono)
                CopyBits(s, sx0, d, dx, n);
            else
                std::memcpy(d + dx * 3, s + sx0 * 3, std::size_t(n) * 3);
            if (bitmap.HasAlphaChannel())
                std::memcpy(out.AlphaScanline(int(sy - y)) + dx, bitmap.AlphaScanline(int(sy)) + sx0, std::size_t(n));
        }
    }
    bitmap = std::move(out);
}
