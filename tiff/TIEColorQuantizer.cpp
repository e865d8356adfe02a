/*
 * Builds a palette of 2 to 256 entries for a 24-bit bitmap and maps each pixel to a palette index.
 * The constructor picks one of three modes: an evenly spaced grey ramp, an exact palette of the
 * image's own colours when no more than the requested number occur, or otherwise a median cut that
 * BuildMedianCut runs over a 32768-cell histogram. Index and IndexRow then read the table of that
 * mode; although const, they update a one-colour cache held in mutable fields, so runs of equal
 * pixels skip the lookup.
 */
#include "TIEColorQuantizer.h"

#include "TIEBitmap.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace {

// Packs blue, green, red bytes into 0xRRGGBB; bytes 0x10, 0x20, 0x30 give 0x302010.
uint32_t ColorOf(const uint8_t* bgr) { return (uint32_t(bgr[2]) << 16) | (uint32_t(bgr[1]) << 8) | bgr[0]; }

// Keeps the top five bits of each channel, red in bits 10-14, green in 5-9, blue in 0-4; 0xFF8000
// gives 31 << 10 | 16 << 5 | 0 = 32256.
int CellOf(uint32_t rgb) { return int(((rgb >> 19) & 31) << 10 | ((rgb >> 11) & 31) << 5 | ((rgb >> 3) & 31)); }

// Pixel count and per-channel sums of one histogram cell, from which its mean colour and the
// palette entries are computed.
struct TCell {
    uint64_t count = 0;
    uint64_t sum[3] = {0, 0, 0}; // red, green, blue
    // Reads axis a (0 red, 1 green, 2 blue) from the cell number, not from the struct; cell 32256
    // on axis 1 gives (32256 >> 5) & 31 = 16.
    int axis(int a, int cell) const { return (cell >> (10 - 5 * a)) & 31; }
};

// A group of occupied cells that will become one palette entry; count is the total of their
// pixels.
struct TBox {
    std::vector<int> cells; // occupied cell numbers
    uint64_t count = 0;
};

} // namespace

TIEColorQuantizer::TIEColorQuantizer(const TIEBitmap& bitmap, int colors, bool grey)
    : FColors(std::clamp(colors, 2, 256)), FGrey(grey)
{
    assert(bitmap.PixelFormat() == TIEPixelFormat::ie24RGB);
    FPalette.assign(std::size_t(FColors), 0);
    if (FGrey) {
        for (int i = 0; i < FColors; ++i) {
            // Spreads the greys from 0 to 255; with 4 colours they are 0, 85, 170 and 255.
            const uint32_t g = uint32_t(i * 255 / (FColors - 1));
            FPalette[std::size_t(i)] = g << 16 | g << 8 | g;
        }
        return;
    }
    // Collect distinct colours until there are too many for an exact palette.
    std::vector<uint32_t> distinct;
    // Only for membership tests; the mapped value is not used.
    std::unordered_map<uint32_t, uint8_t> seen;
    bool tooMany = false;
    // Skips the map for runs of one colour; the start value is no 24-bit colour, so the first
    // pixel is always looked up.
    uint32_t last = 0xFFFFFFFFu;
    for (int y = 0; y < bitmap.Height() && !tooMany; ++y) {
        const uint8_t* p = bitmap.Scanline(y);
        for (int x = 0; x < bitmap.Width(); ++x, p += 3) {
            const uint32_t c = ColorOf(p);
            if (c == last) continue;
            last = c;
            if (seen.emplace(c, 0).second) {
                distinct.push_back(c);
                // Stops at FColors + 1 distinct colours; tooMany ends the row loop too, so a busy
                // image is not scanned to its end here.
                if (int(distinct.size()) > FColors) {
                    tooMany = true;
                    break;
                }
            }
        }
    }
    // Entries are sorted ascending by 0xRRGGBB, so equal pixels give equal output; entries past
    // the colour count stay black.
    if (!tooMany) {
        FExact = true;
        std::sort(distinct.begin(), distinct.end());
        for (std::size_t i = 0; i < distinct.size(); ++i) {
            FPalette[i] = distinct[i];
            FExactIndex[distinct[i]] = uint8_t(i);
        }
        return;
    }
    BuildMedianCut(bitmap);
}

void TIEColorQuantizer::BuildMedianCut(const TIEBitmap& bitmap)
{
    // One cell per 5-bit colour, 32 × 32 × 32 = 32768; the sums are kept in red, green, blue
    // order, so p[2] goes to sum[0].
    std::vector<TCell> cells(32768);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* p = bitmap.Scanline(y);
        for (int x = 0; x < bitmap.Width(); ++x, p += 3) {
            TCell& c = cells[std::size_t(CellOf(ColorOf(p)))];
            ++c.count;
            c.sum[0] += p[2];
            c.sum[1] += p[1];
            c.sum[2] += p[0];
        }
    }
    // The first box holds every occupied cell in ascending cell order.
    std::vector<TBox> boxes(1);
    for (int i = 0; i < 32768; ++i)
        if (cells[std::size_t(i)].count) {
            boxes[0].cells.push_back(i);
            boxes[0].count += cells[std::size_t(i)].count;
        }

    // Starts inverted at lo 31, hi 0, so the first cell sets both bounds.
    auto range = [&](const TBox& b, int axis, int& lo, int& hi) {
        lo = 31;
        hi = 0;
        for (int cell : b.cells) {
            const int v = cells[std::size_t(cell)].axis(axis, cell);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    };
    // Each pass splits one box into two until there are FColors boxes or no box can be split.
    while (int(boxes.size()) < FColors) {
        // Split the box with the widest extent along one axis (weighted by
        // its pixel count so that sparse outliers do not eat the palette).
        int best = -1, bestAxis = 0;
        double bestScore = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].cells.size() < 2) continue;
            for (int a = 0; a < 3; ++a) {
                int lo, hi;
                range(boxes[i], a, lo, hi);
                // For example an extent of 10 over 1000 pixels (10000) is split before an extent
                // of 31 over 100 pixels (3100); a box of one cell or zero extent is never chosen.
                const double score = double(hi - lo) * double(boxes[i].count);
                if (hi > lo && score > bestScore) {
                    bestScore = score;
                    best = int(i);
                    bestAxis = a;
                }
            }
        }
        // No box can be split, so the palette keeps fewer entries and the rest stay black.
        if (best < 0) break;
        TBox& b = boxes[std::size_t(best)];
        // Ties on the axis value fall back to the cell number, so the order, and hence the
        // palette, does not depend on the sort's stability.
        std::sort(b.cells.begin(), b.cells.end(), [&](int l, int r) {
            const int vl = cells[std::size_t(l)].axis(bestAxis, l), vr = cells[std::size_t(r)].axis(bestAxis, r);
            return vl != vr ? vl < vr : l < r;
        });
        // Median by pixel count, but never at a point that leaves a side empty
        // or splits one axis value between two boxes.
        uint64_t acc = 0;
        // The loop stops before the last cell, so cut lies between 1 and size - 1 and neither side
        // is empty.
        std::size_t cut = 1;
        for (std::size_t i = 0; i + 1 < b.cells.size(); ++i) {
            acc += cells[std::size_t(b.cells[i])].count;
            cut = i + 1;
            if (acc * 2 >= b.count) break;
        }
        const int cutValue = cells[std::size_t(b.cells[cut - 1])].axis(bestAxis, b.cells[cut - 1]);
        // Moves the cut past every cell with the same axis value, so one value never ends up in
        // both boxes.
        while (cut < b.cells.size() && cells[std::size_t(b.cells[cut])].axis(bestAxis, b.cells[cut]) == cutValue)
            ++cut;
        if (cut == b.cells.size()) {
            // All the upper half shares the cut value: cut below it instead.
            cut = 0;
            while (cells[std::size_t(b.cells[cut])].axis(bestAxis, b.cells[cut]) < cutValue) ++cut;
        }
        TBox upper;
        // b.count is reduced by what moves to the new upper box, so both counts stay the sums of
        // their cells.
        upper.cells.assign(b.cells.begin() + std::ptrdiff_t(cut), b.cells.end());
        b.cells.resize(cut);
        for (int c : upper.cells) upper.count += cells[std::size_t(c)].count;
        b.count -= upper.count;
        boxes.push_back(std::move(upper));
    }

    // Each entry is its box's pixel-weighted mean, rounded half up by adding n / 2: a sum of 7
    // over 2 pixels gives (7 + 1) / 2 = 4.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        uint64_t sum[3] = {0, 0, 0};
        for (int c : boxes[i].cells)
            for (int a = 0; a < 3; ++a) sum[a] += cells[std::size_t(c)].sum[a];
        // A bitmap without pixels leaves one box with count 0; n = 1 then avoids division by zero
        // and gives black.
        const uint64_t n = std::max<uint64_t>(1, boxes[i].count);
        FPalette[i] = uint32_t((sum[0] + n / 2) / n) << 16 | uint32_t((sum[1] + n / 2) / n) << 8 |
                      uint32_t((sum[2] + n / 2) / n);
    }
    // Each occupied cell takes the entry nearest to its mean colour.
    FCellIndex.assign(32768, 0);
    for (int cell = 0; cell < 32768; ++cell) {
        const TCell& c = cells[std::size_t(cell)];
        if (!c.count) continue;
        int mean[3];
        for (int a = 0; a < 3; ++a) mean[a] = int(c.sum[a] / c.count);
        int bestIndex = 0;
        long bestDist = -1;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const uint32_t p = FPalette[i];
            const long dr = long(p >> 16) - mean[0], dg = long((p >> 8) & 255) - mean[1], db = long(p & 255) - mean[2];
            const long d = dr * dr + dg * dg + db * db;
            if (bestDist < 0 || d < bestDist) {
                bestDist = d;
                bestIndex = int(i);
            }
        }
        FCellIndex[std::size_t(cell)] = uint8_t(bestIndex);
    }
}

int TIEColorQuantizer::Index(const uint8_t* bgr) const
{
    // Grey mode uses only the green byte: with 4 colours, g = 200 gives 200 × 4 / 256 = 3, and 255
    // gives the last index.
    if (FGrey) return bgr[1] * FColors / 256;
    const uint32_t c = ColorOf(bgr);
    if (c == FLastColor) return FLastIndex;
    int index;
    if (FExact) {
        const auto it = FExactIndex.find(c);
        // A colour that was not in the analysed bitmap maps to entry 0.
        index = it == FExactIndex.end() ? 0 : it->second;
    } else {
        // Every pixel of one histogram cell gets the same index, chosen for the cell's mean.
        index = FCellIndex[std::size_t(CellOf(c))];
    }
    FLastColor = c;
    FLastIndex = index;
    return index;
}

void TIEColorQuantizer::IndexRow(const uint8_t* bgr, int width, uint8_t* out) const
{
    // One call per row, so Index is inlined into the loop.
    for (int x = 0; x < width; ++x, bgr += 3) out[x] = uint8_t(Index(bgr));
}
