#include "Jbig2Classifier.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "Jbig2Bitmap.h"
#include "Jbig2RefinementCoder.h"

namespace {

constexpr int kDefaultPercent = 20;
// Distances worked out for one bitmap at most.
constexpr int kCandidates = 32;

// The size differences looked at, nearest first.
constexpr std::array<std::pair<int, int>, 25> MakeSizeOrder()
{
    std::array<std::pair<int, int>, 25> order{};
    std::size_t n = 0;
    for (int distance = 0; distance <= 4; ++distance)
        for (int dh = -2; dh <= 2; ++dh)
            for (int dw = -2; dw <= 2; ++dw)
                if ((dw < 0 ? -dw : dw) + (dh < 0 ? -dh : dh) == distance)
                    order[n++] = {dw, dh};
    return order;
}
constexpr std::array<std::pair<int, int>, 25> kSizeOrder = MakeSizeOrder();

uint32_t SizeKey(int w, int h)
{
    return uint32_t(w) << 16 | uint32_t(h);
}

} // namespace

TJbig2Classifier::TJbig2Classifier() : TJbig2Classifier(kDefaultPercent) {}

TJbig2Classifier::TJbig2Classifier(int percent) : FPercent(percent) {}

std::size_t TJbig2Classifier::Distance(const TShape& s, const uint64_t* rows, int w, int h, int ox, int oy,
                                       std::size_t limit) const
{
    // Rows of the bitmap the shape does not reach count their black
    // pixels; the others the pixels that differ, the shape moved by ox.
    const int y0 = std::clamp(oy, 0, h);
    const int y1 = std::clamp(oy + s.height, y0, h);
    std::size_t d = 0;
    for (int y = 0; y < y0; ++y)
        d += TJbig2Bitmap::Ones(rows[y]);
    for (int y = y1; y < h; ++y)
        d += TJbig2Bitmap::Ones(rows[y]);
    const uint64_t mask = ~uint64_t(0) << (64 - w);
    const uint64_t* shape = FRows.data() + s.rows; // row y of the bitmap meets shape[y - oy]
    for (int y = y0; y < y1 && d <= limit; ++y) {
        const uint64_t r = shape[y - oy];
        d += TJbig2Bitmap::Ones((rows[y] ^ (ox >= 0 ? r >> ox : r << -ox)) & mask);
    }
    return d;
}

void TJbig2Classifier::LoadRows(const TJbig2Bitmap& bitmap)
{
    FWork.assign(std::size_t(bitmap.Height()), 0);
    for (int y = 0; y < bitmap.Height(); ++y)
        FWork[std::size_t(y)] = TJbig2Bitmap::Word(bitmap.Row(y), bitmap.Stride());
}

TJbig2Classifier::TMatch TJbig2Classifier::Nearest(const TJbig2Bitmap& bitmap, std::size_t black)
{
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    LoadRows(bitmap);

    // The closest first bitmap of a class, the two centred; then the best
    // of the positions a pixel around that.
    const std::size_t limit = black * std::size_t(FPercent) / 100;
    std::size_t best = limit + 1;
    const TShape* found = nullptr;
    // Sizes nearest first; a budget of distances for all of them together.
    int budget = kCandidates;
    for (const auto& [dw, dh] : kSizeOrder) {
        if (budget <= 0)
            break;
        const auto it = FBySize.find(SizeKey(w + dw, h + dh));
        if (it == FBySize.end())
            continue;
        // Shapes of the size by their count of black pixels, looked at from
        // the nearest count outwards, until the counts differ by as much as
        // the best distance so far (a page of small print has thousands of
        // shapes of one size).
        const std::vector<std::pair<std::size_t, std::size_t>>& shapes = it->second;
        const auto at = std::lower_bound(shapes.begin(), shapes.end(), std::make_pair(black, std::size_t(0)));
        auto up = at;
        auto down = at;
        for (; budget > 0; --budget) {
            const std::size_t upGap = up != shapes.end() ? up->first - black : SIZE_MAX;
            const std::size_t downGap = down != shapes.begin() ? black - (down - 1)->first : SIZE_MAX;
            if (std::min(upGap, downGap) >= best)
                break;
            const TShape& s = FShapes[upGap <= downGap ? (up++)->second : (--down)->second];
            const std::size_t d = Distance(s, FWork.data(), w, h, TJbig2RefinementCoder::FloorHalf(w - s.width),
                                           TJbig2RefinementCoder::FloorHalf(h - s.height), best - 1);
            if (d < best) {
                best = d;
                found = &s;
            }
        }
    }
    if (!found)
        return {-1, 0, 0};
    const int cx = TJbig2RefinementCoder::FloorHalf(w - found->width);
    const int cy = TJbig2RefinementCoder::FloorHalf(h - found->height);
    int bx = cx, by = cy;
    for (int oy = cy - 1; oy <= cy + 1; ++oy) {
        for (int ox = cx - 1; ox <= cx + 1; ++ox) {
            if (ox == cx && oy == cy)
                continue;
            const std::size_t d = Distance(*found, FWork.data(), w, h, ox, oy, best - 1);
            if (d < best) {
                best = d;
                bx = ox;
                by = oy;
            }
        }
    }
    return {found->cls, bx, by};
}

TJbig2Classifier::TMatch TJbig2Classifier::Find(const TJbig2Bitmap& bitmap)
{
    const std::size_t black = bitmap.CountBlack();
    if (!Classable(bitmap.Width(), black))
        return {-1, 0, 0};
    return Nearest(bitmap, black);
}

TJbig2Classifier::TMatch TJbig2Classifier::Add(const TJbig2Bitmap& bitmap, bool alone)
{
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    const std::size_t black = bitmap.CountBlack();
    if (!Classable(w, black))
        return {FClasses++, 0, 0};
    if (alone)
        LoadRows(bitmap);
    else if (const TMatch m = Nearest(bitmap, black); m.cls >= 0)
        return m;

    const int cls = FClasses++;
    std::vector<std::pair<std::size_t, std::size_t>>& shapes = FBySize[SizeKey(w, h)];
    const std::pair<std::size_t, std::size_t> entry(black, FShapes.size());
    shapes.insert(std::upper_bound(shapes.begin(), shapes.end(), entry), entry);
    FShapes.push_back({cls, w, h, black, FRows.size()});
    FRows.insert(FRows.end(), FWork.begin(), FWork.end());
    return {cls, 0, 0};
}
