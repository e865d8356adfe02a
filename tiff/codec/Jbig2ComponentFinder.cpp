#include "Jbig2ComponentFinder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// First x >= from whose pixel is `black`, or width.
int NextPixel(const uint8_t* row, int from, int width, bool black)
{
    if (from >= width)
        return width;
    const uint8_t flip = black ? 0x00 : 0xFF;
    int byte = from >> 3;
    // Bits before `from` in the first byte do not count.
    uint8_t b = uint8_t((row[byte] ^ flip) & (0xFF >> (from & 7)));
    const int bytes = (width + 7) >> 3;
    while (b == 0) {
        if (++byte >= bytes)
            return width;
        // Whole bytes of the other colour are skipped eight at a time when aligned.
        while (byte + 8 <= bytes) {
            uint64_t word;
            std::memcpy(&word, row + byte, 8);
            if (word != (black ? 0ull : ~0ull))
                break;
            byte += 8;
        }
        if (byte >= bytes)
            return width;
        b = uint8_t(row[byte] ^ flip);
    }
    const int x = byte * 8 + std::countl_zero(b);
    return std::min(x, width);
}

} // namespace

void TJbig2ComponentFinder::RowRuns(const uint8_t* row, int width, int y, std::vector<TRun>& out)
{
    int x = NextPixel(row, 0, width, true);
    while (x < width) {
        const int end = NextPixel(row, x, width, false);
        out.push_back({x, end - 1, y});
        x = NextPixel(row, end, width, true);
    }
}

int TJbig2ComponentFinder::Root(int i)
{
    while (FParent[std::size_t(i)] != i) {
        FParent[std::size_t(i)] = FParent[std::size_t(FParent[std::size_t(i)])];
        i = FParent[std::size_t(i)];
    }
    return i;
}

void TJbig2ComponentFinder::Join(int a, int b)
{
    a = Root(a);
    b = Root(b);
    if (a != b)
        FParent[std::size_t(std::max(a, b))] = std::min(a, b);
}

std::vector<TJbig2Component> TJbig2ComponentFinder::Find(const TJbig2Bitmap& page, int maxSize)
{
    FRuns.clear();
    FParent.clear();
    std::size_t prevBegin = 0;
    std::size_t prevEnd = 0;
    for (int y = 0; y < page.Height(); ++y) {
        const std::size_t begin = FRuns.size();
        RowRuns(page.Row(y), page.Width(), y, FRuns);
        const std::size_t end = FRuns.size();
        for (std::size_t i = begin; i < end; ++i)
            FParent.push_back(int(i));
        // Runs touch when they overlap or meet at a corner (8-connectivity).
        std::size_t p = prevBegin;
        for (std::size_t i = begin; i < end; ++i) {
            const TRun& r = FRuns[i];
            while (p < prevEnd && FRuns[p].x1 < r.x0 - 1)
                ++p;
            for (std::size_t q = p; q < prevEnd && FRuns[q].x0 <= r.x1 + 1; ++q)
                Join(int(i), int(q));
        }
        prevBegin = begin;
        prevEnd = end;
    }

    // Bounding boxes per root; roots are the lowest run index of each
    // component, so components come out in the order of their first pixel.
    struct TBox {
        int x0, y0, x1, y1;
        int component = -1;
    };
    std::vector<int> boxOf(FRuns.size(), -1);
    std::vector<TBox> boxes;
    for (std::size_t i = 0; i < FRuns.size(); ++i) {
        const int root = Root(int(i));
        const TRun& r = FRuns[i];
        if (boxOf[std::size_t(root)] < 0) {
            boxOf[std::size_t(root)] = int(boxes.size());
            boxes.push_back({r.x0, r.y, r.x1, r.y});
        }
        TBox& b = boxes[std::size_t(boxOf[std::size_t(root)])];
        b.x0 = std::min(b.x0, r.x0);
        b.x1 = std::max(b.x1, r.x1);
        b.y1 = r.y;
    }
    std::vector<TJbig2Component> out;
    for (TBox& b : boxes) {
        if (b.x1 - b.x0 + 1 > maxSize || b.y1 - b.y0 + 1 > maxSize)
            continue;
        b.component = int(out.size());
        out.push_back({b.x0, b.y0, TJbig2Bitmap(b.x1 - b.x0 + 1, b.y1 - b.y0 + 1)});
    }
    for (std::size_t i = 0; i < FRuns.size(); ++i) {
        const TBox& b = boxes[std::size_t(boxOf[std::size_t(Root(int(i)))])];
        if (b.component < 0)
            continue;
        const TRun& r = FRuns[i];
        TJbig2Component& c = out[std::size_t(b.component)];
        c.bitmap.SetSpan(r.y - c.y, r.x0 - c.x, r.x1 - c.x);
    }
    return out;
}
