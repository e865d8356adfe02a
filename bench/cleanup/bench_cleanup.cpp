// Each clean-up step's time per A4 300 dpi page against a Group 4 TIFF
// export of that page (our TIFF writer's bilevel path: the 1-bit copy and
// the G4 strip), in one run.
//
//   bench_cleanup [rounds]
//
// Pages: a drawn grey text page skewed by 3 degrees (24-bit, as a scanner
// delivers grey), the same page made black and white at the export's fixed
// threshold (what upright and deskew read in a black-and-white export), and
// the corpus's A4 1-bit music page when the corpus is there. Each round times every step once on each page, in turn, so that
// the machine's load falls on all of them alike; printed are the median
// times and each step's share of the export (goals: deskew and blank
// detection at most 0.25, upright at most 1.0). Times are the thread's
// processor time.
#include "CleanupFixture.h"
#include "ColorConversion.h"
#include "TAdaptiveThreshold.h"
#include "TBlankPage.h"
#include "TDeskew.h"
#include "TIETIFFFileWriter.h"
#include "TIOParams.h"
#include "TUpright.h"
#include "TempDir.h"

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void ExportG4(const TIEBitmap& page, const std::string& path)
{
    TIETIFFFileWriter w(path);
    TIOParams p;
    p.BitsPerSample = p.SamplesPerPixel = 1;
    p.TIFF_Compression = ioTIFF_G4FAX;
    w.AddPage(page, p);
    w.Commit();
}

TIEBitmap CorpusPage(const char* name)
{
    const QImage image(QString(VELMARO_CORPUS_DIR "/") + name);
    if (image.isNull()) return {};
    TIEBitmap page(image.width(), image.height(), TIEPixelFormat::ie1g);
    page.DpiX = page.DpiY = 300;
    const QImage mono = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < mono.height(); ++y)
        for (int x = 0; x < mono.width(); ++x) page.SetBit(x, y, mono.constScanLine(y)[x] >= 128);
    return page;
}

struct TStep {
    const char* Name;
    std::function<void(const TIEBitmap&)> Run;
};

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    TempDir dir;
    TUpright upright;

    struct TPage {
        const char* Name;
        TIEBitmap Bitmap;
    };
    std::vector<TPage> pages;
    pages.push_back({"drawn grey text, 3 degrees", cleanuptest::ToBitmap(cleanuptest::TextPageImage(3, QColor(235, 235, 230)))});
    TIEBitmap blackWhite = pages.back().Bitmap;
    ConvertToBlackWhite(blackWhite, 172);
    pages.push_back({"the same made black and white", std::move(blackWhite)});
    TIEBitmap music = CorpusPage("text/png/boismort.1.png");
    if (music.IsEmpty())
        std::printf("corpus not found at %s: the real page is left out\n", VELMARO_CORPUS_DIR);
    else
        pages.push_back({"corpus boismort.1 (1-bit)", std::move(music)});

    const std::vector<TStep> steps = {
        {"G4 TIFF export", [&](const TIEBitmap& p) { ExportG4(p, dir / "page.tif"); }},
        {"deskew (find only)", [](const TIEBitmap& p) { TDeskew::Find(p); }},
        {"deskew (find and turn)", [](const TIEBitmap& p) { TIEBitmap c = p; TDeskew::Apply(c); }},
        {"blank page", [](const TIEBitmap& p) { TBlankPage::Judge(p); }},
        {"upright", [&](const TIEBitmap& p) { upright.Find(p); }},
        {"adaptive black and white", [](const TIEBitmap& p) { TAdaptiveThreshold::Apply(p); }},
    };
    for (const TPage& page : pages) {
        std::printf("\n%s, %d x %d pixels, %d rounds\n", page.Name, page.Bitmap.Width(), page.Bitmap.Height(), rounds);
        std::vector<std::vector<double>> times(steps.size());
        for (int r = 0; r < rounds; ++r)
            for (std::size_t s = 0; s < steps.size(); ++s) {
                const double start = Now();
                steps[s].Run(page.Bitmap);
                times[s].push_back(Now() - start);
            }
        const double g4 = Median(times[0]);
        for (std::size_t s = 0; s < steps.size(); ++s) {
            const double t = Median(times[s]);
            std::printf("  %-26s %8.1f ms  %5.2f of the export\n", steps[s].Name, t * 1000, t / g4);
        }
    }
    return 0;
}
