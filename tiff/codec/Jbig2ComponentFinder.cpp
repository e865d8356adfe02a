#include "Jbig2ComponentFinder.h"

#include <algorithm>
#include <bit>

void TJbig2ComponentFinder::RowRuns(const uint8_t* row, int width, int y, std::vector<TRun>& out)
{
    // The edges of the runs are found 64 pixels at a time: in a run the
    // next white pixel is looked for, outside one the next black pixel.
    const std::size_t bytes = (std::size_t(width) + 7) / 8;
    bool inRun = false;
    int start = 0;
    for (std::size_t byte = 0; byte < bytes; byte += 8) {
        const uint64_t w = TJbig2Bitmap::Word(row + byte, bytes - byte);
        if (!inRun && w == 0)
            continue;
        const int base = int(byte * 8);
        int pos = 0;
        while (pos < 64) {
            const uint64_t v = (inRun ? ~w : w) << pos;
            if (v == 0)
                break;
            pos += std::countl_zero(v);
            if (!inRun)
                start = base + pos;
            else
                out.push_back({start, base + pos - 1, y});
            inRun = !inRun;
        }
    }
    // Bits past the width are white, so only a run reaching the last pixel is open.
    if (inRun)
        out.push_back({start, width - 1, y});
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

    // Bounding boxes per component. A run's parent never has a higher index
    // than the run, and a component's root is its lowest run, so one pass in
    // index order meets every root before the rest of its component and can
    // turn each run's parent into its box number. Components come out in
    // the order of their first pixel.
    struct TBox {
        int x0, y0, x1, y1;
        int component = -1;
    };
    std::vector<TBox> boxes;
    for (std::size_t i = 0; i < FRuns.size(); ++i) {
        const std::size_t parent = std::size_t(FParent[i]);
        const TRun& r = FRuns[i];
        if (parent == i) {
            FParent[i] = int(boxes.size());
            boxes.push_back({r.x0, r.y, r.x1, r.y});
            continue;
        }
        FParent[i] = FParent[parent];
        TBox& b = boxes[std::size_t(FParent[i])];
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
        const TBox& b = boxes[std::size_t(FParent[i])];
        if (b.component < 0)
            continue;
        const TRun& r = FRuns[i];
        TJbig2Component& c = out[std::size_t(b.component)];
        c.bitmap.SetSpan(r.y - c.y, r.x0 - c.x, r.x1 - c.x);
    }
    return out;
}
