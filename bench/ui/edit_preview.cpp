// The brightness-and-contrast preview of an A4 page at 300 dpi (2480 x 3508,
// colour): one recomputation of the adjusted page (what moving a track bar
// costs before the repaint), and one whole track-bar step (value changed,
// view repainted at fit to height), against a plain deep copy of the same
// page, the floor any recomputation has to pay. Run without a display:
//   QT_QPA_PLATFORM=offscreen edit_preview_bench
// Compare BM_PreviewRecompute and BM_TrackBarStep with BM_PlainCopy.
#include "TEditCard.h"
#include "TPageEditing.h"
#include "TPageListModel.h"
#include "TCropFrame.h"
#include "TPageView.h"
#include "TPreviewCache.h"
#include "TScanInfoList.h"
#include "TmdVelmaroWorkValue.h"

#include <QApplication>
#include <QPainter>
#include <QSlider>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPageW = 2480, kPageH = 3508;

QImage MakePage()
{
    QImage page(kPageW, kPageH, QImage::Format_BGR888);
    page.fill(QColor(245, 240, 230));
    QPainter p(&page);
    for (int y = 200; y < kPageH - 200; y += 50)
        for (int x = 200; x < kPageW - 200; x += 37)
            p.fillRect(x, y, 25 + (x * 7 + y) % 9, 30, QColor(20 + x % 200, 40, 120));
    return page;
}

void BM_PlainCopy(benchmark::State& state)
{
    const QImage page = MakePage();
    for (auto _ : state) {
        QImage copy = page.copy();
        benchmark::DoNotOptimize(copy.constBits());
    }
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

void BM_PreviewRecompute(benchmark::State& state)
{
    const QImage page = MakePage();
    TPreviewCache cache;
    int contrast = 1;
    cache.Adjusted(page, contrast, 10); // the page bitmap is made once per page
    for (auto _ : state) {
        contrast = contrast % 100 + 1;
        benchmark::DoNotOptimize(cache.Adjusted(page, contrast, 10).constBits());
    }
}
BENCHMARK(BM_PreviewRecompute)->Unit(benchmark::kMillisecond);

void BM_TrackBarStep(benchmark::State& state)
{
    TmdVelmaroWorkValue wv;
    wv.Setdictionary3(std::make_unique<TScanInfoList>());
    TScanInfo& r = wv.dictionary3()->AddNew();
    r.CropPos() = TRectangle(0, 0, kPageW, kPageH);
    TPageView view;
    view.resize(900, 700);
    view.show();
    TPageListModel pages;
    pages.AppendPage(0, QString(), QString());
    bool noRefre = false;
    TEditHost host;
    host.View = [&]() -> TPageView& { return view; };
    host.Pages = [&]() -> TPageListModel& { return pages; };
    host.WorkValue = [&]() -> TmdVelmaroWorkValue& { return wv; };
    host.SelectedRow = [] { return 0; };
    host.SelectedRows = [] { return QList<int>{0}; };
    host.NoRefre = [&]() -> bool& { return noRefre; };
    host.SaveCardActive = [] { return false; };
    host.SaveColorIndex = [] { return 2; };
    host.ShowCurImage = [] {};
    QWidget edit, brush;
    TPageEditing editing(host, &edit, &brush);
    view.SetImage(MakePage());
    editing.PageShown(r);
    view.SetZoomMode(TZoomMode::FitToHeight);
    QCoreApplication::processEvents();
    view.RefineNow();
    QImage target(view.viewport()->size(), QImage::Format_RGB32);
    int v = 1;
    for (auto _ : state) {
        v = v % 100 + 1;
        editing.EditCard()->tbContrast->setValue(v);
        view.viewport()->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    // One recomputation per step, or the step measured nothing.
    state.counters["builds_per_step"] =
        double(editing.CropFrame().Cache().Builds()) / double(state.iterations());
}
BENCHMARK(BM_TrackBarStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
