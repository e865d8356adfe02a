#include "Jbig2Encoder.h"

#include <algorithm>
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

std::vector<uint8_t> GenericRegionData(const TJbig2Bitmap& region, int x, int y)
{
    std::vector<uint8_t> d;
    TJbig2SegmentWriter::PutRegionInfo(d, region.Width(), region.Height(), x, y);
    d.push_back(0x08); // arithmetic, template 0, typical prediction on
    d.insert(d.end(), TJbig2GenericCoder::kAdaptivePixels, TJbig2GenericCoder::kAdaptivePixels + 8);
    TJbig2ArithEncoder coder;
    TJbig2GenericCoder generic;
    generic.Encode(coder, region, true);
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
        int instances = 0;
        std::size_t firstPage = 0;
        bool onSeveralPages = false;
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

    static uint64_t Hash(const TJbig2Bitmap& b)
    {
        const std::string_view bytes(reinterpret_cast<const char*>(b.Bits().data()), b.Bits().size());
        return std::hash<std::string_view>{}(bytes) ^ (uint64_t(b.Width()) << 40) ^ (uint64_t(b.Height()) << 20);
    }

    int ClassOf(TJbig2Bitmap&& bitmap, std::size_t page)
    {
        const uint64_t h = Hash(bitmap);
        const auto range = byHash.equal_range(h);
        for (auto it = range.first; it != range.second; ++it) {
            TClass& c = classes[std::size_t(it->second)];
            if (c.bitmap == bitmap) {
                ++c.instances;
                c.onSeveralPages = c.onSeveralPages || c.firstPage != page;
                return it->second;
            }
        }
        const int id = int(classes.size());
        classes.push_back({std::move(bitmap), 1, page, false});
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
    const std::size_t index = FState->pages.size();
    TState::TPage page{TJbig2Bitmap(width, height, rows, stride), {}};
    if (FOptions.symbols) {
        for (TJbig2Component& c : FState->finder.Find(page.bitmap, FOptions.maxSymbolSize))
            page.placements.push_back({FState->ClassOf(std::move(c.bitmap), index), c.x, c.y});
    }
    FState->pages.push_back(std::move(page));
}

std::vector<uint8_t> TJbig2Encoder::EncodeGeneric(const TJbig2Bitmap& page)
{
    std::vector<uint8_t> out;
    TJbig2SegmentWriter w(out);
    w.Write(kPageInformation, TJbig2SegmentWriter::PageInformation, {}, 1,
            TJbig2SegmentWriter::PageInformationData(page.Width(), page.Height()));
    w.Write(kPageInformation + 1, TJbig2SegmentWriter::ImmediateGenericRegion, {}, 1, GenericRegionData(page, 0, 0));
    return out;
}

TJbig2Output TJbig2Encoder::Finish()
{
    TJbig2Output out;
    std::vector<TState::TClass>& classes = FState->classes;
    // The globals' dictionary: symbols used on more than one page.
    std::vector<int> sharedClasses;
    for (std::size_t c = 0; c < classes.size(); ++c)
        if (classes[c].instances >= 2 && classes[c].onSeveralPages)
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
    const TState::TPage& page = FState->pages[index];
    std::vector<uint8_t> generic = EncodeGeneric(page.bitmap);
    const std::vector<TState::TClass>& classes = FState->classes;

    // Symbols of this page alone that occur at least twice on it.
    std::vector<const TJbig2Bitmap*> local;
    std::vector<int> localIndex(classes.size(), -1);
    bool usesGlobals = false;
    for (const TState::TPlacement& pl : page.placements) {
        const TState::TClass& c = classes[std::size_t(pl.cls)];
        if (globalIndex[std::size_t(pl.cls)] >= 0)
            usesGlobals = true;
        else if (c.instances >= 2 && localIndex[std::size_t(pl.cls)] < 0) {
            localIndex[std::size_t(pl.cls)] = 0;
            local.push_back(&c.bitmap);
        }
    }
    if (local.empty() && !usesGlobals)
        return generic;
    std::stable_sort(local.begin(), local.end(), SymbolOrder);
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
    std::unordered_map<const TJbig2Bitmap*, uint32_t> localId;
    for (const TJbig2Bitmap* b : local) {
        localId[b] = uint32_t(widths.size());
        widths.push_back(b->Width());
        heights.push_back(b->Height());
    }

    // What the symbols place is taken out of the page; the rest is coded generic.
    TJbig2Bitmap residual = page.bitmap;
    std::vector<TJbig2SymbolCoder::TInstance> instances;
    for (const TState::TPlacement& pl : page.placements) {
        const TState::TClass& c = classes[std::size_t(pl.cls)];
        uint32_t id;
        if (globalIndex[std::size_t(pl.cls)] >= 0)
            id = uint32_t(globalIndex[std::size_t(pl.cls)]);
        else if (c.instances >= 2)
            id = localId.at(&c.bitmap);
        else
            continue;
        instances.push_back({id, pl.x, pl.y});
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
        w.Write(number++, TJbig2SegmentWriter::SymbolDictionary, {}, 1, TJbig2SymbolCoder::DictionaryData(local));
    }
    w.Write(number++, TJbig2SegmentWriter::ImmediateTextRegion, dictionaries, 1,
            TJbig2SymbolCoder::TextRegionData(page.bitmap.Width(), page.bitmap.Height(), instances, widths,
                                              heights));
    int x, y, rw, rh;
    residual.BlackBounds(x, y, rw, rh);
    if (rw > 0) {
        w.Write(number++, TJbig2SegmentWriter::ImmediateGenericRegion, {}, 1,
                GenericRegionData(residual.Crop(x, y, rw, rh), x, y));
    }
    return out.size() < generic.size() ? out : generic;
}
