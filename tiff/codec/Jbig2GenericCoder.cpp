#include "Jbig2GenericCoder.h"

#include <algorithm>
#include <cstring>

#include "Jbig2ArithEncoder.h"
#include "Jbig2Bitmap.h"

namespace {

// The first byte index from `from` (at most `limit`) where one of the three
// rows has a black pixel.
std::size_t WhiteBytesEnd(const uint8_t* a, const uint8_t* b, const uint8_t* c, std::size_t from, std::size_t limit)
{
    std::size_t i = from;
    while (i + 8 <= limit) {
        uint64_t wa, wb, wc;
        std::memcpy(&wa, a + i, 8);
        std::memcpy(&wb, b + i, 8);
        std::memcpy(&wc, c + i, 8);
        if (wa | wb | wc)
            break;
        i += 8;
    }
    while (i < limit && (a[i] | b[i] | c[i]) == 0)
        ++i;
    return i;
}

} // namespace

const int8_t TJbig2GenericCoder::kAdaptivePixels[8] = {3, -1, -3, -1, 2, -2, -2, -2};

bool TJbig2GenericCoder::Encode(TJbig2ArithEncoder& coder, const TJbig2Bitmap& bitmap, bool typicalPrediction,
                                std::size_t limit)
{
    const int width = bitmap.Width();
    const std::size_t stride = bitmap.Stride();
    if (FZeroRow.size() < stride + 2)
        FZeroRow.assign(stride + 2, 0);
    uint8_t* cx = FContexts.data();
    // Reads byte i of a row, 0 past its end.
    const auto byteAt = [stride](const uint8_t* row, std::size_t i) -> uint32_t { return i < stride ? row[i] : 0; };

    // The context of pixel (x, y), bit 15 first: row y-2 at x-2..x+2, row
    // y-1 at x-3..x+3, row y at x-4..x-1. With the standard adaptive pixels
    // each of the three rows is a contiguous window, so moving one pixel right
    // shifts the context and brings in one new pixel per row.
    bool typical = false;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* row = bitmap.Row(y);
        const uint8_t* up1 = y >= 1 ? bitmap.Row(y - 1) : FZeroRow.data();
        const uint8_t* up2 = y >= 2 ? bitmap.Row(y - 2) : FZeroRow.data();
        if (typicalPrediction) {
            const bool same = std::memcmp(row, up1, stride) == 0;
            coder.Encode(cx[kTypicalContext], same != typical ? 1 : 0);
            typical = same;
            if (typical)
                continue;
        }
        // l1 and l2 hold 16 pixels of rows y-1 and y-2 from the current byte
        // on, the pixel at offset k in bit 15 - k.
        uint32_t l1 = (byteAt(up1, 0) << 8) | byteAt(up1, 1);
        uint32_t l2 = (byteAt(up2, 0) << 8) | byteAt(up2, 1);
        uint32_t ctx = (((l2 >> 13) & 0x7) << 11) | (((l1 >> 12) & 0xF) << 4);
        for (std::size_t xb = 0; xb < stride; ++xb) {
            if (ctx == 0) {
                // A white stretch in all three rows: every pixel up to the
                // byte before the stretch's last is coded 0 in context 0.
                const std::size_t end = WhiteBytesEnd(row, up1, up2, xb, stride - 1);
                if (end >= xb + 2) {
                    coder.EncodeZeros(cx[0], uint32_t(end - 1 - xb) * 8);
                    xb = end - 1;
                    l1 = (uint32_t(up1[xb]) << 8) | byteAt(up1, xb + 1);
                    l2 = (uint32_t(up2[xb]) << 8) | byteAt(up2, xb + 1);
                }
            }
            const uint32_t cur = row[xb];
            const int count = std::min(8, width - int(xb) * 8);
            for (int k = 0; k < count; ++k) {
                const uint32_t bit = (cur >> (7 - k)) & 1;
                coder.Encode(cx[ctx], int(bit));
                ctx = ((ctx & 0x7BF7) << 1) | bit | (((l1 >> (11 - k)) & 1) << 4) | (((l2 >> (12 - k)) & 1) << 11);
            }
            l1 = (l1 << 8) | byteAt(up1, xb + 2);
            l2 = (l2 << 8) | byteAt(up2, xb + 2);
        }
        if (coder.Size() > limit)
            return false;
    }
    return true;
}
