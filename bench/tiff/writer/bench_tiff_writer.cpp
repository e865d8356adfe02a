// A 50-page Group 4 file from bilevel A4 scans at 300 dpi, written by our
// streaming TIFF writer and by libtiff's `tiffcp -c g4` from an uncompressed
// multi-page TIFF of the same pages (prepared before the timing). Prints the
// ratio of the two mean times at the end.
//
//   bench_tiff_writer [--benchmark_repetitions=N ...]
//
// Also measures the peak memory of writing 10 and 50 pages, with the
// streaming writer (one page held at a time) and with the page list (all
// pages held until the save), each in a child process of its own.
//
// Skips (exit 0, with a message) when the corpus or tiffcp is missing.
#include "TIEBitmap.h"
#include "TIETIFFFileWriter.h"
#include "TIETIFFPageList.h"
#include "TIOParams.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kPages = 50;
const char* const kBilevelPages[] = {
    "text/png/boismort.1.png", "text/png/feyn.png",       "text/png/patent.norm.png",
    "text/png/pport_g4.png",   "mixed/png/pageseg2.png",  "text/png/8071_093.3B.png",
};

std::vector<TIEBitmap> gPages; // the distinct pages, reused in turn
std::string gDir, gInput;

TIEBitmap LoadBilevel(const std::string& path)
{
    const QImage g = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_Grayscale8);
    TIEBitmap b;
    if (g.isNull()) return b;
    b.Allocate(g.width(), g.height(), TIEPixelFormat::ie1g);
    for (int y = 0; y < g.height(); ++y) {
        const uchar* s = g.constScanLine(y);
        uint8_t* d = b.Scanline(y);
        for (int x = 0; x < g.width(); ++x)
            if (s[x] < 128) d[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
    }
    b.DpiX = b.DpiY = 300;
    return b;
}

// The input of tiffcp: the same 50 pages, uncompressed, as libtiff writes them.
// Min-is-white, as a fax coder wants them: libtiff's coder does not invert, so
// min-is-black input would make it code paper with the black-run tables.
bool WriteUncompressedInput(const std::string& path)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return false;
    for (int i = 0; i < kPages; ++i) {
        const TIEBitmap& b = gPages[std::size_t(i) % gPages.size()];
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(b.Width()));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(b.Height()));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(b.Height()));
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, 300.0f);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, 300.0f);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        std::vector<uint8_t> row(b.RowBytes());
        for (int y = 0; y < b.Height(); ++y) {
            for (std::size_t k = 0; k < row.size(); ++k) row[k] = uint8_t(~b.Scanline(y)[k]);
            if (TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) < 0) {
                TIFFClose(tif);
                return false;
            }
        }
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return true;
}

void BM_VelmaroWriterG4(benchmark::State& state)
{
    const std::string out = gDir + "/velmaro.tif";
    for (auto _ : state) {
        TIETIFFFileWriter writer(out);
        for (int i = 0; i < kPages; ++i) {
            TIOParams p;
            p.BitsPerSample = p.SamplesPerPixel = 1;
            p.TIFF_Compression = ioTIFF_G4FAX;
            writer.AddPage(gPages[std::size_t(i) % gPages.size()], p);
        }
        writer.Commit();
    }
    state.counters["bytes"] = double(std::filesystem::file_size(out));
}

void BM_TiffcpG4(benchmark::State& state)
{
    const std::string out = gDir + "/tiffcp.tif";
    const std::string cmd = "tiffcp -c g4 " + gInput + " " + out;
    for (auto _ : state) {
        std::filesystem::remove(out);
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("tiffcp failed");
            return;
        }
    }
    state.counters["bytes"] = double(std::filesystem::file_size(out));
}

TIOParams G4()
{
    TIOParams p;
    p.BitsPerSample = p.SamplesPerPixel = 1;
    p.TIFF_Compression = ioTIFF_G4FAX;
    return p;
}

// Peak resident memory (MiB) of a child process that writes `pages` pages,
// each a fresh copy as the export would load it.
void BM_PeakMemory(benchmark::State& state, bool streaming)
{
    const int pages = int(state.range(0));
    const std::string out = gDir + "/memory.tif";
    double peak = 0;
    for (auto _ : state) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                if (streaming) {
                    TIETIFFFileWriter writer(out);
                    for (int i = 0; i < pages; ++i) {
                        TIEBitmap page = gPages[std::size_t(i) % gPages.size()];
                        TIOParams p = G4();
                        writer.AddPage(page, p);
                    }
                    writer.Commit();
                } else {
                    TIETIFFPageList list;
                    for (int i = 0; i < pages; ++i) {
                        const int k = list.AppendImage(gPages[std::size_t(i) % gPages.size()]);
                        list.Params(k) = G4();
                    }
                    list.SaveToFileTIFF(out);
                }
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        int status = 0;
        struct rusage ru {};
        if (pid < 0 || ::wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the child process failed");
            return;
        }
        peak = double(ru.ru_maxrss) / 1024.0;
    }
    state.counters["peak_MiB"] = peak;
}

// Collects the mean real time of each benchmark to print their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            if (r.run_type == Run::RT_Iteration) {
                auto& [sum, n] = FTimes[r.run_name.function_name];
                sum += r.GetAdjustedRealTime();
                ++n;
            } else if (r.aggregate_name == "mean") {
                FMeans[r.run_name.function_name] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Mean(const std::string& name) const
    {
        if (const auto m = FMeans.find(name); m != FMeans.end()) return m->second;
        const auto it = FTimes.find(name);
        return it == FTimes.end() || it->second.second == 0 ? 0 : it->second.first / it->second.second;
    }

private:
    std::map<std::string, std::pair<double, int>> FTimes;
    std::map<std::string, double> FMeans;
};

} // namespace

int main(int argc, char** argv)
{
    TIFFSetWarningHandler(nullptr);
    const std::string corpus = VELMARO_CORPUS_DIR;
    for (const char* name : kBilevelPages) {
        const std::string path = corpus + "/" + name;
        if (!std::filesystem::exists(path)) continue;
        TIEBitmap b = LoadBilevel(path);
        if (!b.IsEmpty()) gPages.push_back(std::move(b));
    }
    if (gPages.empty()) {
        std::cout << "bench_tiff_writer: skipped, no bilevel corpus page found under " << corpus << "\n";
        return 0;
    }
    char templ[] = "/tmp/velmaro-bench-tiffwriter-XXXXXX";
    if (!::mkdtemp(templ)) return 1;
    gDir = templ;
    gInput = gDir + "/input-uncompressed.tif";
    const bool haveTiffcp = std::system("command -v tiffcp >/dev/null 2>&1") == 0;
    if (haveTiffcp && !WriteUncompressedInput(gInput)) {
        std::cerr << "bench_tiff_writer: cannot prepare the tiffcp input\n";
        return 1;
    }
    benchmark::RegisterBenchmark("BM_VelmaroWriterG4", BM_VelmaroWriterG4)->Unit(benchmark::kMillisecond)->UseRealTime();
    if (haveTiffcp)
        benchmark::RegisterBenchmark("BM_TiffcpG4", BM_TiffcpG4)->Unit(benchmark::kMillisecond)->UseRealTime();
    else
        std::cout << "bench_tiff_writer: tiffcp not on the PATH, comparison skipped\n";
    for (bool streaming : {true, false})
        benchmark::RegisterBenchmark(streaming ? "BM_PeakMemory/streaming" : "BM_PeakMemory/page_list",
                                     [streaming](benchmark::State& st) { BM_PeakMemory(st, streaming); })
            ->Arg(10)
            ->Arg(kPages)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Mean("BM_VelmaroWriterG4"), theirs = reporter.Mean("BM_TiffcpG4");
    if (ours > 0 && theirs > 0)
        std::printf("ratio velmaro / tiffcp (mean real time, %d pages, %zu distinct): %.2f\n", kPages, gPages.size(),
                    ours / theirs);
    benchmark::Shutdown();
    std::filesystem::remove_all(gDir);
    return 0;
}
