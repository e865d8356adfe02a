#include "Jbig2Encoder.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "Jbig2ArithEncoder.h"
#include "Jbig2ComponentFinder.h"
#include "Jbig2GenericCoder.h"
#include "Jbig2SegmentWriter.h"
#include "Jbig2SymbolCoder.h"
#include "VelmaroError.h"

namespace {

// Segment numbers: the globals' dictionary is 0; a page's segments follow.
constexpr uint32_t kGlobalDictionary = 0;
constexpr uint32_t kPageInformation = 1;
// Symbols are tried on a page when what they save is at least a tenth of its
// black pixels.
constexpr std::size_t kMinSavedShare = 10;

uint64_t BitmapHash(const TJbig2Bitmap& b)
{
    const std::string_view bytes(reinterpret_cast<const char*>(b.Bits().data()), b.Bits().size());
    return std::hash<std::string_view>{}(bytes) ^ (uint64_t(b.Width()) << 40) ^ (uint64_t(b.Height()) << 20);
}

// Pages at least this high are probed before their components are all found.
constexpr int kProbeMinHeight = 1024;
constexpr int kProbeBands = 4;          // bands of a sixteenth of the page each
constexpr std::size_t kProbeShare = 20; // repeats below a twentieth: no symbols

// Whether a few bands of the page repeat too few pixels for symbols to pay.
// Scanned text rarely repeats a glyph pixel for pixel (a few hundredths of
// its black pixels), clean text nearly always does (most of them); a quarter
// of the page tells the two apart for a quarter of the work of finding every
// component, which such a page would only throw away.
bool FewRepeats(const TJbig2Bitmap& page, TJbig2ComponentFinder& finder, int maxSize)
{
    if (page.Height() < kProbeMinHeight)
        return false;
    const int bandHeight = page.Height() / (kProbeBands * 4);
    std::unordered_multimap<uint64_t, std::size_t> seen;
    std::vector<TJbig2Component> found;
    std::vector<std::size_t> counts;
    std::size_t black = 0;
    for (int i = 0; i < kProbeBands; ++i) {
        const int top = (2 * i + 1) * page.Height() / (kProbeBands * 2) - bandHeight / 2;
        const TJbig2Bitmap band(page.Width(), bandHeight, page.Row(top), page.Stride());
        black += band.CountBlack();
        for (TJbig2Component& c : finder.Find(band, maxSize)) {
            const uint64_t h = BitmapHash(c.bitmap);
            std::size_t match = found.size();
            const auto range = seen.equal_range(h);
            for (auto it = range.first; it != range.second && match == found.size(); ++it)
                if (found[it->second].bitmap == c.bitmap)
                    match = it->second;
            if (match == found.size()) {
                seen.emplace(h, found.size());
                found.push_back(std::move(c));
                counts.push_back(0);
            }
            ++counts[match];
        }
    }
    std::size_t repeated = 0;
    for (std::size_t i = 0; i < found.size(); ++i)
        if (counts[i] >= 2)
            repeated += counts[i] * found[i].bitmap.CountBlack();
    return repeated * kProbeShare < black;
}

// The region of w x h pixels of `page` at (x, y); empty when the coded
// region would pass `limit` bytes.
std::vector<uint8_t> GenericRegionData(const TJbig2Bitmap& page, int x, int y, int w, int h,
                                       std::size_t limit = SIZE_MAX)
{
    std::vector<uint8_t> d;
    TJbig2SegmentWriter::PutRegionInfo(d, w, h, x, y);
    d.push_back(0x08); // arithmetic, template 0, typical prediction on
    d.insert(d.end(), TJbig2GenericCoder::kAdaptivePixels, TJbig2GenericCoder::kAdaptivePixels + 8);
    TJbig2ArithEncoder coder;
    TJbig2GenericCoder generic;
    if (!generic.EncodeWindow(coder, page, x, y, w, h, true, limit))
        return {};
    const std::vector<uint8_t> coded = coder.Finish();
    d.insert(d.end(), coded.begin(), coded.end());
    return d;
}

// Symbols sorted the way a dictionary codes them: by height, then width.
bool SymbolOrder(const TJbig2Bitmap* a, const TJbig2Bitmap* b)
{
    return a->Height() != b->Height() ? a->Height() < b->Height() : a->Width() < b->Width();
}

} // namespace

struct TJbig2Encoder::TState {
    // One class per distinct component bitmap.
    struct TClass {
        TJbig2Bitmap bitmap;
        std::size_t black = 0;
        int instances = 0;          // in the whole document
        int symbolPages = 0;        // pages worth coding with symbols that use it
        std::size_t lastPage = SIZE_MAX;
    };
    struct TPlacement {
        int cls;
        int x;
        int y;
    };
    struct TPage {
        TJbig2Bitmap bitmap;
        std::vector<TPlacement> placements;
    };

    std::vector<TClass> classes;
    std::unordered_multimap<uint64_t, int> byHash;
    std::vector<TPage> pages;
    TJbig2ComponentFinder finder;

    int ClassOf(TJbig2Bitmap&& bitmap)
    {
        const uint64_t h = BitmapHash(bitmap);
        const auto range = byHash.equal_range(h);
        for (auto it = range.first; it != range.second; ++it) {
            TClass& c = classes[std::size_t(it->second)];
            if (c.bitmap == bitmap) {
                ++c.instances;
                return it->second;
            }
        }
        const int id = int(classes.size());
        const std::size_t black = bitmap.CountBlack();
        classes.push_back({std::move(bitmap), black, 1, 0, SIZE_MAX});
        byHash.emplace(h, id);
        return id;
    }
};

TJbig2Encoder::TJbig2Encoder() : TJbig2Encoder(TOptions{}) {}

TJbig2Encoder::TJbig2Encoder(const TOptions& options) : FOptions(options), FState(std::make_unique<TState>()) {}

TJbig2Encoder::~TJbig2Encoder() = default;

void TJbig2Encoder::AddPage(int width, int height, const uint8_t* rows, std::size_t stride)
{
    if (width <= 0 || height <= 0 || !rows)
        throw EVelmaroError("JBIG2: empty page");
    if (stride < (std::size_t(width) + 7) / 8)
        throw EVelmaroError("JBIG2: row stride shorter than the width");
    TState::TPage page{TJbig2Bitmap(width, height, rows, stride), {}};
    if (FOptions.symbols && !FewRepeats(page.bitmap, FState->finder, FOptions.maxSymbolSize)) {
        for (TJbig2Component& c : FState->finder.Find(page.bitmap, FOptions.maxSymbolSize))
            page.placements.push_back({FState->ClassOf(std::move(c.bitmap)), c.x, c.y});
    }
    FState->pages.push_back(std::move(page));
}

std::vector<uint8_t> TJbig2Encoder::EncodeGeneric(const TJbig2Bitmap& page, std::size_t limit)
{
    std::vector<uint8_t> region = GenericRegionData(page, 0, 0, page.Width(), page.Height(), limit);
    if (region.empty())
        return {};
    std::vector<uint8_t> out;
    TJbig2SegmentWriter w(out);
    w.Write(kPageInformation, TJbig2SegmentWriter::PageInformation, {}, 1,
            TJbig2SegmentWriter::PageInformationData(page.Width(), page.Height()));
    w.Write(kPageInformation + 1, TJbig2SegmentWriter::ImmediateGenericRegion, {}, 1, region);
    return out;
}

TJbig2Output TJbig2Encoder::Finish()
{
    TJbig2Output out;
    std::vector<TState::TClass>& classes = FState->classes;
    // The globals' dictionary: symbols used on more than one of the pages
    // where symbols can pay (counting every repeated bitmap as a symbol).
    for (std::size_t p = 0; p < FState->pages.size(); ++p) {
        const TState::TPage& page = FState->pages[p];
        std::size_t placed = 0;
        for (const TState::TPlacement& pl : page.placements)
            if (classes[std::size_t(pl.cls)].instances >= 2)
                placed += classes[std::size_t(pl.cls)].black;
        if (placed == 0 || placed * kMinSavedShare < page.bitmap.CountBlack())
            continue;
        for (const TState::TPlacement& pl : page.placements) {
            TState::TClass& c = classes[std::size_t(pl.cls)];
            if (c.instances >= 2 && c.lastPage != p) {
                c.lastPage = p;
                ++c.symbolPages;
            }
        }
    }
    std::vector<int> sharedClasses;
    for (std::size_t c = 0; c < classes.size(); ++c)
        if (classes[c].symbolPages >= 2)
            sharedClasses.push_back(int(c));
    std::stable_sort(sharedClasses.begin(), sharedClasses.end(), [&](int a, int b) {
        return SymbolOrder(&classes[std::size_t(a)].bitmap, &classes[std::size_t(b)].bitmap);
    });
    std::vector<int> globalIndex(classes.size(), -1);
    std::vector<const TJbig2Bitmap*> shared;
    for (std::size_t i = 0; i < sharedClasses.size(); ++i) {
        globalIndex[std::size_t(sharedClasses[i])] = int(i);
        shared.push_back(&classes[std::size_t(sharedClasses[i])].bitmap);
    }
    if (!shared.empty()) {
        TJbig2SegmentWriter w(out.globals);
        w.Write(kGlobalDictionary, TJbig2SegmentWriter::SymbolDictionary, {}, 0,
                TJbig2SymbolCoder::DictionaryData(shared));
    }
    for (std::size_t p = 0; p < FState->pages.size(); ++p) {
        out.pages.push_back(EncodePage(p, globalIndex, shared.size()));
        FState->pages[p] = {}; // done with its pixels
    }
    return out;
}

std::vector<uint8_t> TJbig2Encoder::EncodePage(std::size_t index, const std::vector<int>& globalIndex,
                                               std::size_t globalCount)
{
    TState::TPage& page = FState->pages[index];
    const std::vector<TState::TClass>& classes = FState->classes;

    // Symbols of this page alone that occur at least twice on it, and the
    // pixels the symbols save: those of every instance less those the page's
    // own dictionary codes.
    std::unordered_map<int, int> onPage;
    for (const TState::TPlacement& pl : page.placements)
        ++onPage[pl.cls];
    const auto isSymbol = [&](int cls) { return globalIndex[std::size_t(cls)] >= 0 || onPage[cls] >= 2; };
    std::vector<int> local;
    std::vector<int> localIndex(classes.size(), -1);
    bool usesGlobals = false;
    std::size_t placed = 0;
    std::size_t defined = 0;
    for (const TState::TPlacement& pl : page.placements) {
        const TState::TClass& c = classes[std::size_t(pl.cls)];
        if (!isSymbol(pl.cls))
            continue;
        placed += c.black;
        if (globalIndex[std::size_t(pl.cls)] >= 0) {
            usesGlobals = true;
        } else if (localIndex[std::size_t(pl.cls)] < 0) {
            localIndex[std::size_t(pl.cls)] = 0;
            local.push_back(pl.cls);
            defined += c.black;
        }
    }
    // Where the saving is a small part of the page (scanned text rarely
    // repeats a glyph pixel for pixel), symbol coding cannot pay for its
    // placements and is not tried.
    if (placed == 0 || (placed - defined) * kMinSavedShare < page.bitmap.CountBlack())
        return EncodeGeneric(page.bitmap);

    std::stable_sort(local.begin(), local.end(), [&](int a, int b) {
        return SymbolOrder(&classes[std::size_t(a)].bitmap, &classes[std::size_t(b)].bitmap);
    });
    // Sizes of every symbol the text region can name: the globals' first.
    if (!usesGlobals)
        globalCount = 0;
    std::vector<int> widths(globalCount), heights(globalCount);
    for (std::size_t c = 0; c < classes.size() && usesGlobals; ++c) {
        if (globalIndex[c] >= 0) {
            widths[std::size_t(globalIndex[c])] = classes[c].bitmap.Width();
            heights[std::size_t(globalIndex[c])] = classes[c].bitmap.Height();
        }
    }
    std::vector<const TJbig2Bitmap*> localBitmaps;
    for (int c : local) {
        localIndex[std::size_t(c)] = int(widths.size());
        widths.push_back(classes[std::size_t(c)].bitmap.Width());
        heights.push_back(classes[std::size_t(c)].bitmap.Height());
        localBitmaps.push_back(&classes[std::size_t(c)].bitmap);
    }

    // What the symbols place is taken out of the page (in place, and put
    // back once the rest is coded generic).
    TJbig2Bitmap& residual = page.bitmap;
    std::vector<TJbig2SymbolCoder::TInstance> instances;
    for (const TState::TPlacement& pl : page.placements) {
        const TState::TClass& c = classes[std::size_t(pl.cls)];
        if (!isSymbol(pl.cls))
            continue;
        const int id = usesGlobals && globalIndex[std::size_t(pl.cls)] >= 0 ? globalIndex[std::size_t(pl.cls)]
                                                                            : localIndex[std::size_t(pl.cls)];
        instances.push_back({uint32_t(id), pl.x, pl.y});
        residual.XorAt(c.bitmap, pl.x, pl.y);
    }

    std::vector<uint8_t> out;
    TJbig2SegmentWriter w(out);
    uint32_t number = kPageInformation;
    w.Write(number++, TJbig2SegmentWriter::PageInformation, {}, 1,
            TJbig2SegmentWriter::PageInformationData(page.bitmap.Width(), page.bitmap.Height()));
    std::vector<uint32_t> dictionaries;
    if (usesGlobals)
        dictionaries.push_back(kGlobalDictionary);
    if (!local.empty()) {
        dictionaries.push_back(number);
        w.Write(number++, TJbig2SegmentWriter::SymbolDictionary, {}, 1,
                TJbig2SymbolCoder::DictionaryData(localBitmaps));
    }
    w.Write(number++, TJbig2SegmentWriter::ImmediateTextRegion, dictionaries, 1,
            TJbig2SymbolCoder::TextRegionData(page.bitmap.Width(), page.bitmap.Height(), instances, widths,
                                              heights));
    int x, y, rw, rh;
    residual.BlackBounds(x, y, rw, rh);
    if (rw > 0) {
        w.Write(number++, TJbig2SegmentWriter::ImmediateGenericRegion, {}, 1,
                GenericRegionData(residual, x, y, rw, rh));
    }
    for (const TState::TPlacement& pl : page.placements)
        if (isSymbol(pl.cls))
            residual.XorAt(classes[std::size_t(pl.cls)].bitmap, pl.x, pl.y);
    // The whole page as one generic region when that is smaller; its coding
    // stops as soon as it is not.
    std::vector<uint8_t> generic = EncodeGeneric(page.bitmap, out.size());
    return !generic.empty() && generic.size() < out.size() ? generic : out;
}
