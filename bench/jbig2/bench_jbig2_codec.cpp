// JBIG2 against our Group 4 encoder on every bilevel page of the scan corpus,
// measured in the same run: the bytes each writes for a page (JBIG2: the page
// stream plus its share of the globals stream) and the CPU time it takes to
// encode, the best of RUNS runs (default 5) so that other work on the
// machine counts as little as it can. Multi-page documents are coded as one
// JBIG2 document (their pages share a globals stream). libtiff's Group 4
// encoder (one strip per page, written into memory) is timed as well, for
// the goal of being at least as fast as it.
//
// Goals printed at the end: JBIG2 at most 0.5 of the Group 4 bytes on text
// pages, never above Group 4 on any page, at most 3 times our Group 4 time,
// and no slower than libtiff's Group 4.
//
// Usage: bench_jbig2_codec [runs [name part]] (only documents whose name
// holds the part, when given)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include <tiffio.h>

#include "CCITTEncoder.h"
#include "Jbig2Encoder.h"
#include "TStream.h"
#include "codec_TestTiff.h"

namespace {

struct TDocument {
    std::string name;
    bool text = true; // false: halftones and pictures
    std::vector<TBilevel> pages;
};

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Best CPU time of `runs` calls.
double BestOf(int runs, const std::function<void()>& work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const double t0 = CpuSeconds();
        work();
        best = std::min(best, CpuSeconds() - t0);
    }
    return best;
}

std::vector<TDocument> LoadCorpus()
{
    std::vector<TDocument> docs;
    const std::pair<const char*, bool> singles[] = {
        {"text/png/feyn.png", true},        {"text/png/8071_093.3B.png", true}, {"text/png/pport_g4.png", true},
        {"text/png/boismort.1.png", true},  {"text/png/patent.norm.png", true}, {"mixed/png/pageseg2.png", false}};
    for (const auto& [name, text] : singles) {
        TBilevel page;
        if (LoadCorpusBilevel(name, page))
            docs.push_back({name, text, {std::move(page)}});
    }
    for (const char* name : {"documents/bois-2-5-g4.tif", "documents/total-pages-zero.tif"}) {
        std::vector<TBilevel> pages = LoadCorpusTiffPages(name);
        if (!pages.empty())
            docs.push_back({name, true, std::move(pages)});
    }
    return docs;
}

std::size_t EncodeG4(const TBilevel& page)
{
    TMemoryStream out;
    TCCITTState state;
    state.Reset();
    bool abort = false;
    for (int y = 0; y < page.height; ++y)
        EncodeG4Row(page.Row(y), page.width, out, 1, &abort, state);
    EncodeG4Row(nullptr, 0, out, 1, &abort, state);
    return out.Data().size();
}

// libtiff's Group 4 encoder on the page as one strip, into memory.
std::size_t EncodeLibtiffG4(const TBilevel& page)
{
    TMemoryTiff out;
    TIFF* tif = OpenMemoryTiff(out, "wl");
    if (!tif)
        return 0;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(page.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(page.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISWHITE));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_CCITTFAX4));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(page.height));
    TIFFWriteEncodedStrip(tif, 0, const_cast<uint8_t*>(page.bits.data()), tmsize_t(page.bits.size()));
    TIFFClose(tif);
    return out.data.size();
}

TJbig2Output EncodeJbig2(const std::vector<TBilevel>& pages, bool symbols)
{
    TJbig2Encoder::TOptions options;
    options.symbols = symbols;
    TJbig2Encoder enc(options);
    for (const TBilevel& p : pages)
        enc.AddPage(p.width, p.height, p.bits.data(), p.RowBytes());
    return enc.Finish();
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<TDocument> docs = LoadCorpus();
    if (argc > 2)
        std::erase_if(docs, [&](const TDocument& d) { return d.name.find(argv[2]) == std::string::npos; });
    if (docs.empty()) {
        std::printf("SKIP: scan corpus not found at %s\n", VELMARO_CORPUS_DIR);
        return 0;
    }
    std::printf("best of %d runs, CPU ms; JBIG2 bytes include the globals' share\n\n", runs);
    std::printf("%-34s %8s %8s %8s %6s %7s %7s %8s %7s %6s %6s\n", "page", "G4 B", "JBIG2 B", "generic", "size",
                "G4 ms", "tiff ms", "JBIG2 ms", "gen ms", "/G4", "/tiff");
    double worstTextSize = 0, worstSize = 0, worstTime = 0, worstTiffTime = 0;
    std::size_t allG4 = 0, allJ = 0, textG4 = 0, textJ = 0;
    double allG4Time = 0, allJTime = 0, allTiffTime = 0;
    for (const TDocument& doc : docs) {
        std::vector<std::size_t> g4(doc.pages.size());
        double g4Time = 0, tiffTime = 0;
        for (std::size_t i = 0; i < doc.pages.size(); ++i) {
            g4Time += BestOf(runs, [&] { g4[i] = EncodeG4(doc.pages[i]); });
            tiffTime += BestOf(runs, [&] { EncodeLibtiffG4(doc.pages[i]); });
        }
        TJbig2Output out, generic;
        const double jTime = BestOf(runs, [&] { out = EncodeJbig2(doc.pages, true); });
        const double genTime = BestOf(runs, [&] { generic = EncodeJbig2(doc.pages, false); });
        std::size_t pageBytes = 0;
        for (const auto& p : out.pages)
            pageBytes += p.size();
        for (std::size_t i = 0; i < doc.pages.size(); ++i) {
            // The globals counted against each page in proportion to its stream.
            const std::size_t j = out.pages[i].size() + out.globals.size() * out.pages[i].size() / pageBytes;
            const double ratio = double(j) / double(g4[i]);
            std::string name = doc.name;
            if (doc.pages.size() > 1)
                name += " p" + std::to_string(i + 1);
            std::printf("%-34s %8zu %8zu %8zu %6.3f", name.c_str(), g4[i], j, generic.pages[i].size(), ratio);
            if (i == 0) {
                const double timeRatio = jTime / g4Time;
                std::printf(" %7.1f %7.1f %8.1f %7.1f %6.2f %6.2f", g4Time * 1e3, tiffTime * 1e3, jTime * 1e3,
                            genTime * 1e3, timeRatio, jTime / tiffTime);
                worstTime = std::max(worstTime, timeRatio);
                worstTiffTime = std::max(worstTiffTime, jTime / tiffTime);
            }
            std::printf("%s\n", doc.text ? "" : "  (halftones)");
            worstSize = std::max(worstSize, ratio);
            allG4 += g4[i];
            allJ += j;
            if (doc.text) {
                worstTextSize = std::max(worstTextSize, ratio);
                textG4 += g4[i];
                textJ += j;
            }
        }
        allG4Time += g4Time;
        allJTime += jTime;
        allTiffTime += tiffTime;
    }
    std::printf("\nall pages: G4 %zu B, JBIG2 %zu B (%.3f); G4 %.1f ms, libtiff G4 %.1f ms, JBIG2 %.1f ms (%.2fx "
                "ours, %.2fx libtiff's)\n",
                allG4, allJ, double(allJ) / double(allG4), allG4Time * 1e3, allTiffTime * 1e3, allJTime * 1e3,
                allJTime / allG4Time, allJTime / allTiffTime);
    std::printf("text pages: JBIG2 / G4 bytes %.3f overall, %.3f on the worst page (goal <= 0.5)\n",
                double(textJ) / double(textG4), worstTextSize);
    std::printf("any page: worst JBIG2 / G4 bytes %.3f (goal <= 1)\n", worstSize);
    std::printf("time: worst JBIG2 / our G4 %.2f per document (goal <= 3), worst JBIG2 / libtiff G4 %.2f (goal <= 1)\n",
                worstTime, worstTiffTime);
    return 0;
}
