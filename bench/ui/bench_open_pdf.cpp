// Opening a 100-page PDF in the main window, against Poppler alone:
//  - time from the open until the first page is shown, and until every
//    thumbnail is ready;
//  - the same pages rendered at thumbnail size by pdftoppm -scale-to 170,
//    measured in the same run;
//  - peak memory with 500 pages in the list.
// The 100-page PDF is built with qpdf from the corpus PDFs. Not run by CI:
//   bench_open_pdf [CORPUS_DIR]
#include "TDataModule1.h"
#include "TPageView.h"
#include "TVelmaroApplication.h"
#include "Tmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

long PeakRssKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

bool Run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() > 3) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return false;
    }
    return true;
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
    const QStringList sources = {corpus.filePath("documents/scans-4p-mixed.pdf"),
                                 corpus.filePath("documents/cardinal.pdf"), corpus.filePath("documents/ccitt.pdf")};
    for (const QString& s : sources)
        if (!QFile::exists(s)) {
            std::printf("skipped: the corpus is not at %s\n", qPrintable(corpus.path()));
            return 0;
        }

    // 100 pages: the 9 corpus pages over and over.
    const QString pdf = home.filePath("hundred.pdf");
    QStringList qpdfArgs = {"--empty", "--pages"};
    int pages = 0;
    while (pages < 100)
        for (const QString& s : sources) {
            const int n = s.endsWith("ccitt.pdf") ? 1 : 4;
            const int take = std::min(n, 100 - pages);
            if (take <= 0)
                break;
            qpdfArgs << s << QStringLiteral("1-%1").arg(take);
            pages += take;
        }
    qpdfArgs << "--" << pdf;
    if (!Run("qpdf", qpdfArgs))
        return 1;

    // Poppler alone: every page at thumbnail size.
    QElapsedTimer t;
    t.start();
    if (!Run("pdftoppm", {"-scale-to", "170", "-png", pdf, home.filePath("ppm")}))
        return 1;
    const double popplerMs = double(t.nsecsElapsed()) / 1e6;

    TDataModule1 module;
    double firstMs = 0, allMs = 0;
    long peak = 0;
    {
        Tmain w(module);
        w.show();
        QCoreApplication::processEvents();
        t.restart();
        w.OpenFiles({pdf});
        firstMs = double(t.nsecsElapsed()) / 1e6; // OpenFiles returns with a page shown
        if (!w.ImageEnView1->HasPage() || w.PageCount() != 100) {
            std::fprintf(stderr, "open failed: %d pages\n", w.PageCount());
            return 1;
        }
        w.WaitForThumbnails(600000);
        allMs = double(t.nsecsElapsed()) / 1e6;

        for (int i = 0; i < 4; ++i)
            w.OpenFiles({pdf});
        w.WaitForThumbnails(600000);
        peak = PeakRssKiB();
        std::printf("pages in the list: %d\n", w.PageCount());
    }
    module.DataModuleDestroy();

    std::printf("pdftoppm -scale-to 170 (100 pages):   %8.1f ms\n", popplerMs);
    std::printf("VELMARO first page shown:             %8.1f ms   (goal 500 ms)\n", firstMs);
    std::printf("VELMARO all thumbnails ready:         %8.1f ms   ratio to pdftoppm %.2f (goal 1.5)\n", allMs,
                allMs / popplerMs);
    std::printf("peak memory with 500 pages:           %8.1f MB   (goal 400 MB)\n", peak / 1024.0);
    return 0;
}
