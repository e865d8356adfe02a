#include "Jbig2RefinementCoder.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "Jbig2ArithEncoder.h"
#include "Jbig2Bitmap.h"

const int8_t TJbig2RefinementCoder::kAdaptivePixels[4] = {-1, -1, -1, -1};

namespace {

// Codes the w x h pixels of `cur` against `ref`, both a byte per pixel,
// `pw` bytes a row, with white margins (see Encode).
template <int kTemplate>
void CodePlanes(TJbig2ArithEncoder& coder, uint8_t* cx, const uint8_t* cur, const uint8_t* ref, int w, int h, int pw)
{
    TJbig2ArithEncoder::TLocal local(coder);
    for (int y = 0; y < h; ++y) {
        const uint8_t* c0 = cur + y * pw;
        const uint8_t* c1 = c0 - pw;
        const uint8_t* r0 = ref + y * pw;
        const uint8_t* r1 = r0 - pw;
        const uint8_t* r2 = r0 + pw;
        // The context in full where a row starts or a white stretch ends,
        // else from the one before: each row's window moves a pixel on,
        // the pixels past it dropped and the entering column read.
        const auto full = [&](int x) -> uint32_t {
            if constexpr (kTemplate == 0)
                return uint32_t(c1[x - 1]) << 12 | uint32_t(c1[x]) << 11 | uint32_t(c1[x + 1]) << 10 |
                       uint32_t(c0[x - 1]) << 9 | uint32_t(r1[x - 1]) << 8 | uint32_t(r1[x]) << 7 |
                       uint32_t(r1[x + 1]) << 6 | uint32_t(r0[x - 1]) << 5 | uint32_t(r0[x]) << 4 |
                       uint32_t(r0[x + 1]) << 3 | uint32_t(r2[x - 1]) << 2 | uint32_t(r2[x]) << 1 |
                       uint32_t(r2[x + 1]);
            return uint32_t(c1[x - 1]) << 9 | uint32_t(c1[x]) << 8 | uint32_t(c1[x + 1]) << 7 |
                   uint32_t(c0[x - 1]) << 6 | uint32_t(r1[x]) << 5 | uint32_t(r0[x - 1]) << 4 | uint32_t(r0[x]) << 3 |
                   uint32_t(r0[x + 1]) << 2 | uint32_t(r2[x]) << 1 | uint32_t(r2[x + 1]);
        };
        int x = 0;
        uint32_t ctx = full(0);
        while (x < w) {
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
                local.EncodeRun(cx[0], 0, uint32_t(n));
                x += n;
                if (x < w)
                    ctx = full(x);
                continue;
            }
            const uint32_t bit = c0[x];
            local.Encode(cx[ctx], int(bit));
            // Pixel x + 2 of the rows read is one past the row's end at the
            // most: the next row's left margin, white.
            if constexpr (kTemplate == 0)
                ctx = ((ctx << 1) & 0x19B6) | uint32_t(c1[x + 2]) << 10 | bit << 9 | uint32_t(r1[x + 2]) << 6 |
                      uint32_t(r0[x + 2]) << 3 | uint32_t(r2[x + 2]);
            else
                ctx = ((ctx << 1) & 0x31A) | uint32_t(c1[x + 2]) << 7 | bit << 6 | uint32_t(r1[x + 1]) << 5 |
                      uint32_t(r0[x + 2]) << 2 | uint32_t(r2[x + 2]);
            ++x;
        }
    }
}

} // namespace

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
    // Rows are expanded whole bytes at a time: up to 7 white pixels past a
    // row of the coded bitmap land in its margins and the next row (expanded
    // after it), and a row of the reference goes through a scratch row at the end.
    FPlanes.assign(2 * plane + reference.Stride() * 8, 0);
    uint8_t* cur = FPlanes.data() + pw + 1;         // cur[y * pw + x], y from -1
    uint8_t* ref = FPlanes.data() + plane + pw + 1; // ref[y * pw + x], y from -1 to h + 1
    uint8_t* scratch = FPlanes.data() + 2 * plane;
    for (int y = 0; y < h; ++y)
        bitmap.ExpandRow(y, cur + y * pw);
    const int x0 = std::max(-1, dx);
    const int x1 = std::min(w, dx + reference.Width() - 1);
    for (int y = -1; y <= h && x0 <= x1; ++y) {
        const int ry = y - dy;
        if (ry < 0 || ry >= reference.Height())
            continue;
        reference.ExpandRow(ry, scratch);
        std::memcpy(ref + y * pw + x0, scratch + (x0 - dx), std::size_t(x1 - x0 + 1));
    }

    if (FTemplate == 0)
        CodePlanes<0>(coder, FContexts.data(), cur, ref, w, h, pw);
    else
        CodePlanes<1>(coder, FContexts.data(), cur, ref, w, h, pw);
}
