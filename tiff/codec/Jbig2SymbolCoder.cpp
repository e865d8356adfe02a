#include "Jbig2SymbolCoder.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "Jbig2ArithEncoder.h"
#include "Jbig2GenericCoder.h"
#include "Jbig2RefinementCoder.h"
#include "Jbig2SegmentWriter.h"

namespace {

// Bits of a symbol ID: the smallest n with 2^n >= count.
int SymbolCodeLength(std::size_t count)
{
    int n = 0;
    while ((std::size_t(1) << n) < count)
        ++n;
    return n;
}

} // namespace

std::vector<uint8_t> TJbig2SymbolCoder::DictionaryData(const std::vector<const TJbig2Bitmap*>& symbols)
{
    std::vector<uint8_t> d;
    TJbig2SegmentWriter::Put16(d, 0x0000); // arithmetic, no refinement, template 0
    d.insert(d.end(), TJbig2GenericCoder::kAdaptivePixels, TJbig2GenericCoder::kAdaptivePixels + 8);
    TJbig2SegmentWriter::Put32(d, uint32_t(symbols.size())); // exported
    TJbig2SegmentWriter::Put32(d, uint32_t(symbols.size())); // new

    TJbig2ArithEncoder coder;
    TJbig2ArithEncoder::TIntContexts heightCx{}, widthCx{}, exportCx{};
    TJbig2GenericCoder generic;
    std::size_t i = 0;
    int classHeight = 0;
    while (i < symbols.size()) {
        const int height = symbols[i]->Height();
        coder.EncodeInteger(heightCx, height - classHeight);
        classHeight = height;
        int width = 0;
        for (; i < symbols.size() && symbols[i]->Height() == height; ++i) {
            assert(symbols[i]->Width() >= width);
            coder.EncodeInteger(widthCx, symbols[i]->Width() - width);
            width = symbols[i]->Width();
            generic.Encode(coder, *symbols[i], false);
        }
        coder.EncodeOOB(widthCx);
    }
    // Export flags as alternating runs, starting with the run not exported.
    coder.EncodeInteger(exportCx, 0);
    coder.EncodeInteger(exportCx, int32_t(symbols.size()));
    const std::vector<uint8_t> coded = coder.Finish();
    d.insert(d.end(), coded.begin(), coded.end());
    return d;
}

std::vector<uint8_t> TJbig2SymbolCoder::TextRegionData(int pageWidth, int pageHeight,
                                                       const std::vector<TInstance>& instances,
                                                       const std::vector<const TJbig2Bitmap*>& symbols,
                                                       int refinementTemplate)
{
    // Trying every strip size on a page of many instances would code it
    // several times; the top of the page decides as well. Refinement
    // bitmaps are left out of the trials.
    const bool trial = instances.size() > 2 * kTrialInstances;
    const bool refined = std::any_of(instances.begin(), instances.end(), [](const TInstance& in) { return in.refined; });
    std::vector<TInstance> firstOnes;
    if (trial)
        firstOnes.assign(instances.begin(), instances.begin() + std::ptrdiff_t(kTrialInstances));
    const std::vector<TInstance>& tried = trial ? firstOnes : instances;
    std::vector<uint8_t> best;
    int bestLog = 0;
    for (int logStrips = 0; logStrips <= 3; ++logStrips) {
        std::vector<uint8_t> d =
            TextRegionData(pageWidth, pageHeight, tried, symbols, refinementTemplate, logStrips, false);
        // Sizes have grown steadily with the strips once they start to.
        if (!best.empty() && d.size() >= best.size())
            break;
        best.swap(d);
        bestLog = logStrips;
    }
    return trial || refined
               ? TextRegionData(pageWidth, pageHeight, instances, symbols, refinementTemplate, bestLog, true)
               : best;
}

std::vector<uint8_t> TJbig2SymbolCoder::TextRegionData(int pageWidth, int pageHeight,
                                                       const std::vector<TInstance>& sorted,
                                                       const std::vector<const TJbig2Bitmap*>& symbols,
                                                       int refinementTemplate, int logStrips, bool refinements)
{
    const int strips = 1 << logStrips;
    const bool refine = std::any_of(sorted.begin(), sorted.end(), [](const TInstance& in) { return in.refined; });
    std::vector<uint8_t> d;
    TJbig2SegmentWriter::PutRegionInfo(d, pageWidth, pageHeight, 0, 0);
    // Reference corner bottom-left (0), not transposed, OR, default pixel 0,
    // no S offset; refinement and its template when an instance is refined.
    uint16_t flags = uint16_t(logStrips << 2);
    if (refine)
        flags |= uint16_t(0x0002 | (refinementTemplate == 1 ? 0x8000 : 0));
    TJbig2SegmentWriter::Put16(d, flags);
    if (refine && refinementTemplate == 0)
        d.insert(d.end(), TJbig2RefinementCoder::kAdaptivePixels, TJbig2RefinementCoder::kAdaptivePixels + 4);
    TJbig2SegmentWriter::Put32(d, uint32_t(sorted.size()));

    // The bitmap each instance places (its own, or its symbol's).
    const auto placed = [&](const TInstance* in) -> const TJbig2Bitmap& {
        return in->refined ? *in->refined : *symbols[in->symbol];
    };
    // A strip holds the instances whose bottom row lies in the same band of
    // `strips` rows; they are coded by increasing left edge, so one strip's
    // order is the sort order above restricted to the band.
    // The keys (strip, then left edge; both never negative) are worked out
    // once rather than in every comparison.
    const auto bottom = [&](const TInstance* in) { return in->y + placed(in).Height() - 1; };
    std::vector<std::pair<uint64_t, const TInstance*>> keyed;
    keyed.reserve(sorted.size());
    for (const TInstance& in : sorted)
        keyed.emplace_back(uint64_t(bottom(&in) / strips) << 32 | uint32_t(in.x), &in);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const TInstance*> order;
    order.reserve(keyed.size());
    for (const auto& k : keyed)
        order.push_back(k.second);

    TJbig2ArithEncoder coder;
    TJbig2ArithEncoder::TIntContexts dtCx{}, fsCx{}, dsCx{}, itCx{};
    TJbig2ArithEncoder::TIntContexts riCx{}, rdwCx{}, rdhCx{}, rdxCx{}, rdyCx{};
    TJbig2RefinementCoder refinement(refinementTemplate);
    const int codeLength = SymbolCodeLength(symbols.size());
    std::vector<uint8_t> idCx(std::size_t(1) << codeLength, 0);

    coder.EncodeInteger(dtCx, 0); // STRIPT starts at 0
    int stripT = 0;
    int firstS = 0;
    std::size_t i = 0;
    while (i < order.size()) {
        const int band = bottom(order[i]) / strips;
        coder.EncodeInteger(dtCx, band - stripT / strips);
        stripT = band * strips;
        int curS = 0;
        bool first = true;
        for (; i < order.size() && bottom(order[i]) / strips == band; ++i) {
            const TInstance& in = *order[i];
            if (first) {
                coder.EncodeInteger(fsCx, in.x - firstS);
                firstS = in.x;
                first = false;
            } else {
                coder.EncodeInteger(dsCx, in.x - curS);
            }
            if (strips > 1)
                coder.EncodeInteger(itCx, bottom(&in) - stripT);
            coder.EncodeSymbolID(idCx, codeLength, in.symbol);
            if (refine) {
                coder.EncodeInteger(riCx, in.refined ? 1 : 0);
                if (in.refined) {
                    // The reference sits at half the size difference (rounded
                    // down) plus the offsets coded here.
                    const TJbig2Bitmap& symbol = *symbols[in.symbol];
                    const int rdw = in.refined->Width() - symbol.Width();
                    const int rdh = in.refined->Height() - symbol.Height();
                    coder.EncodeInteger(rdwCx, rdw);
                    coder.EncodeInteger(rdhCx, rdh);
                    coder.EncodeInteger(rdxCx, in.dx - TJbig2RefinementCoder::FloorHalf(rdw));
                    coder.EncodeInteger(rdyCx, in.dy - TJbig2RefinementCoder::FloorHalf(rdh));
                    if (refinements)
                        refinement.Encode(coder, *in.refined, symbol, in.dx, in.dy);
                }
            }
            curS = in.x + placed(&in).Width() - 1;
        }
        coder.EncodeOOB(dsCx);
    }
    const std::vector<uint8_t> coded = coder.Finish();
    d.insert(d.end(), coded.begin(), coded.end());
    return d;
}
