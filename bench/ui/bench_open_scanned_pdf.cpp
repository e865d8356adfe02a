// Opening a 100-page scanned 300 dpi PDF, in one run:
//  - the main window: time until the first page is shown, and until every
//    thumbnail is ready (pages at their images' own resolution);
//  - the earlier path, done here with Poppler as the window used to: the
//    first page rendered at 144 dpi, thumbnails rendered at thumbnail size,
//    on as many threads as the window uses;
//  - pdftoppm -scale-to 170 on the same pages;
//  - the export of all pages to one black-and-white Group 4 PDF
//    (velmaro-cli), against decoding the same pages (CPU time of both).
// The PDF is made with img2pdf from 300 dpi corpus pages (G4 and JPEG passed
// through, 1-bit and grey PNGs as Flate), ten pages over and over. Not run
// by CI:
//   bench_open_scanned_pdf [CORPUS_DIR]
#include "TDataModule1.h"
#include "TPageView.h"
#include "TPdfFile.h"
#include "TThumbnailLoader.h"
#include "TVelmaroApplication.h"
#include "Tmain.h"

#include <poppler-qt6.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double ChildrenCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool Run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(900000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return false;
    }
    return true;
}

// The earlier way: the page shown (the last one appended) at 144 dpi with
// smoothing, then every page at
// thumbnail size, chunks of pages on a thread pool, one document per chunk.
void EarlierPath(const QString& pdf, int pages, double& firstMs, double& allMs)
{
    QElapsedTimer t;
    t.start();
    {
        auto doc = Poppler::Document::load(pdf);
        doc->setRenderHint(Poppler::Document::Antialiasing, true);
        doc->setRenderHint(Poppler::Document::TextAntialiasing, true);
        const QImage shown = doc->page(pages - 1)->renderToImage(144, 144);
        if (shown.isNull())
            std::fprintf(stderr, "earlier path: the page shown was not rendered\n");
    }
    firstMs = double(t.nsecsElapsed()) / 1e6;
    QThreadPool pool;
    pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    const int chunk = std::clamp(pages / (2 * pool.maxThreadCount()), 1, 8);
    std::atomic<int> made{0};
    for (int start = 0; start < pages; start += chunk) {
        pool.start([&, start] {
            auto doc = Poppler::Document::load(pdf);
            doc->setRenderHint(Poppler::Document::Antialiasing, true);
            doc->setRenderHint(Poppler::Document::TextAntialiasing, true);
            for (int i = start; i < std::min(pages, start + chunk); ++i) {
                auto page = doc->page(i);
                const QSizeF pt = page->pageSizeF();
                const double scale = std::min(TThumbnailLoader::ThumbWidth / pt.width(),
                                              TThumbnailLoader::ThumbHeight / pt.height());
                if (!page->renderToImage(72.0 * scale, 72.0 * scale).isNull())
                    ++made;
            }
        });
    }
    pool.waitForDone();
    allMs = double(t.nsecsElapsed()) / 1e6;
    if (made != pages)
        std::fprintf(stderr, "earlier path: %d of %d thumbnails\n", made.load(), pages);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    qputenv("VELMARO_INSTALL_DIR", (home.path() + "/install").toLocal8Bit());
    TVelmaroApplication app(argc, argv);
    const QDir corpus(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VELMARO_CORPUS_DIR));
    const QStringList sources = {
        "text/original/feyn.tif",        "text/original/boismort.1.tif", "mixed/original/pageseg2.tif",
        "text/original/8071_093.3B.tif", "text/png/patent.norm.png",     "text/png/hebrew-nikud-genesis-1-2.norm.png",
        "text/original/notesB2.jpg",     "text/png/feyn.png",            "text/png/boismort.1.png",
        "mixed/png/pageseg2.png"};
    for (const QString& s : sources)
        if (!QFile::exists(corpus.filePath(s))) {
            std::printf("skipped: the corpus is not at %s\n", qPrintable(corpus.path()));
            return 0;
        }
    for (const char* tool : {"img2pdf", "pdftoppm"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            std::printf("skipped: %s is not installed\n", tool);
            return 0;
        }

    const QString pdf = home.filePath("scanned100.pdf");
    QStringList args = {"-o", pdf};
    for (int i = 0; i < 10; ++i)
        for (const QString& s : sources)
            args << corpus.filePath(s);
    if (!Run("img2pdf", args))
        return 1;
    const int pages = 100;

    // Poppler alone: every page at thumbnail size.
    QElapsedTimer t;
    t.start();
    if (!Run("pdftoppm", {"-scale-to", "170", "-png", pdf, home.filePath("ppm")}))
        return 1;
    const double popplerMs = double(t.nsecsElapsed()) / 1e6;

    double earlierFirstMs = 0, earlierAllMs = 0;
    EarlierPath(pdf, pages, earlierFirstMs, earlierAllMs);

    TDataModule1 module;
    double firstMs = 0, allMs = 0;
    QSize firstSize;
    {
        Tmain w(module);
        w.show();
        QCoreApplication::processEvents();
        t.restart();
        w.OpenFiles({pdf});
        firstMs = double(t.nsecsElapsed()) / 1e6; // OpenFiles returns with a page shown
        if (!w.ImageEnView1->HasPage() || w.PageCount() != pages) {
            std::fprintf(stderr, "open failed: %d pages\n", w.PageCount());
            return 1;
        }
        // The page shown is the last one appended.
        firstSize = w.ImageEnView1->PageSize();
        w.WaitForThumbnails(900000);
        allMs = double(t.nsecsElapsed()) / 1e6;
    }
    module.DataModuleDestroy();

    // Decoding every page as the export does (one thread), against the
    // whole export to a Group 4 PDF.
    double decodeCpu = CpuSeconds();
    {
        TPdfFile file(pdf);
        for (int i = 0; i < pages; ++i)
            file.RenderPage(i);
    }
    decodeCpu = CpuSeconds() - decodeCpu;
    const QString out = home.filePath("out");
    QDir().mkpath(out);
    double exportCpu = ChildrenCpuSeconds();
    t.restart();
    if (!Run(QStringLiteral(VELMARO_CLI), {"convert", "--color", "bw", "--compression", "g4", "--paper", "Auto",
                                           pdf, "--output-folder", out, "--name", "g4"}))
        return 1;
    const double exportMs = double(t.nsecsElapsed()) / 1e6;
    exportCpu = ChildrenCpuSeconds() - exportCpu;

    std::printf("100-page scanned PDF, 300 dpi (last page shown: %d x %d pixels)\n", firstSize.width(),
                firstSize.height());
    std::printf("pdftoppm -scale-to 170:                 %8.1f ms\n", popplerMs);
    std::printf("earlier path (144 dpi) page shown:      %8.1f ms\n", earlierFirstMs);
    std::printf("earlier path all thumbnails:            %8.1f ms   ratio to pdftoppm %.2f\n", earlierAllMs,
                earlierAllMs / popplerMs);
    std::printf("VELMARO page shown:                     %8.1f ms   (goal 500 ms)\n", firstMs);
    std::printf("VELMARO all thumbnails ready:           %8.1f ms   ratio to pdftoppm %.2f (goal 1.5)\n", allMs,
                allMs / popplerMs);
    std::printf("decoding the 100 pages (CPU):           %8.2f s\n", decodeCpu);
    std::printf("export to one G4 PDF (CPU):             %8.2f s   ratio to decoding %.2f (goal 1.5); wall %.1f ms\n",
                exportCpu, exportCpu / decodeCpu, exportMs);
    return 0;
}
