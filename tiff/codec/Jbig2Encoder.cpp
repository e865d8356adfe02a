#include "Jbig2Encoder.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <exception>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "Jbig2ArithEncoder.h"
#include "Jbig2Classifier.h"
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

// Pages at least this high are sampled in bands before being coded generic.
constexpr int kSampleMinHeight = 512;
constexpr int kSampleBands = 4; // of a thirty-second of the page each
// Symbol coding is kept without trying generic coding below this share (in
// percent) of the generic size the bands promise.
constexpr std::size_t kSampleMargin = 85;

// Whether `bytes` is clearly less than the page's generic coding would take,
// judged from a few bands of it coded generic.
bool WellUnderGeneric(const TJbig2Bitmap& page, std::size_t bytes)
{
    if (page.Height() < kSampleMinHeight)
        return false;
    // The bands share their contexts, as one region would, so that what
    // the contexts take to learn is not counted once per band.
    const int bandHeight = page.Height() / (kSampleBands * 8);
    TJbig2ArithEncoder coder;
    TJbig2GenericCoder generic;
    for (int i = 0; i < kSampleBands; ++i) {
        const int top = (2 * i + 1) * page.Height() / (kSampleBands * 2) - bandHeight / 2;
        generic.EncodeWindow(coder, page, 0, top, page.Width(), bandHeight, true);
    }
    const std::size_t sampled = coder.Finish().size();
    const std::size_t promised = sampled * std::size_t(page.Height()) / std::size_t(kSampleBands * bandHeight);
    return bytes * 100 < promised * kSampleMargin;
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
        int instances = 0; // in the whole document
        int symbol = -1;   // the class of near matches it belongs to
        int dx = 0;        // where that class's symbol lies over it
        int dy = 0;
    };
    // One symbol per class of near matches, which its members are refined
    // from: the class's most frequent bitmap when that one repeats, else the
    // pixels most of its members agree on.
    struct TSymbol {
        int cls = 0;                // the bitmap the class started with
        std::size_t black = 0;
        int instances = 0;          // in the whole document
        int symbolPages = 0;        // pages worth coding with symbols that use it
        std::size_t lastPage = SIZE_MAX;
        TJbig2Bitmap voted;         // empty: the bitmap of `cls` is the symbol
    };
    struct TPlacement {
        int cls;
        int x;
        int y;
    };
    struct TPage {
        TJbig2Bitmap bitmap;
        std::vector<TPlacement> placements;
        std::size_t black = 0; // counted when symbols are looked for
    };

    std::vector<TClass> classes;
    std::vector<TSymbol> symbols;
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
        classes.push_back({std::move(bitmap), 1});
        byHash.emplace(h, id);
        return id;
    }
    void Classify(int matchPercent);
    const TJbig2Bitmap& SymbolBitmap(int symbol) const
    {
        const TSymbol& s = symbols[std::size_t(symbol)];
        return s.voted.Width() > 0 ? s.voted : classes[std::size_t(s.cls)].bitmap;
    }
    // Whether an instance of class `cls` is its symbol's bitmap itself.
    bool IsSymbolBitmap(int cls) const
    {
        const TSymbol& s = symbols[std::size_t(classes[std::size_t(cls)].symbol)];
        return s.voted.Width() == 0 && s.cls == cls;
    }
};

// Exact repeats at least this often keep a symbol of their own.
constexpr int kOwnSymbolRepeats = 3;

void TJbig2Encoder::TState::Classify(int matchPercent)
{
    // The most frequent bitmaps first, so that a class starts from a bitmap
    // that repeats where there is one.
    std::vector<int> order(classes.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return classes[std::size_t(a)].instances > classes[std::size_t(b)].instances; });
    TJbig2Classifier classifier(matchPercent);
    std::vector<std::vector<int>> members;
    for (int i : order) {
        TClass& c = classes[std::size_t(i)];
        const TJbig2Classifier::TMatch m = classifier.Add(c.bitmap, c.instances >= kOwnSymbolRepeats);
        if (std::size_t(m.cls) == symbols.size()) {
            TSymbol symbol;
            symbol.cls = i;
            symbol.black = c.bitmap.CountBlack();
            symbols.push_back(std::move(symbol));
            members.emplace_back();
        }
        c.symbol = m.cls;
        c.dx = m.dx;
        c.dy = m.dy;
        symbols[std::size_t(m.cls)].instances += c.instances;
        members[std::size_t(m.cls)].push_back(i);
    }
    // A bitmap met once that joined no class (a glyph grown into specks of
    // a screened background, a smudged one) gets a second chance: the
    // nearest symbol of two or more instances within twice the margin.
    // Refined from there it mostly codes smaller than in the generic region,
    // where it would otherwise go (on the noisy scans measured).
    TJbig2Classifier repeated(2 * matchPercent);
    std::vector<int> symbolOfClass; // the symbol each class of `repeated` stands for
    for (std::size_t k = 0; k < symbols.size(); ++k) {
        if (symbols[k].instances < 2)
            continue;
        const int cls = repeated.Add(classes[std::size_t(symbols[k].cls)].bitmap, true).cls;
        symbolOfClass.resize(std::size_t(cls) + 1, -1);
        symbolOfClass[std::size_t(cls)] = int(k);
    }
    for (std::size_t k = 0; k < symbols.size() && !symbolOfClass.empty(); ++k) {
        if (symbols[k].instances != 1)
            continue;
        const int i = members[k].front();
        TClass& c = classes[std::size_t(i)];
        const TJbig2Classifier::TMatch m = repeated.Find(c.bitmap);
        if (m.cls < 0 || symbolOfClass[std::size_t(m.cls)] < 0)
            continue;
        const int to = symbolOfClass[std::size_t(m.cls)];
        c.symbol = to;
        c.dx = m.dx;
        c.dy = m.dy;
        ++symbols[std::size_t(to)].instances;
        members[std::size_t(to)].push_back(i);
        symbols[k].instances = 0;
        members[k].clear();
    }
    // A class of bitmaps that each occur once or twice (scanned glyphs)
    // gets the pixels most of them agree on as its symbol: each member is
    // then about as close to it as it can be.
    for (std::size_t k = 0; k < symbols.size(); ++k) {
        TSymbol& s = symbols[k];
        if (members[k].size() < 3 || classes[std::size_t(s.cls)].instances >= kOwnSymbolRepeats)
            continue;
        const TJbig2Bitmap& first = classes[std::size_t(s.cls)].bitmap;
        const int w = first.Width();
        const int h = first.Height();
        std::vector<int> votes(std::size_t(w) * std::size_t(h), 0);
        int total = 0;
        for (int m : members[k]) {
            const TClass& c = classes[std::size_t(m)];
            total += c.instances;
            // Each black pixel of the member votes for the symbol's pixel
            // beside it (at x - dx, y - dy).
            for (int y = 0; y < h; ++y) {
                const int my = y + c.dy;
                if (my < 0 || my >= c.bitmap.Height())
                    continue;
                const uint8_t* src = c.bitmap.Row(my);
                int* row = votes.data() + std::size_t(y) * std::size_t(w);
                for (std::size_t i = 0; i < c.bitmap.Stride(); ++i)
                    for (unsigned b = src[i]; b; b &= b - 1) {
                        const int x = int(i * 8) + 7 - std::countr_zero(b) - c.dx;
                        if (x >= 0 && x < w)
                            row[x] += c.instances;
                    }
            }
        }
        TJbig2Bitmap voted(w, h);
        std::vector<uint8_t> pixels(first.Stride() * 8);
        for (int y = 0; y < h; ++y) {
            first.ExpandRow(y, pixels.data());
            for (int x = 0; x < w; ++x) {
                const int v = 2 * votes[std::size_t(y) * std::size_t(w) + std::size_t(x)];
                if (v > total || (v == total && pixels[std::size_t(x)]))
                    voted.Set(x, y);
            }
        }
        if (!(voted == first)) {
            s.black = voted.CountBlack();
            s.voted = std::move(voted);
        }
    }
}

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
    if (FOptions.symbols) {
        page.black = page.bitmap.CountBlack();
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
    TState& st = *FState;
    st.Classify(FOptions.matchPercent);
    std::vector<TState::TSymbol>& symbols = st.symbols;
    const auto symbolOf = [&](const TState::TPlacement& pl) -> TState::TSymbol& {
        return symbols[std::size_t(st.classes[std::size_t(pl.cls)].symbol)];
    };
    // The globals' dictionary: symbols used on more than one of the pages
    // where symbols can pay (counting every symbol placed twice or more).
    for (std::size_t p = 0; p < st.pages.size(); ++p) {
        const TState::TPage& page = st.pages[p];
        std::size_t placed = 0;
        for (const TState::TPlacement& pl : page.placements)
            if (symbolOf(pl).instances >= 2)
                placed += symbolOf(pl).black;
        if (placed == 0 || placed * kMinSavedShare < page.black)
            continue;
        for (const TState::TPlacement& pl : page.placements) {
            TState::TSymbol& s = symbolOf(pl);
            if (s.instances >= 2 && s.lastPage != p) {
                s.lastPage = p;
                ++s.symbolPages;
            }
        }
    }
    std::vector<int> sharedSymbols;
    for (std::size_t s = 0; s < symbols.size(); ++s)
        if (symbols[s].symbolPages >= 2)
            sharedSymbols.push_back(int(s));
    std::stable_sort(sharedSymbols.begin(), sharedSymbols.end(),
                     [&](int a, int b) { return SymbolOrder(&st.SymbolBitmap(a), &st.SymbolBitmap(b)); });
    std::vector<int> globalIndex(symbols.size(), -1);
    std::vector<const TJbig2Bitmap*> shared;
    for (std::size_t i = 0; i < sharedSymbols.size(); ++i) {
        globalIndex[std::size_t(sharedSymbols[i])] = int(i);
        shared.push_back(&st.SymbolBitmap(sharedSymbols[i]));
    }
    if (!shared.empty()) {
        TJbig2SegmentWriter w(out.globals);
        w.Write(kGlobalDictionary, TJbig2SegmentWriter::SymbolDictionary, {}, 0,
                TJbig2SymbolCoder::DictionaryData(shared));
    }
    // The pages are coded apart from here on, on as many threads as there
    // are pages and processors: each reads the classes and symbols and
    // changes only its own page.
    const std::size_t count = st.pages.size();
    out.pages.resize(count);
    const std::size_t threads =
        std::min<std::size_t>(count, FOptions.threads > 0 ? std::size_t(FOptions.threads)
                                                           : std::max(1u, std::thread::hardware_concurrency()));
    std::atomic<std::size_t> next{0};
    std::vector<std::exception_ptr> errors(threads);
    const auto work = [&](std::size_t worker) {
        try {
            for (std::size_t p; (p = next++) < count;) {
                out.pages[p] = EncodePage(p, globalIndex, shared);
                st.pages[p] = {}; // done with its pixels
            }
        } catch (...) {
            errors[worker] = std::current_exception();
            next = count; // the others stop after their page
        }
    };
    {
        std::vector<std::jthread> pool;
        for (std::size_t i = 1; i < threads; ++i)
            pool.emplace_back(work, i);
        work(0);
    }
    for (const std::exception_ptr& e : errors)
        if (e)
            std::rethrow_exception(e);
    return out;
}

std::vector<uint8_t> TJbig2Encoder::EncodePage(std::size_t index, const std::vector<int>& globalIndex,
                                               const std::vector<const TJbig2Bitmap*>& globals)
{
    TState& st = *FState;
    TState::TPage& page = st.pages[index];
    const auto symbolOf = [&](const TState::TPlacement& pl) { return st.classes[std::size_t(pl.cls)].symbol; };

    // Symbols of this page alone that occur at least twice on it, and the
    // pixels the symbols save: those of every instance less those the page's
    // own dictionary codes.
    std::unordered_map<int, int> onPage;
    for (const TState::TPlacement& pl : page.placements)
        ++onPage[symbolOf(pl)];
    const auto isSymbol = [&](int s) { return globalIndex[std::size_t(s)] >= 0 || onPage[s] >= 2; };
    std::vector<int> local;
    std::vector<int> localIndex(st.symbols.size(), -1);
    bool usesGlobals = false;
    std::size_t placed = 0;
    std::size_t defined = 0;
    for (const TState::TPlacement& pl : page.placements) {
        const int s = symbolOf(pl);
        if (!isSymbol(s))
            continue;
        placed += st.symbols[std::size_t(s)].black;
        if (globalIndex[std::size_t(s)] >= 0) {
            usesGlobals = true;
        } else if (localIndex[std::size_t(s)] < 0) {
            localIndex[std::size_t(s)] = 0;
            local.push_back(s);
            defined += st.symbols[std::size_t(s)].black;
        }
    }
    // Where the saving is a small part of the page (a picture, noise),
    // symbol coding cannot pay for its placements and is not tried.
    if (placed == 0 || (placed - defined) * kMinSavedShare < page.black)
        return EncodeGeneric(page.bitmap);

    std::stable_sort(local.begin(), local.end(),
                     [&](int a, int b) { return SymbolOrder(&st.SymbolBitmap(a), &st.SymbolBitmap(b)); });
    // Every symbol the text region can name: the globals' first.
    std::vector<const TJbig2Bitmap*> named;
    if (usesGlobals)
        named = globals;
    std::vector<const TJbig2Bitmap*> localBitmaps;
    for (int s : local) {
        localIndex[std::size_t(s)] = int(named.size());
        named.push_back(&st.SymbolBitmap(s));
        localBitmaps.push_back(named.back());
    }

    // What the symbols place is taken out of the page (in place, and put
    // back once the rest is coded generic). An instance that is not its
    // symbol's own bitmap is refined from the symbol.
    TJbig2Bitmap& residual = page.bitmap;
    std::vector<TJbig2SymbolCoder::TInstance> instances;
    for (const TState::TPlacement& pl : page.placements) {
        const int s = symbolOf(pl);
        if (!isSymbol(s))
            continue;
        const TState::TClass& c = st.classes[std::size_t(pl.cls)];
        const int id = usesGlobals && globalIndex[std::size_t(s)] >= 0 ? globalIndex[std::size_t(s)]
                                                                      : localIndex[std::size_t(s)];
        TJbig2SymbolCoder::TInstance in{uint32_t(id), pl.x, pl.y};
        if (!st.IsSymbolBitmap(pl.cls)) {
            in.refined = &c.bitmap;
            in.dx = c.dx;
            in.dy = c.dy;
        }
        instances.push_back(in);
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
            TJbig2SymbolCoder::TextRegionData(page.bitmap.Width(), page.bitmap.Height(), instances, named,
                                              FOptions.refinementTemplate));
    int x, y, rw, rh;
    residual.BlackBounds(x, y, rw, rh);
    if (rw > 0) {
        w.Write(number++, TJbig2SegmentWriter::ImmediateGenericRegion, {}, 1,
                GenericRegionData(residual, x, y, rw, rh));
    }
    for (const TState::TPlacement& pl : page.placements)
        if (isSymbol(symbolOf(pl)))
            residual.XorAt(st.classes[std::size_t(pl.cls)].bitmap, pl.x, pl.y);
    // The whole page as one generic region when that is smaller; its coding
    // stops as soon as it is not. Coding most of the page only to throw it
    // away would cost about as much again as the symbol coding, so a few
    // bands are coded first, and when the symbols come well under what they
    // promise for the page, generic coding is not tried.
    if (FOptions.keepSymbolCoding || WellUnderGeneric(page.bitmap, out.size()))
        return out;
    std::vector<uint8_t> generic = EncodeGeneric(page.bitmap, out.size());
    return !generic.empty() && generic.size() < out.size() ? generic : out;
}
