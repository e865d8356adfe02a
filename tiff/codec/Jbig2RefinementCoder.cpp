#include "Jbig2RefinementCoder.h"

#include <cstddef>

#include "Jbig2ArithEncoder.h"
#include "Jbig2Bitmap.h"

const int8_t TJbig2RefinementCoder::kAdaptivePixels[4] = {-1, -1, -1, -1};

TJbig2RefinementCoder::TJbig2RefinementCoder(int templateNumber)
    : FTemplate(templateNumber), FContexts(templateNumber == 0 ? 8192 : 1024, 0)
{
}

void TJbig2RefinementCoder::Encode(TJbig2ArithEncoder& coder, const TJbig2Bitmap& bitmap,
                                   const TJbig2Bitmap& reference, int dx, int dy)
{
    // Both bitmaps a byte per pixel over the coded area with a white margin
    // of one pixel (two below), the reference moved into the coded bitmap's
    // place: every context pixel is then one load.
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    const int pw = w + 2;
    const std::size_t plane = std::size_t(pw) * std::size_t(h + 3);
    FPlanes.assign(2 * plane, 0);
    uint8_t* cur = FPlanes.data() + pw + 1;         // cur[y * pw + x], y from -1
    uint8_t* ref = FPlanes.data() + plane + pw + 1; // ref[y * pw + x], y from -1 to h + 1
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            cur[y * pw + x] = uint8_t(bitmap.Get(x, y));
    for (int y = -1; y <= h; ++y) {
        const int ry = y - dy;
        if (ry < 0 || ry >= reference.Height())
            continue;
        for (int x = -1; x <= w; ++x) {
            const int rx = x - dx;
            if (rx >= 0 && rx < reference.Width())
                ref[y * pw + x] = uint8_t(reference.Get(rx, ry));
        }
    }

    uint8_t* cx = FContexts.data();
    TJbig2ArithEncoder::TLocal local(coder);
    for (int y = 0; y < h; ++y) {
        const uint8_t* c0 = cur + y * pw;
        const uint8_t* c1 = c0 - pw;
        const uint8_t* r0 = ref + y * pw;
        const uint8_t* r1 = r0 - pw;
        const uint8_t* r2 = r0 + pw;
        int x = 0;
        while (x < w) {
            uint32_t ctx;
            if (FTemplate == 0) {
                ctx = uint32_t(c1[x - 1]) << 12 | uint32_t(c1[x]) << 11 | uint32_t(c1[x + 1]) << 10 |
                      uint32_t(c0[x - 1]) << 9 | uint32_t(r1[x - 1]) << 8 | uint32_t(r1[x]) << 7 |
                      uint32_t(r1[x + 1]) << 6 | uint32_t(r0[x - 1]) << 5 | uint32_t(r0[x]) << 4 |
                      uint32_t(r0[x + 1]) << 3 | uint32_t(r2[x - 1]) << 2 | uint32_t(r2[x]) << 1 |
                      uint32_t(r2[x + 1]);
            } else {
                ctx = uint32_t(c1[x - 1]) << 9 | uint32_t(c1[x]) << 8 | uint32_t(c1[x + 1]) << 7 |
                      uint32_t(c0[x - 1]) << 6 | uint32_t(r1[x]) << 5 | uint32_t(r0[x - 1]) << 4 |
                      uint32_t(r0[x]) << 3 | uint32_t(r0[x + 1]) << 2 | uint32_t(r2[x]) << 1 | uint32_t(r2[x + 1]);
            }
            if (ctx == 0 && c0[x] == 0) {
                // White in both bitmaps all around: the stretch of such
                // pixels in one step. The next pixel stays in context 0 when
                // the column entering the window is white in every row read
                // (and, template 1 reading only the middle pixel of the
                // reference's row above, that pixel too).
                int n = 1;
                while (x + n < w && c0[x + n] == 0 &&
                       !(c1[x + n + 1] | r1[x + n] | r1[x + n + 1] | r0[x + n + 1] | r2[x + n + 1]))
                    ++n;
                local.EncodeZeros(cx[0], uint32_t(n));
                x += n;
                continue;
            }
            local.Encode(cx[ctx], c0[x]);
            ++x;
        }
    }
}
