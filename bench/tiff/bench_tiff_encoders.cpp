// Throughput of our strip encoders against libtiff's own on the same real
// pages, split into strips the way the TIFF writer splits them, all in memory.
// libtiff runs its encoders through TIFFWriteEncodedStrip. Before timing, the
// setup checks that libtiff decodes our strips to the input rows. At the end
// the ratios ours / libtiff (throughput) are printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include <tiffio.h>

#include "CCITTEncoder.h"
#include "DeflateEncoder.h"
#include "LZWEncoder.h"
#include "PackBitsEncoder.h"
#include "Predictor.h"
#include "TStream.h"
#include "codec_TestTiff.h"

namespace {

// ---- pages -------------------------------------------------------------

struct TPage {
    std::string name;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 1;
    int samples = 1;
    std::vector<uint8_t> rows; // packed rows, no padding
    std::size_t RowBytes() const { return PackedRowBytes(width, bitsPerPixel * samples); }
    const uint8_t* Row(int y) const { return rows.data() + std::size_t(y) * RowBytes(); }
    // Rows per strip as the TIFF writer chooses them (about 512 KiB each).
    int RowsPerStrip() const
    {
        const std::size_t count = std::max<std::size_t>(1, std::size_t(height) * RowBytes() / 524288);
        return int(std::size_t(height) / count);
    }
};

// CCITT input: 0 = white (the writer inverts the page before coding).
TPage gFax;
// LZW and PackBits input on the same page: rows as stored, 1 = white.
TPage gBilevel;
// A colour page, rows red, green, blue.
TPage gColour;

bool LoadPages()
{
    TBilevel img;
    if (!LoadCorpusBilevel("text/png/boismort.1.png", img))
        return false;
    gFax = {"boismort.1 (2552x3508 1-bit)", img.width, img.height, 1, 1, img.bits};
    gBilevel = gFax;
    for (uint8_t& b : gBilevel.rows)
        b = uint8_t(~b);
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    if (!LoadCorpusRGB("text/png/notesB2.png", w, h, rgb))
        return false;
    gColour = {"notesB2 (2496x3305 RGB)", w, h, 8, 3, std::move(rgb)};
    return true;
}

// ---- libtiff encoding into memory ---------------------------------------

struct TLibtiffCodec {
    int compression;
    int photometric;
    int t4Options = -1;
    int predictor = 1;
    int deflateSubcodec = -1;
    int rowsPerStrip = 0; // 0: as the writer chooses
};

// One whole page through libtiff's encoder; returns the file size.
std::size_t LibtiffEncode(const TPage& page, const TLibtiffCodec& c, TMemoryTiff& out)
{
    out.data.clear();
    out.pos = 0;
    TIFF* tif = OpenMemoryTiff(out, "wl");
    if (!tif)
        return 0;
    const int rps = c.rowsPerStrip ? c.rowsPerStrip : page.RowsPerStrip();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(page.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(page.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(page.bitsPerPixel));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(page.samples));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(c.photometric));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(c.compression));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(rps));
    if (c.t4Options >= 0)
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, uint32_t(c.t4Options));
    if (c.predictor != 1)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, uint16_t(c.predictor));
    if (c.deflateSubcodec >= 0)
        TIFFSetField(tif, TIFFTAG_DEFLATE_SUBCODEC, c.deflateSubcodec);
    const std::size_t rb = page.RowBytes();
    for (int y0 = 0, s = 0; y0 < page.height; y0 += rps, ++s) {
        const int rows = std::min(rps, page.height - y0);
        TIFFWriteEncodedStrip(tif, uint32_t(s), const_cast<uint8_t*>(page.Row(y0)), tmsize_t(rb * rows));
    }
    TIFFClose(tif);
    return out.data.size();
}

// ---- our encoders, strip by strip as the writer calls them --------------

enum class TOurs { G4, G3TwoD, LZW, LZWPredictor, PackBits, Deflate };

// Encodes the strip starting at row y0 into `out` (appended).
void OursStrip(TOurs kind, const TPage& page, int y0, int rows, TStream& out, TCCITTState& state,
               std::vector<uint8_t>& work, bool* abort)
{
    const std::size_t rb = page.RowBytes();
    switch (kind) {
    case TOurs::G4:
    case TOurs::G3TwoD: {
        state.Reset();
        auto code = kind == TOurs::G4 ? EncodeG4Row : EncodeG3Row;
        for (int y = y0; y < y0 + rows; ++y)
            code(page.Row(y), page.width, out, 1, abort, state);
        code(nullptr, 0, out, 1, abort, state);
        break;
    }
    case TOurs::LZW:
    case TOurs::LZWPredictor: {
        TLZWStatePtr lzw;
        for (int y = y0; y < y0 + rows; ++y) {
            const uint8_t* row = page.Row(y);
            if (kind == TOurs::LZWPredictor) {
                // Horizontal differencing is the writer's job; it is timed here
                // because libtiff's time includes its own.
                work.assign(row, row + rb);
                HorizontalDifference8(work.data(), rb, page.samples);
                row = work.data();
            }
            LZWEncode(row, rb, out, lzw, abort);
        }
        LZWEncode(nullptr, 0, out, lzw, abort);
        break;
    }
    case TOurs::PackBits:
        for (int y = y0; y < y0 + rows; ++y)
            PackBitsEncodeRow(page.Row(y), rb, out, abort);
        break;
    case TOurs::Deflate: {
        TDeflateEncoder enc(out, 1, abort);
        for (int y = y0; y < y0 + rows; ++y)
            enc.Write(page.Row(y), rb);
        enc.Finish();
        break;
    }
    }
}

int OurRowsPerStrip(TOurs kind, const TPage& page)
{
    return kind == TOurs::Deflate ? page.height : page.RowsPerStrip();
}

// Whole page, strip by strip; returns the encoded size. When `strips` is
// given, each strip's bytes are kept for the decoding check.
std::size_t OursEncode(TOurs kind, const TPage& page, TMemoryStream& out, std::vector<std::vector<uint8_t>>* strips)
{
    static thread_local TCCITTState state;
    static thread_local std::vector<uint8_t> work;
    bool abort = false;
    std::size_t total = 0;
    const int rps = OurRowsPerStrip(kind, page);
    for (int y0 = 0; y0 < page.height; y0 += rps) {
        out.Clear();
        OursStrip(kind, page, y0, std::min(rps, page.height - y0), out, state, work, &abort);
        total += out.Size();
        if (strips)
            strips->push_back(out.Data());
    }
    return abort ? 0 : total;
}

// libtiff must decode every strip of ours to the input rows.
bool OursDecodesIdentically(TOurs kind, const TPage& page, const TLibtiffCodec& c, std::string& why)
{
    TMemoryStream out;
    std::vector<std::vector<uint8_t>> strips;
    OursEncode(kind, page, out, &strips);
    const int rps = OurRowsPerStrip(kind, page);
    for (std::size_t s = 0; s < strips.size(); ++s) {
        const int y0 = int(s) * rps;
        TStripLayout l;
        l.width = page.width;
        l.height = std::min(rps, page.height - y0);
        l.bitsPerSample = page.bitsPerPixel;
        l.samplesPerPixel = page.samples;
        l.compression = c.compression;
        l.photometric = c.photometric;
        l.t4Options = c.t4Options;
        l.predictor = kind == TOurs::LZWPredictor ? 2 : 1;
        const TDecoded d = DecodeStripWithLibtiff(l, strips[s]);
        const std::size_t n = page.RowBytes() * std::size_t(l.height);
        if (!d.ok || d.data.size() < n || std::memcmp(d.data.data(), page.Row(y0), n) != 0) {
            why = "strip " + std::to_string(s) + " does not decode to the input rows " + d.errors;
            return false;
        }
    }
    return true;
}

struct TCase {
    std::string name;
    const TPage* page;
    TOurs ours;
    TLibtiffCodec libtiff;
};

std::vector<TCase> Cases()
{
    return {
        {"G4", &gFax, TOurs::G4, {COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE}},
        {"G3_2D", &gFax, TOurs::G3TwoD, {COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISWHITE, GROUP3OPT_2DENCODING}},
        {"LZW_bilevel", &gBilevel, TOurs::LZW, {COMPRESSION_LZW, PHOTOMETRIC_MINISBLACK}},
        {"PackBits_bilevel", &gBilevel, TOurs::PackBits, {COMPRESSION_PACKBITS, PHOTOMETRIC_MINISBLACK}},
        {"LZW_predictor_colour", &gColour, TOurs::LZWPredictor,
         {COMPRESSION_LZW, PHOTOMETRIC_RGB, -1, PREDICTOR_HORIZONTAL}},
        // One strip of all rows, as the writer does for Deflate. libtiff is
        // measured with zlib (the same library we use) and with its default
        // sub-codec, which is libdeflate when libtiff was built with it.
        {"Deflate_colour_vs_zlib", &gColour, TOurs::Deflate,
         {32946, PHOTOMETRIC_RGB, -1, 1, DEFLATE_SUBCODEC_ZLIB, gColour.height}},
        {"Deflate_colour_vs_default", &gColour, TOurs::Deflate, {32946, PHOTOMETRIC_RGB, -1, 1, -1, gColour.height}},
    };
}

void RegisterAll()
{
    for (const TCase& c : Cases()) {
        std::string why;
        if (!OursDecodesIdentically(c.ours, *c.page, c.libtiff, why)) {
            std::fprintf(stderr, "%s: %s\n", c.name.c_str(), why.c_str());
            std::exit(1);
        }
        const int64_t bytes = int64_t(c.page->RowBytes()) * c.page->height;
        benchmark::RegisterBenchmark((c.name + "/ours").c_str(), [c, bytes](benchmark::State& st) {
            TMemoryStream out;
            std::size_t size = 0;
            for (auto _ : st) {
                size = OursEncode(c.ours, *c.page, out, nullptr);
                benchmark::DoNotOptimize(size);
            }
            st.SetBytesProcessed(st.iterations() * bytes);
            st.counters["out_KiB"] = double(size) / 1024.0;
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((c.name + "/libtiff").c_str(), [c, bytes](benchmark::State& st) {
            TMemoryTiff out;
            std::size_t size = 0;
            for (auto _ : st) {
                size = LibtiffEncode(*c.page, c.libtiff, out);
                benchmark::DoNotOptimize(size);
            }
            st.SetBytesProcessed(st.iterations() * bytes);
            st.counters["out_KiB"] = double(size) / 1024.0;
        })->Unit(benchmark::kMillisecond);
    }
}

// Keeps each run's time so the ratios can be printed at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    // name -> CPU time per iteration. CPU time, because the machine may be
    // shared with other work while this runs; both sides run single-threaded.
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")
                times[r.run_name.function_name] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
};


// CPU time of this thread, in seconds.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The machine may be shared, and other work slows both sides for a while:
// medians of separate runs then compare unlike moments. Here both sides run
// in turn, a page each, alternating which goes first, and each pair gives
// one ratio; the median of those ratios is the figure to quote.
void PrintPairedRatios(int pairs, const std::string& filter)
{
    std::printf("\nPaired throughput ratio ours / libtiff (%d pairs, a page each side in turn): median [min, max]\n",
                pairs);
    for (const TCase& c : Cases()) {
        if (!filter.empty() && c.name.find(filter) == std::string::npos)
            continue;
        TMemoryStream ours;
        TMemoryTiff theirs;
        auto timeOurs = [&] {
            const double t0 = ThreadSeconds();
            benchmark::DoNotOptimize(OursEncode(c.ours, *c.page, ours, nullptr));
            return ThreadSeconds() - t0;
        };
        auto timeLibtiff = [&] {
            const double t0 = ThreadSeconds();
            benchmark::DoNotOptimize(LibtiffEncode(*c.page, c.libtiff, theirs));
            return ThreadSeconds() - t0;
        };
        timeOurs(); // warm both up
        timeLibtiff();
        std::vector<double> ratios;
        for (int p = 0; p < pairs; ++p) {
            double o = 0, l = 0;
            if (p % 2 == 0) {
                o = timeOurs();
                l = timeLibtiff();
            } else {
                l = timeLibtiff();
                o = timeOurs();
            }
            if (o > 0)
                ratios.push_back(l / o);
        }
        if (ratios.empty())
            continue;
        std::sort(ratios.begin(), ratios.end());
        std::printf("  %-28s %.2f [%.2f, %.2f]\n", c.name.c_str(), ratios[ratios.size() / 2], ratios.front(),
                    ratios.back());
    }
}

} // namespace

// Besides Google Benchmark's flags: --pairs=N (paired runs per case, 0 for
// none; 15 by default), --pairs_filter=TEXT (cases whose name holds TEXT),
// --pairs_only (skip the separate runs).
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    int pairs = 15;
    bool pairsOnly = false;
    std::string pairsFilter;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--pairs=", 0) == 0)
            pairs = std::max(0, std::atoi(a.c_str() + 8));
        else if (a.rfind("--pairs_filter=", 0) == 0)
            pairsFilter = a.substr(15);
        else if (a == "--pairs_only")
            pairsOnly = true;
        else {
            std::fprintf(stderr, "bench_tiff_encoders: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (!LoadPages()) {
        std::printf("bench_tiff_encoders: scan corpus not found at %s; nothing to measure.\n", VELMARO_CORPUS_DIR);
        return 0;
    }
    std::printf("pages: %s, %s\n", gFax.name.c_str(), gColour.name.c_str());
    TIFFSetWarningHandler(nullptr);
    RegisterAll();
    if (!pairsOnly) {
        TRatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        std::printf("\nThroughput ratio ours / libtiff, from CPU time (above 1: ours is faster)\n");
        for (const TCase& c : Cases()) {
            const auto o = reporter.times.find(c.name + "/ours");
            const auto l = reporter.times.find(c.name + "/libtiff");
            if (o != reporter.times.end() && l != reporter.times.end() && o->second > 0)
                std::printf("  %-28s %.2f\n", c.name.c_str(), l->second / o->second);
        }
    }
    if (pairs > 0)
        PrintPairedRatios(pairs, pairsFilter);
    benchmark::Shutdown();
    return 0;
}
