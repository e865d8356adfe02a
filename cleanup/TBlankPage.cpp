#include "TBlankPage.h"

#include "LeptonicaPix.h"
#include "TIEBitmap.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cmath>

namespace {

// A 1-bit copy at about 150 dpi of the ink, with the copy's pixels per
// millimetre.
TPixPtr InkCopy(const TIEBitmap& page, double& pixelsPerMm)
{
    int dpi = 0;
    TPixPtr grey = JudgingPix(page, dpi);
    pixelsPerMm = dpi / 25.4;
    if (pixGetDepth(grey.get()) == 1) return grey;
    // The paper's brightness: the level that 90 % of the pixels reach (on a
    // blank or text page most pixels are paper).
    Numa* hist = pixGetGrayHistogram(grey.get(), 1);
    int paper = 255;
    if (hist) {
        l_float32 total = 0;
        numaGetSum(hist, &total);
        l_float32 seen = 0;
        for (int v = 255; v >= 0; --v) {
            l_float32 c = 0;
            numaGetFValue(hist, v, &c);
            seen += c;
            if (seen >= 0.1f * total) {
                paper = v;
                break;
            }
        }
        numaDestroy(&hist);
    }
    const int threshold = std::max(1, paper * 6 / 10);
    return Checked(pixThresholdToBinary(grey.get(), threshold), "the blank check's copy");
}

// How many of a component's own pixels lie further than (sx, sy) from the
// page's edges; the component is the one at index i with the box x, y, bw,
// bh. The components with their pixels are found on first use. When they
// cannot be had, the whole component counts as inside: a page is rather
// kept than flagged.
l_int32 InkInside(Pix* ink, Pixa*& marks, int i, const l_int32 (&box)[4], int sx, int sy, l_int32* tab)
{
    const l_int32 all = box[2] * box[3];
    if (!marks) {
        Boxa* found = pixConnComp(ink, &marks, 8);
        boxaDestroy(&found);
        if (!marks) return all;
    }
    // pixConnComp finds the components in pixConnCompBB's order; look the
    // box up should that ever differ.
    auto same = [&](int k) {
        l_int32 g[4];
        return pixaGetBoxGeometry(marks, k, &g[0], &g[1], &g[2], &g[3]) == 0 && g[0] == box[0] && g[1] == box[1] &&
               g[2] == box[2] && g[3] == box[3];
    };
    int k = i < pixaGetCount(marks) && same(i) ? i : -1;
    for (int j = 0; k < 0 && j < pixaGetCount(marks); ++j)
        if (same(j)) k = j;
    if (k < 0) return all;
    Pix* own = pixaGetPix(marks, k, L_CLONE);
    Box* core = boxCreate(sx - box[0], sy - box[1], pixGetWidth(ink) - 2 * sx, pixGetHeight(ink) - 2 * sy);
    l_int32 count = all;
    if (own && core) pixCountPixelsInRect(own, core, &count, tab);
    boxDestroy(&core);
    pixDestroy(&own);
    return count;
}

} // namespace

TBlankVerdict TBlankPage::Judge(const TIEBitmap& page)
{
    TBlankVerdict verdict;
    if (page.IsEmpty()) return verdict;
    double ppmm = 0;
    TPixPtr ink = InkCopy(page, ppmm);
    const int w = pixGetWidth(ink.get()), h = pixGetHeight(ink.get());
    const int mx = int(std::lround(kMargin * w)), my = int(std::lround(kMargin * h));
    const double speckle = kSpeckleMm * ppmm;
    // Punch holes: 4 to 10 mm across, round and filled, their centre within
    // 25 mm of an edge.
    const double holeMin = 4 * ppmm, holeMax = 10 * ppmm, holeReach = 25 * ppmm;

    // A shadow lies along the edges: none of it reaches this far in.
    const int sx = int(std::lround(kShadowReach * w)), sy = int(std::lround(kShadowReach * h));
    const double speckleArea = speckle * speckle;

    Boxa* boxes = pixConnCompBB(ink.get(), 8);
    if (!boxes) return verdict;
    // The components' own pixels, fetched only when a wide mark touches the
    // margin band (a text page rarely has one).
    Pixa* marks = nullptr;
    const int n = boxaGetCount(boxes);
    l_int32* tab = makePixelSumTab8();
    for (int i = 0; i < n; ++i) {
        l_int32 x, y, bw, bh;
        boxaGetBoxGeometry(boxes, i, &x, &y, &bw, &bh);
        if (x < mx || y < my || x + bw > w - mx || y + bh > h - my) {
            // Reaching into the margin band: a scanner's edge shadow, the
            // paper's edge, a mark of the feeder, unless it also covers the
            // page's inside (a photo to the edges, a grid, a dark sheet).
            if (x + bw > sx && x < w - sx && y + bh > sy && y < h - sy &&
                InkInside(ink.get(), marks, i, {x, y, bw, bh}, sx, sy, tab) >= speckleArea) {
                ++verdict.Marks;
                continue;
            }
            ++verdict.EdgeShadows;
            continue;
        }
        if (bw < speckle && bh < speckle) {
            ++verdict.Speckles;
            continue;
        }
        const double cx = x + bw / 2.0, cy = y + bh / 2.0;
        const double edge = std::min({cx, cy, w - cx, h - cy});
        const double side = std::max(bw, bh);
        if (side >= holeMin && side <= holeMax && edge <= holeReach && std::abs(bw - bh) <= 0.25 * side) {
            Box* box = boxaGetBox(boxes, i, L_CLONE);
            l_int32 count = 0;
            pixCountPixelsInRect(ink.get(), box, &count, tab);
            boxDestroy(&box);
            const double fill = double(count) / (double(bw) * bh);
            // A filled disc covers pi/4 of its square.
            if (fill > 0.6 && fill < 0.95) {
                ++verdict.Holes;
                continue;
            }
        }
        ++verdict.Marks;
    }
    LEPT_FREE(tab);
    pixaDestroy(&marks);
    boxaDestroy(&boxes);
    verdict.Blank = verdict.Marks == 0;
    verdict.Reason = !verdict.Blank                                          ? TBlankReason::Ink
                     : (verdict.Speckles + verdict.Holes + verdict.EdgeShadows) ? TBlankReason::OnlyIgnored
                                                                               : TBlankReason::NoInk;
    return verdict;
}
