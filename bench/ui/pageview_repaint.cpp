// One repaint of the page view at fit to height, for an A4 page at 300 dpi
// (2480 x 3508), against painting the same page with a plain
// QPainter::drawImage scaled into the same viewport. Run without a display:
//   QT_QPA_PLATFORM=offscreen pageview_bench
// Compare BM_PageView* with BM_PlainDrawImage* of the same page kind (1-bit or
// colour) in the same run. Times are wall times: Qt scales and converts large
// images on its thread pool, which the main thread's CPU time does not show.
#include "TPageView.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kPageW = 2480, kPageH = 3508;
const QSize kViewport(900, 700);

// A page with print on it: lines of "text" blocks on white.
QImage MakePage(bool colour)
{
    QImage page(kPageW, kPageH, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        for (int y = 200; y < kPageH - 200; y += 50)
            for (int x = 200; x < kPageW - 200; x += 37)
                p.fillRect(x, y, 25 + (x * 7 + y) % 9, 30, colour ? QColor(20 + x % 200, 40, 120) : Qt::black);
    }
    // As the page sources hand pages over: blue-green-red or 1-bit.
    return colour ? page.convertToFormat(QImage::Format_BGR888)
                  : page.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

std::unique_ptr<TPageView> MakeView(const QImage& page)
{
    auto view = std::make_unique<TPageView>();
    view->setFrameShape(QFrame::NoFrame);
    view->resize(kViewport);
    view->show();
    view->SetImage(page);
    view->SetZoomMode(TZoomMode::FitToHeight);
    QCoreApplication::processEvents();
    view->RefineNow();
    return view;
}

void BM_PageViewRepaintFitHeight(benchmark::State& state)
{
    const auto view = MakeView(MakePage(state.range(0) != 0));
    QImage target(view->viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        view->viewport()->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetLabel(state.range(0) ? "colour" : "1-bit");
}
BENCHMARK(BM_PageViewRepaintFitHeight)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The repaint right after a zoom change, before the smooth copy exists.
void BM_PageViewRepaintWhileZooming(benchmark::State& state)
{
    const auto view = MakeView(MakePage(state.range(0) != 0));
    view->SetZoom(view->Zoom() + 1);
    QImage target(view->viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        view->viewport()->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetLabel(state.range(0) ? "colour" : "1-bit");
}
BENCHMARK(BM_PageViewRepaintWhileZooming)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Showing a new page: conversion for display, fit, smooth copy, one repaint.
void BM_PageViewShowPage(benchmark::State& state)
{
    const QImage page = MakePage(state.range(0) != 0);
    const auto view = MakeView(page);
    QImage target(view->viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        view->SetImage(page);
        view->RefineNow();
        view->viewport()->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetLabel(state.range(0) ? "colour" : "1-bit");
}
BENCHMARK(BM_PageViewShowPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the whole page drawn scaled into the same rectangle, smoothly,
// on every repaint (the 1-bit page already converted to 32 bits, as a
// QPixmap would hold it).
void BM_PlainDrawImage(benchmark::State& state)
{
    const QImage page = MakePage(state.range(0) != 0).convertToFormat(QImage::Format_RGB32);
    const auto view = MakeView(page);
    const QRectF targetRect = view->BmpToScr(QRectF(page.rect()));
    QImage target(view->viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&target);
        p.fillRect(target.rect(), Qt::white);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(targetRect, page);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetLabel(state.range(0) ? "colour" : "1-bit");
}
BENCHMARK(BM_PlainDrawImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
