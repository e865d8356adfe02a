// Time per page of one multi-page TIFF as it grows: 200 pages and 2,000
// pages of the same small bilevel page (Group 4), written by the streaming
// writer to a file in the temporary folder. Small pages make the cost of
// linking a page in stand out: a writer that walked the directory chain for
// every page would spend ten times as long per page at 2,000 pages.
//
//   bench_tiff_pages [rounds]
//
// Both sizes are written in turn, `rounds` times (default 5), the 200-page
// file ten times a round so that both sides of a round add 2,000 pages (a
// short run alone is at the mercy of the machine's load); printed are the
// median time per page of each and the median of the per-round ratios
// (2,000 pages against 200), which should stay close to 1. Times are the
// thread's processor time (user and system). Only adding the
// pages is timed, not creating and committing the file (one fsync, which
// would otherwise weigh more on the short file). For comparison the same is
// measured for pages appended by walking the chain (TIFFWriteStream without
// the chain's end), as the writer did before it kept the last link.
#include "TIEBitmap.h"
#include "TIEProgressRecord.h"
#include "TIETIFFFileWriter.h"
#include "TIFFWriteStream.h"
#include "TIOParams.h"
#include "TStream.h"

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

TIEBitmap SmallPage()
{
    TIEBitmap b(320, 64, TIEPixelFormat::ie1g);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) b.SetBit(x, y, ((x / 5) ^ (y / 3)) % 4 != 0);
    b.DpiX = b.DpiY = 300;
    return b;
}

TIOParams G4()
{
    TIOParams p;
    p.BitsPerSample = p.SamplesPerPixel = 1;
    p.TIFF_Compression = ioTIFF_G4FAX;
    return p;
}

// The processor time of this thread (user and system): what linking a page
// in costs, without the time the thread waits for a core on a busy machine,
// which weighs more on longer runs.
struct Clock {
    static double now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
};

// Seconds per page added to a file of `pages` pages by the streaming writer.
double Streaming(const std::string& path, const TIEBitmap& page, int pages)
{
    TIETIFFFileWriter w(path);
    const auto start = Clock::now();
    for (int i = 0; i < pages; ++i) {
        TIOParams p = G4();
        w.AddPage(page, p);
    }
    const double s = Clock::now() - start;
    w.Commit();
    std::filesystem::remove(path);
    return s;
}

// The same, each page appended after walking the directory chain.
double Walking(const std::string& path, const TIEBitmap& page, int pages)
{
    TFileStream f(path, TFileStream::Mode::Create);
    TIEProgressRecord progress;
    const auto start = Clock::now();
    for (int i = 0; i < pages; ++i) {
        TIOParams p = G4();
        p.TIFF_ImageIndex = i;
        f.Seek(0);
        TIFFWriteStream(f, i > 0, page, progress, p);
    }
    const double s = Clock::now() - start;
    f.Close();
    std::filesystem::remove(path);
    return s;
}

// Seconds per page over files of `pages` pages, 2,000 pages in all.
double PerPage(bool walking, const std::string& path, const TIEBitmap& page, int pages)
{
    double s = 0;
    const int files = std::max(1, 2000 / pages);
    for (int f = 0; f < files; ++f) s += walking ? Walking(path, page, pages) : Streaming(path, page, pages);
    return s / (double(files) * pages);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string path =
        (std::filesystem::temp_directory_path() / ("velmaro-bench-pages-" + std::to_string(::getpid()) + ".tif")).string();
    const TIEBitmap page = SmallPage();
    PerPage(false, path, page, 200); // warm up
    for (const bool walking : {false, true}) {
        std::vector<double> few, many, ratios;
        for (int r = 0; r < rounds; ++r) {
            few.push_back(PerPage(walking, path, page, 200));
            many.push_back(PerPage(walking, path, page, 2000));
            ratios.push_back(many.back() / few.back());
        }
        std::printf("%s\n", walking ? "walking the chain for every page:" : "streaming writer (last link kept):");
        std::printf("  200 pages:   %.1f us of processor time per page (median of %d)\n", Median(few) * 1e6, rounds);
        std::printf("  2000 pages:  %.1f us of processor time per page (median of %d)\n", Median(many) * 1e6, rounds);
        std::printf("  ratio 2000/200 per page: %.3f (median of per-round ratios)\n", Median(ratios));
    }
    return 0;
}
