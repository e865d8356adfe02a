// The page view: zoom steps, fits, coordinates against what is painted, the
// empty page, resizing, wheel and keys, layer dragging, modes and the
// brush-tool slot.
#include "AreaScale.h"
#include "TLayerDragTool.h"
#include "TPageView.h"
#include "TPageViewTool.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Pixel colour of 16 x 16 block (bx, by) of BlockImage.
QRgb BlockColour(int bx, int by)
{
    return qRgb((bx * 37) % 256, (by * 59) % 256, ((bx + by) * 23 + 40) % 256);
}

// A page of uniform 16 x 16 blocks, each of its own colour: a pixel taken
// near a block's centre shows which page block the view painted there.
QImage BlockImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, BlockColour(x / 16, y / 16));
    return img;
}

QImage WhiteMono(int w, int h)
{
    QImage img(w, h, QImage::Format_Mono);
    img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    img.fill(1);
    return img;
}

struct TViewFixture {
    std::unique_ptr<TPageView> View;
    TViewFixture(int w, int h)
        : View(std::make_unique<TPageView>())
    {
        View->resize(w, h);
        View->show();
        Settle();
    }
    // Lets the scroll bars appear or vanish (Qt does that in a queued call).
    void Settle() const
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // The viewport as painted, one pixel per logical pixel: on a
    // high-density screen (QT_SCALE_FACTOR=2) each logical pixel is the mean
    // of the device pixels it covers.
    QImage Grab() const
    {
        QImage shot = View->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int n = qRound(shot.devicePixelRatio());
        if (n <= 1)
            return shot;
        const QSize logical = View->viewport()->size();
        QImage out(logical, QImage::Format_RGB32);
        for (int y = 0; y < logical.height(); ++y)
            for (int x = 0; x < logical.width(); ++x) {
                int r = 0, g = 0, b = 0;
                for (int dy = 0; dy < n; ++dy)
                    for (int dx = 0; dx < n; ++dx) {
                        const QRgb px = shot.pixel(x * n + dx, y * n + dy);
                        r += qRed(px);
                        g += qGreen(px);
                        b += qBlue(px);
                    }
                const int d = n * n;
                out.setPixel(x, y, qRgb((r + d / 2) / d, (g + d / 2) / d, (b + d / 2) / d));
            }
        return out;
    }
    QPoint ScreenPixel(QPointF pagePos) const
    {
        const QPointF s = View->BmpToScr(pagePos);
        return {int(std::floor(s.x())), int(std::floor(s.y()))};
    }
};

// Paints a 3 x 3 black square at a left-button press.
class TStampTool : public TPageViewTool {
public:
    int Presses = 0, Moves = 0, Releases = 0;
    QPointF LastPos;
    bool MousePress(TPageView& view, const TPageViewMouse& mouse) override
    {
        if (mouse.Button != Qt::LeftButton || !view.HasPage())
            return false;
        ++Presses;
        LastPos = mouse.Page;
        QImage& img = view.BeginImageEdit();
        const QRect r(int(mouse.Page.x()) - 1, int(mouse.Page.y()) - 1, 3, 3);
        QPainter(&img).fillRect(r, Qt::black);
        view.EndImageEdit(r);
        return true;
    }
    void MouseMove(TPageView&, const TPageViewMouse& mouse) override { ++Moves; LastPos = mouse.Page; }
    void MouseRelease(TPageView&, const TPageViewMouse& mouse) override { ++Releases; LastPos = mouse.Page; }
};

void SendWheel(QWidget* viewport, QPointF at, int delta, Qt::KeyboardModifiers mods)
{
    QWheelEvent ev(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &ev);
}

} // namespace

class TestPageView : public QObject {
    Q_OBJECT

private slots:
    void zoomSteps_data();
    void zoomSteps();
    void zoomOutStopsAtPositiveMinimum();
    void fitModes_data();
    void fitModes();
    void zoom100DrawsPagePixelsOneToOne();
    void conversionAgreesWithPainting_data();
    void conversionAgreesWithPainting();
    void zoomedOutOneBitPageIsAreaAveraged();
    void shrinkGrayAreaAverage_data();
    void shrinkGrayAreaAverage();
    void emptyPageAndClear();
    void resizeKeepsFitOrZoom();
    void fitSurvivesResizesAndScrollBars_data();
    void fitSurvivesResizesAndScrollBars();
    void zoomModeSurvivesPageChange();
    void wheelAndKeys();
    void draggingLayers_data();
    void draggingLayers();
    void moveSizeHandlerAdjustsProposal();
    void hiddenBoxOrSaveModeDoNotMoveTheFrame();
    void saveModeClicksZoomAtTheMouse();
    void modesSetLayersAndPainting();
    void drawLayerHandlerPaintsFrameLayer();
    void brushToolGetsTheStrokes();
    void replaceImageKeepsLayers();
    void realPageFromCorpus();
    void whitePageStandsOutFromTheView();
    void gripsAreLargeAndACornerWinsNearIt_data();
    void gripsAreLargeAndACornerWinsNearIt();
};

void TestPageView::zoomSteps_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("plus");
    QTest::addColumn<double>("minus");
    QTest::addRow("95") << 95.0 << 100.0 << 90.0;
    QTest::addRow("100") << 100.0 << 110.0 << 90.0;
    QTest::addRow("105") << 105.0 << 110.0 << 100.0;
    QTest::addRow("109.9") << 109.9 << 110.0 << 100.0;
    QTest::addRow("100.5") << 100.5 << 110.0 << 90.0;
    QTest::addRow("fit 21.21") << 21.21 << 30.0 << 20.0;
    QTest::addRow("10 reaches 0") << 10.0 << 20.0 << 0.0;
    QTest::addRow("5") << 5.0 << 10.0 << 0.0;
    QTest::addRow("1234.56") << 1234.56 << 1240.0 << 1230.0;
}

void TestPageView::zoomSteps()
{
    QFETCH(double, value);
    QFETCH(double, plus);
    QFETCH(double, minus);
    QCOMPARE(TPageView::NextZoomUp(value), plus);
    QCOMPARE(TPageView::NextZoomDown(value), minus);
}

void TestPageView::zoomOutStopsAtPositiveMinimum()
{
    TViewFixture f(300, 300);
    f.View->SetImage(BlockImage(100, 100));
    f.View->SetZoom(30);
    QList<double> seen;
    for (int i = 0; i < 4; ++i) {
        f.View->ZoomOut();
        seen << f.View->Zoom();
    }
    QCOMPARE(seen, (QList<double>{20, 10, TPageView::MinZoom, TPageView::MinZoom}));
    QVERIFY(TPageView::MinZoom > 0);
    f.View->ZoomIn();
    QCOMPARE(f.View->Zoom(), 10.0);
    // A typed 0 or negative value is kept at the minimum, too.
    f.View->SetZoom(0);
    QCOMPARE(f.View->Zoom(), TPageView::MinZoom);
    f.View->SetZoom(-20);
    QCOMPARE(f.View->Zoom(), TPageView::MinZoom);
}

void TestPageView::fitModes_data()
{
    QTest::addColumn<QSize>("page");
    QTest::addColumn<QSize>("view");
    QTest::addColumn<bool>("toWidth");
    QTest::addColumn<double>("zoom"); // -1: depends on the scroll bar's width
    QTest::addRow("portrait, height") << QSize(400, 800) << QSize(300, 300) << false << 37.5;
    QTest::addRow("portrait, width, vertical bar") << QSize(400, 800) << QSize(300, 300) << true << -1.0;
    QTest::addRow("landscape, width") << QSize(800, 400) << QSize(300, 300) << true << 37.5;
    QTest::addRow("landscape, height, horizontal bar") << QSize(800, 400) << QSize(300, 300) << false << -1.0;
    QTest::addRow("small page stretched up") << QSize(50, 40) << QSize(300, 300) << true << 600.0;
    QTest::addRow("A4 300 dpi, height") << QSize(2480, 3508) << QSize(900, 700) << false << 70000.0 / 3508;
}

// A fit makes the page span the viewport in that direction, with no scroll
// bar range left in it.
void TestPageView::fitModes()
{
    QFETCH(QSize, page);
    QFETCH(QSize, view);
    QFETCH(bool, toWidth);
    QFETCH(double, zoom);
    TViewFixture f(view.width(), view.height());
    f.View->SetImage(WhiteMono(page.width(), page.height()));
    QSignalSpy zoomSpy(f.View.get(), &TPageView::ZoomChanged);
    f.View->SetZoomMode(toWidth ? TZoomMode::FitToWidth : TZoomMode::FitToHeight);
    f.Settle();
    QCOMPARE(f.View->GetCurrentZoom(), f.View->Zoom());
    if (zoom > 0)
        QVERIFY2(qAbs(f.View->Zoom() - zoom) < 1e-9, qPrintable(QString::number(f.View->Zoom())));
    QVERIFY(!zoomSpy.isEmpty());
    QCOMPARE(zoomSpy.last().at(0).toDouble(), f.View->Zoom());

    const QRectF onScreen = f.View->BmpToScr(QRectF(QPointF(0, 0), QSizeF(page)));
    const QSize vp = f.View->viewport()->size();
    if (toWidth) {
        QVERIFY2(qAbs(onScreen.width() - vp.width()) <= 1.0, qPrintable(QString::number(onScreen.width())));
        QCOMPARE(f.View->horizontalScrollBar()->maximum(), 0);
        QVERIFY(onScreen.height() <= vp.height() || f.View->verticalScrollBar()->isVisible());
    } else {
        QVERIFY2(qAbs(onScreen.height() - vp.height()) <= 1.0, qPrintable(QString::number(onScreen.height())));
        QCOMPARE(f.View->verticalScrollBar()->maximum(), 0);
        QVERIFY(onScreen.width() <= vp.width() || f.View->horizontalScrollBar()->isVisible());
    }
}

void TestPageView::zoom100DrawsPagePixelsOneToOne()
{
    TViewFixture f(200, 150);
    QImage page(500, 400, QImage::Format_RGB32);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            page.setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y * 3) % 256));
    f.View->SetImage(page);
    f.View->SetZoomMode(TZoomMode::FitToHeight);
    f.View->Zoom100();
    QCOMPARE(f.View->ZoomMode(), TZoomMode::Zoom);
    QCOMPARE(f.View->Zoom(), 100.0);
    f.Settle();
    f.View->SetScrollPos(QPoint(123, 77));
    QCOMPARE(f.View->ScrollPos(), QPoint(123, 77));
    const QImage shot = f.Grab();
    const QSize vp = f.View->viewport()->size();
    QCOMPARE(shot.copy(0, 0, vp.width(), vp.height()),
             page.copy(123, 77, vp.width(), vp.height()));
}

void TestPageView::conversionAgreesWithPainting_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<bool>("refined");
    QTest::addColumn<QImage::Format>("format"); // of the page given to the view
    const auto rgb32 = QImage::Format_RGB32, bgr = QImage::Format_BGR888, rgb = QImage::Format_RGB888;
    QTest::newRow("25 percent, centred, fast") << 25.0 << QPoint(0, 0) << false << rgb32;
    QTest::newRow("25 percent, centred, smooth") << 25.0 << QPoint(0, 0) << true << rgb32;
    QTest::newRow("37.5 percent, smooth, page as BGR") << 37.5 << QPoint(0, 0) << true << bgr;
    QTest::newRow("100 percent, scrolled, page as BGR") << 100.0 << QPoint(150, 90) << true << bgr;
    QTest::newRow("250 percent, scrolled, page as RGB") << 250.0 << QPoint(700, 500) << true << rgb;
    QTest::newRow("400 percent, scrolled far") << 400.0 << QPoint(2100, 1500) << true << rgb32;
}

// Round trips between page and screen, and the painted pixel at the screen
// position of a page block's centre is that block's colour.
void TestPageView::conversionAgreesWithPainting()
{
    QFETCH(double, zoom);
    QFETCH(QPoint, scroll);
    QFETCH(bool, refined);
    QFETCH(QImage::Format, format);
    TViewFixture f(320, 240);
    const QImage page = BlockImage(640, 480);
    f.View->SetImage(page.convertToFormat(format));
    f.View->SetZoom(zoom);
    f.Settle();
    f.View->SetScrollPos(scroll);
    QCOMPARE(f.View->ScrollPos(), scroll);
    if (refined)
        f.View->RefineNow();
    QCOMPARE(f.View->IsRefined(), refined || zoom >= 100);

    for (QPointF p : {QPointF(0, 0), QPointF(17.25, 3.5), QPointF(639.75, 479.5), QPointF(333, 222)}) {
        const QPointF s = f.View->BmpToScr(p);
        const QPointF back = f.View->ScrToBmp(s);
        QVERIFY(qAbs(back.x() - p.x()) < 1e-9 && qAbs(back.y() - p.y()) < 1e-9);
        QCOMPARE(f.View->XBmp2Scr(p.x()), s.x());
        QCOMPARE(f.View->YBmp2Scr(p.y()), s.y());
        QVERIFY(qAbs(f.View->XScr2Bmp(s.x()) - p.x()) < 1e-9);
    }
    // A page smaller than the viewport sits in its middle.
    const QRectF pageOnScreen = f.View->BmpToScr(QRectF(page.rect()));
    const QSize vp = f.View->viewport()->size();
    if (pageOnScreen.width() < vp.width())
        QVERIFY(qAbs(pageOnScreen.left() - (vp.width() - pageOnScreen.right())) <= 1);
    if (pageOnScreen.height() < vp.height())
        QVERIFY(qAbs(pageOnScreen.top() - (vp.height() - pageOnScreen.bottom())) <= 1);

    const QRectF r(16, 32, 48, 64);
    const QRectF rs = f.View->BmpToScr(r);
    QVERIFY(qAbs(rs.width() - 48 * zoom / 100) < 1e-9);
    QCOMPARE(f.View->ScrToBmp(rs), r);

    const QImage shot = f.Grab();
    int checked = 0;
    for (int by = 0; by < 30; ++by)
        for (int bx = 0; bx < 40; ++bx) {
            const QPoint at = f.ScreenPixel(QPointF(bx * 16 + 8, by * 16 + 8));
            if (!shot.rect().adjusted(0, 0, -1, -1).contains(at))
                continue;
            ++checked;
            if (shot.pixel(at) != BlockColour(bx, by))
                QFAIL(qPrintable(QString("block %1,%2 at screen %3,%4: %5 instead of %6")
                                     .arg(bx).arg(by).arg(at.x()).arg(at.y())
                                     .arg(shot.pixel(at), 0, 16).arg(BlockColour(bx, by), 0, 16)));
        }
    QVERIFY(checked > 0);
}

// Thin lines must not vanish or turn to stripes when a 1-bit page is shown
// small: the smooth copy averages them to an even grey.
void TestPageView::zoomedOutOneBitPageIsAreaAveraged()
{
    TViewFixture f(400, 400);
    QImage page = WhiteMono(800, 800);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); x += 4)
            page.setPixel(x, y, 0);
    f.View->SetImage(page);
    QCOMPARE(f.View->Image().format(), QImage::Format_Mono);
    f.View->SetZoom(25);
    QVERIFY(!f.View->IsRefined());
    QTRY_VERIFY_WITH_TIMEOUT(f.View->IsRefined(), 2000); // refined after a short delay
    const QImage shot = f.Grab();
    const QRect pageOnScreen = f.View->BmpToScr(QRectF(0, 0, 800, 800)).toRect().adjusted(1, 1, -1, -1);
    int lo = 255, hi = 0;
    for (int y = pageOnScreen.top(); y <= pageOnScreen.bottom(); ++y)
        for (int x = pageOnScreen.left(); x <= pageOnScreen.right(); ++x) {
            const int g = qGray(shot.pixel(x, y));
            lo = qMin(lo, g);
            hi = qMax(hi, g);
        }
    QVERIFY2(lo >= 170 && hi <= 210, qPrintable(QString("grey from %1 to %2").arg(lo).arg(hi)));
}

void TestPageView::shrinkGrayAreaAverage_data()
{
    QTest::addColumn<QList<int>>("row"); // one source row of grey levels
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("expected");
    QTest::addRow("halves") << QList<int>{0, 255, 100, 50} << 2 << QList<int>{128, 75};
    // 3 -> 2: the middle pixel is shared, half to each side.
    QTest::addRow("shared pixel") << QList<int>{0, 90, 240} << 2 << QList<int>{30, 190};
    QTest::addRow("flat area stays exact") << QList<int>{200, 200, 200, 200, 200, 200, 200} << 3
                                           << QList<int>{200, 200, 200};
    QTest::addRow("one pixel") << QList<int>{10, 20, 30, 40, 50} << 1 << QList<int>{30};
    QTest::addRow("same size") << QList<int>{7, 250, 3} << 3 << QList<int>{7, 250, 3};
}

void TestPageView::shrinkGrayAreaAverage()
{
    QFETCH(QList<int>, row);
    QFETCH(int, width);
    QFETCH(QList<int>, expected);
    // Two equal rows shrunk to one: the vertical pass must keep the values.
    QImage gray(int(row.size()), 2, QImage::Format_Grayscale8);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < row.size(); ++x)
            gray.scanLine(y)[x] = uchar(row[x]);
    const QImage out = ShrinkGrayAreaAverage(gray, width, 1);
    QCOMPARE(out.size(), QSize(width, 1));
    QCOMPARE(out.format(), QImage::Format_RGB32);
    QList<int> got;
    for (int x = 0; x < width; ++x) {
        const QRgb px = out.pixel(x, 0);
        QCOMPARE(qRed(px), qBlue(px));
        got << qRed(px);
    }
    QCOMPARE(got, expected);
}

void TestPageView::emptyPageAndClear()
{
    TViewFixture f(300, 300);
    QSignalSpy changed(f.View.get(), &TPageView::ImageChanged);
    QVERIFY(!f.View->HasPage());
    QCOMPARE(f.View->LayersCount(), 0);
    QCOMPARE(f.View->AddLayer(QRectF(0, 0, 10, 10)), -1);

    f.View->ShowEmptyPage(QSize(100, 200));
    QVERIFY(f.View->HasPage());
    QVERIFY(f.View->IsEmptyPage());
    QCOMPARE(f.View->PageSize(), QSize(100, 200));
    QCOMPARE(f.View->LayersCount(), 1);
    QCOMPARE(f.View->AddLayer(QRectF(0, 0, 100, 200)), 1);
    QCOMPARE(changed.count(), 1);
    f.View->SetZoom(100);
    const QImage shot = f.Grab();
    const QRect onScreen = f.View->BmpToScr(QRectF(0, 0, 100, 200)).toRect();
    QCOMPARE(shot.pixel(onScreen.center()), qRgb(255, 255, 255));
    // The page's edge is drawn, so an empty page is not mistaken for no page.
    QVERIFY(shot.pixel(onScreen.left(), onScreen.center().y()) != qRgb(255, 255, 255));

    f.View->ShowEmptyPage();
    QVERIFY(f.View->PageSize().height() > f.View->PageSize().width());

    f.View->SetImage(BlockImage(64, 64));
    QVERIFY(!f.View->IsEmptyPage());
    f.View->SetImage(QImage()); // the same as Clear()
    QVERIFY(!f.View->HasPage());
    QCOMPARE(f.View->LayersCount(), 0);
    const QImage blank = f.Grab();
    QCOMPARE(blank.pixel(150, 150), qRgb(255, 255, 255));
}

void TestPageView::resizeKeepsFitOrZoom()
{
    TViewFixture f(300, 300);
    f.View->SetImage(WhiteMono(400, 800));
    f.View->SetZoomMode(TZoomMode::FitToHeight);
    QCOMPARE(f.View->Zoom(), 37.5);
    QSignalSpy spy(f.View.get(), &TPageView::ZoomChanged);
    f.View->resize(500, 600);
    f.Settle();
    QCOMPARE(f.View->Zoom(), 75.0);
    QVERIFY(!spy.isEmpty());
    QCOMPARE(spy.last().at(0).toDouble(), 75.0);

    // A fixed zoom stays, and the page point in the middle stays there.
    f.View->SetImage(BlockImage(1000, 1000));
    f.View->SetZoom(200);
    f.Settle();
    f.View->CenterOn(QPointF(500, 400));
    f.View->resize(400, 350);
    f.Settle();
    QCOMPARE(f.View->Zoom(), 200.0);
    const QSize vp = f.View->viewport()->size();
    const QPointF middle = f.View->ScrToBmp(QPointF(vp.width() / 2.0, vp.height() / 2.0));
    QVERIFY2(qAbs(middle.x() - 500) <= 1 && qAbs(middle.y() - 400) <= 1,
             qPrintable(QString("%1,%2").arg(middle.x()).arg(middle.y())));
}

void TestPageView::fitSurvivesResizesAndScrollBars_data()
{
    QTest::addColumn<bool>("toWidth");
    QTest::addRow("fit to height") << false;
    QTest::addRow("fit to width") << true;
}

// Through a row of sizes (the page strip widened and narrowed, the bar across
// the other direction coming and going, sizes at the edge where the bar's own
// room decides), a fit leaves the whole page visible in its direction, with
// no scroll bar there, and shows the bar across only when the page is too
// long for the view.
void TestPageView::fitSurvivesResizesAndScrollBars()
{
    QFETCH(bool, toWidth);
    // Sizes for the height fit of a landscape page of 800 x 400; the width
    // fit runs the same with the page and the sizes turned.
    const QSize page(800, 400);
    const QList<QSize> sizes = {{300, 300}, {700, 300}, {300, 300}, {605, 300}, {300, 300},
                                {601, 300}, {590, 300}, {300, 300}, {599, 301}, {900, 450},
                                {450, 450}, {1200, 250}, {480, 250}, {500, 251}, {640, 320}};
    const auto turned = [toWidth](QSize s) { return toWidth ? s.transposed() : s; };
    TViewFixture f(turned(sizes.front()).width(), turned(sizes.front()).height());
    f.View->SetImage(BlockImage(turned(page).width(), turned(page).height()));
    f.View->SetZoomMode(toWidth ? TZoomMode::FitToWidth : TZoomMode::FitToHeight);
    f.Settle();
    for (const QSize& size : sizes) {
        f.View->resize(turned(size));
        f.Settle();
        const QString at = QString("at %1 x %2").arg(size.width()).arg(size.height());
        // Work in the height fit's terms: "along" is the fitted direction.
        QScrollBar* alongBar = toWidth ? f.View->horizontalScrollBar() : f.View->verticalScrollBar();
        QScrollBar* acrossBar = toWidth ? f.View->verticalScrollBar() : f.View->horizontalScrollBar();
        const QSize vp = turned(f.View->viewport()->size());
        const QRectF shown = f.View->BmpToScr(QRectF(QPointF(0, 0), QSizeF(turned(page))));
        const QRectF onScreen = toWidth ? QRectF(shown.y(), shown.x(), shown.height(), shown.width()) : shown;
        QVERIFY2(!alongBar->isVisible(), qPrintable(at));
        QVERIFY2(alongBar->maximum() == 0, qPrintable(at));
        QVERIFY2(onScreen.top() >= -0.5 && onScreen.bottom() <= vp.height() + 0.5,
                 qPrintable(QString("%1: page %2..%3 in %4").arg(at).arg(onScreen.top())
                                .arg(onScreen.bottom()).arg(vp.height())));
        // Fitted: the page spans the view, less at most the bar's room.
        const int barRoom = toWidth ? acrossBar->sizeHint().width() : acrossBar->sizeHint().height();
        QVERIFY2(onScreen.height() >= vp.height() - barRoom - 1, qPrintable(at));
        // The bar across is there exactly when the page is wider than the view.
        const bool wider = std::lround(onScreen.width()) > vp.width();
        QVERIFY2(acrossBar->isVisible() == wider,
                 qPrintable(QString("%1: bar %2, page %3 wide in %4").arg(at).arg(acrossBar->isVisible())
                                .arg(onScreen.width()).arg(vp.width())));
        QCOMPARE(acrossBar->maximum(), wider ? std::lround(onScreen.width()) - vp.width() : 0);
    }
}

void TestPageView::zoomModeSurvivesPageChange()
{
    TViewFixture f(300, 300);
    f.View->SetImage(WhiteMono(800, 400));
    f.View->SetZoomMode(TZoomMode::FitToWidth);
    QCOMPARE(f.View->Zoom(), 37.5);
    f.View->SetImage(WhiteMono(1200, 300)); // the next page is fitted again
    QCOMPARE(f.View->Zoom(), 25.0);
    QCOMPARE(f.View->ZoomMode(), TZoomMode::FitToWidth);

    f.View->SetZoom(150);
    f.Settle();
    f.View->SetScrollPos(QPoint(200, 100));
    f.View->SetImage(BlockImage(900, 900));
    f.Settle();
    QCOMPARE(f.View->Zoom(), 150.0);
    QCOMPARE(f.View->ScrollPos(), QPoint(0, 0)); // a new page starts at its top-left
}

void TestPageView::wheelAndKeys()
{
    TViewFixture f(300, 300);
    f.View->SetImage(BlockImage(1000, 1000));
    f.View->SetZoomMode(TZoomMode::FitToHeight);
    f.Settle();
    const double fitted = f.View->Zoom();
    QSignalSpy modeSpy(f.View.get(), &TPageView::ZoomModeChanged);

    // Plain wheel scrolls and does not zoom.
    f.View->SetZoom(100);
    f.Settle();
    modeSpy.clear();
    SendWheel(f.View->viewport(), QPointF(50, 50), -120, Qt::NoModifier);
    QCOMPARE(f.View->Zoom(), 100.0);
    QVERIFY(f.View->ScrollPos().y() > 0);

    // Ctrl+wheel steps the zoom and keeps the page point under the mouse.
    f.View->SetZoomMode(TZoomMode::FitToHeight);
    f.Settle();
    modeSpy.clear();
    const QPointF mouse(200, 120);
    const QPointF under = f.View->ScrToBmp(mouse);
    SendWheel(f.View->viewport(), mouse, 120, Qt::ControlModifier);
    QCOMPARE(f.View->Zoom(), TPageView::NextZoomUp(fitted));
    QCOMPARE(f.View->ZoomMode(), TZoomMode::Zoom);
    QCOMPARE(modeSpy.count(), 1);
    f.Settle();
    const QPointF after = f.View->BmpToScr(under);
    QVERIFY2(qAbs(after.x() - mouse.x()) <= 1 && qAbs(after.y() - mouse.y()) <= 1,
             qPrintable(QString("%1,%2").arg(after.x()).arg(after.y())));
    SendWheel(f.View->viewport(), mouse, -240, Qt::ControlModifier);
    const double twoDown = TPageView::NextZoomDown(TPageView::NextZoomDown(TPageView::NextZoomUp(fitted)));
    QCOMPARE(f.View->Zoom(), twoDown);
    // A touchpad's fractions of a notch add up to one step.
    for (int i = 0; i < 3; ++i)
        SendWheel(f.View->viewport(), mouse, 40, Qt::ControlModifier);
    QCOMPARE(f.View->Zoom(), TPageView::NextZoomUp(twoDown));

    QTest::keyClick(f.View.get(), Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(f.View->Zoom(), 100.0);
    QTest::keyClick(f.View.get(), Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(f.View->Zoom(), 110.0);
    QTest::keyClick(f.View.get(), Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(f.View.get(), Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(f.View->Zoom(), 90.0);
}

void TestPageView::draggingLayers_data()
{
    // A 200 x 150 page at 100 % in a 400 x 300 view; the frame starts at
    // (50, 50) 100 x 50. Mouse positions are page pixels.
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QRectF>("expected");
    QTest::addColumn<int>("event"); // TLayerMoveSizeEvent
    const int moving = int(TLayerMoveSizeEvent::Moving), resizing = int(TLayerMoveSizeEvent::Resizing);
    QTest::addRow("move inside") << QPointF(100, 75) << QPointF(110, 70) << QRectF(60, 45, 100, 50) << moving;
    QTest::addRow("move past the right edge") << QPointF(100, 75) << QPointF(400, 75) << QRectF(100, 50, 100, 50) << moving;
    QTest::addRow("move past top-left") << QPointF(100, 75) << QPointF(-300, -300) << QRectF(0, 0, 100, 50) << moving;
    QTest::addRow("move past the bottom") << QPointF(100, 75) << QPointF(100, 500) << QRectF(50, 100, 100, 50) << moving;
    QTest::addRow("left grip past the left edge keeps the right edge")
        << QPointF(50, 75) << QPointF(-100, 75) << QRectF(0, 50, 150, 50) << resizing;
    QTest::addRow("bottom-right grip past the corner")
        << QPointF(150, 100) << QPointF(900, 900) << QRectF(50, 50, 150, 100) << resizing;
    QTest::addRow("top grip") << QPointF(100, 50) << QPointF(100, 20) << QRectF(50, 20, 100, 80) << resizing;
    QTest::addRow("right grip past the left edge keeps one pixel")
        << QPointF(150, 75) << QPointF(-100, 75) << QRectF(50, 50, 1, 50) << resizing;
}

void TestPageView::draggingLayers()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(QRectF, expected);
    QFETCH(int, event);
    TViewFixture f(400, 300);
    f.View->SetImage(WhiteMono(200, 150));
    f.View->SetZoom(100);
    QCOMPARE(f.View->AddLayer(QRectF(50, 50, 100, 50)), 1);
    f.View->SetMode(TPageViewMode::Edit);
    f.Settle();
    QList<int> events;
    f.View->SetLayerMoveSizeHandler([&](int layer, TLayerMoveSizeEvent ev, double&, double&, double&, double&) {
        QCOMPARE(layer, 1);
        events << int(ev);
    });
    QSignalSpy changed(f.View.get(), &TPageView::LayerChanged);
    QWidget* vp = f.View->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, f.View->BmpToScr(from).toPoint());
    QTest::mouseMove(vp, f.View->BmpToScr((from + to) / 2).toPoint());
    QTest::mouseMove(vp, f.View->BmpToScr(to).toPoint());
    QTest::mouseRelease(vp, Qt::LeftButton, {}, f.View->BmpToScr(to).toPoint());
    QCOMPARE(f.View->LayerRect(1), expected);
    QCOMPARE(events, (QList<int>{event, event}));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(f.View->LayerRect(0), QRectF(0, 0, 200, 150)); // the page layer never moves
}

void TestPageView::moveSizeHandlerAdjustsProposal()
{
    TViewFixture f(400, 300);
    f.View->SetImage(WhiteMono(200, 150));
    f.View->SetZoom(200);
    f.View->AddLayer(QRectF(10, 10, 40, 30));
    f.Settle();
    QRectF proposed;
    // Like the crop frame's recording: whole pixels only.
    f.View->SetLayerMoveSizeHandler([&](int, TLayerMoveSizeEvent, double& x, double& y, double& w, double& h) {
        proposed = QRectF(x, y, w, h);
        x = std::round(x);
        y = std::round(y);
    });
    QWidget* vp = f.View->viewport();
    const QPoint start = f.View->BmpToScr(QPointF(30, 25)).toPoint();
    QTest::mousePress(vp, Qt::LeftButton, {}, start);
    QTest::mouseMove(vp, start + QPoint(7, 3)); // 3.5 and 1.5 page pixels at 200 %
    QTest::mouseRelease(vp, Qt::LeftButton, {}, start + QPoint(7, 3));
    QCOMPARE(proposed, QRectF(13.5, 11.5, 40, 30));
    QCOMPARE(f.View->LayerRect(1), QRectF(14, 12, 40, 30));
}

// With the crop switched off the frame's box is hidden: a click on the page
// must not move, and so record, the whole-page frame. In the Save mode the
// left button scrolls instead.
void TestPageView::hiddenBoxOrSaveModeDoNotMoveTheFrame()
{
    TViewFixture f(200, 200);
    f.View->SetImage(WhiteMono(600, 600));
    f.View->SetZoom(100);
    f.View->AddLayer(QRectF(0, 0, 300, 300));
    f.Settle();
    int calls = 0;
    f.View->SetLayerMoveSizeHandler([&](int, TLayerMoveSizeEvent, double&, double&, double&, double&) { ++calls; });
    QWidget* vp = f.View->viewport();

    f.View->Layer(1).ShowBox = false;
    f.View->SetMode(TPageViewMode::Edit);
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(vp, QPoint(150, 150));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(150, 150));
    QCOMPARE(calls, 0);
    QCOMPARE(f.View->ScrollPos(), QPoint(0, 0)); // and the edit mode does not scroll

    f.View->Layer(1).ShowBox = true;
    f.View->SetMode(TPageViewMode::Save);
    QVERIFY(!f.View->Layer(1).ShowBox);
    f.View->SetScrollPos(QPoint(100, 100));
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(vp, QPoint(70, 60));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(70, 60));
    QCOMPARE(calls, 0);
    QCOMPARE(f.View->LayerRect(1), QRectF(0, 0, 300, 300));
    QCOMPARE(f.View->ScrollPos(), QPoint(130, 140));

    // The middle button pans in every mode.
    f.View->SetMode(TPageViewMode::Edit);
    QTest::mousePress(vp, Qt::MiddleButton, {}, QPoint(100, 100));
    QTest::mouseMove(vp, QPoint(110, 120));
    QTest::mouseRelease(vp, Qt::MiddleButton, {}, QPoint(110, 120));
    QCOMPARE(f.View->ScrollPos(), QPoint(120, 120));
}

void TestPageView::saveModeClicksZoomAtTheMouse()
{
    TViewFixture f(300, 300);
    f.View->SetImage(BlockImage(1000, 1000));
    f.View->AddLayer(QRectF(0, 0, 1000, 1000));
    f.View->SetZoomMode(TZoomMode::FitToHeight);
    f.View->SetMode(TPageViewMode::Save);
    f.Settle();
    const double fitted = f.View->Zoom();
    QSignalSpy modeSpy(f.View.get(), &TPageView::ZoomModeChanged);
    QWidget* vp = f.View->viewport();
    const QPoint at(220, 90);
    const QPointF under = f.View->ScrToBmp(at);

    QTest::mouseClick(vp, Qt::LeftButton, {}, at);
    QCOMPARE(f.View->Zoom(), TPageView::NextZoomUp(fitted));
    QCOMPARE(modeSpy.count(), 1);
    f.Settle();
    const QPointF stays = f.View->BmpToScr(under);
    QVERIFY2(qAbs(stays.x() - at.x()) <= 1 && qAbs(stays.y() - at.y()) <= 1,
             qPrintable(QString("%1,%2").arg(stays.x()).arg(stays.y())));
    QTest::mouseClick(vp, Qt::RightButton, {}, at);
    QCOMPARE(f.View->Zoom(), TPageView::NextZoomDown(TPageView::NextZoomUp(fitted)));

    // A drag scrolls and does not zoom; in the Edit mode a click does nothing.
    f.View->SetZoom(100);
    f.Settle();
    f.View->SetScrollPos(QPoint(0, 0));
    QTest::mousePress(vp, Qt::LeftButton, {}, at);
    QTest::mouseMove(vp, at - QPoint(30, 40));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, at - QPoint(30, 40));
    QCOMPARE(f.View->Zoom(), 100.0);
    QCOMPARE(f.View->ScrollPos(), QPoint(30, 40));
    f.View->SetMode(TPageViewMode::Edit);
    f.View->Layer(1).ShowBox = false;
    QTest::mouseClick(vp, Qt::LeftButton, {}, at);
    QTest::mouseClick(vp, Qt::RightButton, {}, at);
    QCOMPARE(f.View->Zoom(), 100.0);
}

void TestPageView::modesSetLayersAndPainting()
{
    TViewFixture f(300, 300);
    f.View->SetImage(BlockImage(200, 200));
    f.View->SetZoom(100);
    f.View->AddLayer(QRectF(40, 40, 80, 80));
    f.View->Layer(0).Opacity = 0.5;
    f.Settle();

    f.View->SetMode(TPageViewMode::Brush);
    QVERIFY(f.View->Layer(0).Visible);
    QCOMPARE(f.View->CurrentLayer(), 0);

    f.View->SetMode(TPageViewMode::Save);
    QVERIFY(!f.View->Layer(0).Visible);
    QVERIFY(!f.View->Layer(1).ShowBox);
    QCOMPARE(f.View->CurrentLayer(), 1);
    // Only the area inside the frame is painted, opaque.
    QImage shot = f.Grab();
    QCOMPARE(shot.pixel(f.ScreenPixel(QPointF(10, 10))), qRgb(255, 255, 255));
    QCOMPARE(shot.pixel(f.ScreenPixel(QPointF(56, 56))), BlockColour(3, 3));

    f.View->SetMode(TPageViewMode::Edit);
    f.View->Layer(1).ShowBox = true;
    QVERIFY(f.View->Layer(0).Visible);
    QCOMPARE(f.View->CurrentLayer(), 1);
    shot = f.Grab();
    // Outside the frame the page shows at half opacity over white, inside opaque.
    const QRgb half = shot.pixel(f.ScreenPixel(QPointF(10, 10)));
    QVERIFY(qAbs(qRed(half) - (qRed(BlockColour(0, 0)) + 255) / 2) <= 2);
    QCOMPARE(shot.pixel(f.ScreenPixel(QPointF(56, 56))), BlockColour(3, 3));
    // Grips: lime at the frame's corners.
    QCOMPARE(shot.pixel(f.ScreenPixel(QPointF(40, 40))), qRgb(0, 255, 0));
    QCOMPARE(shot.pixel(f.ScreenPixel(QPointF(120, 80))), qRgb(0, 255, 0));
}

void TestPageView::drawLayerHandlerPaintsFrameLayer()
{
    TViewFixture f(300, 300);
    const QImage page = BlockImage(200, 200);
    QImage inverted = page;
    inverted.invertPixels();
    f.View->SetImage(page);
    f.View->SetZoom(100);
    f.View->AddLayer(QRectF(40, 40, 80, 80));
    f.Settle();
    QList<int> painted;
    f.View->SetDrawLayerHandler([&](QPainter& p, int layer) {
        painted << layer;
        f.View->DrawPage(p, f.View->LayerRect(layer), &inverted);
        return true;
    });
    const QImage shot = f.Grab();
    QCOMPARE(painted, QList<int>{1});
    QCOMPARE(shot.pixel(f.ScreenPixel(QPointF(56, 56))), inverted.pixel(56, 56));
    QCOMPARE(shot.pixel(f.ScreenPixel(QPointF(10, 10))), page.pixel(10, 10));
    // No outline from the view when the handler paints the layer itself.
    QCOMPARE(shot.pixel(f.ScreenPixel(QPointF(60, 40))), inverted.pixel(60, 40));
}

void TestPageView::brushToolGetsTheStrokes()
{
    TViewFixture f(400, 400);
    const QImage original = WhiteMono(100, 100);
    f.View->SetImage(original);
    f.View->SetZoom(200);
    f.View->AddLayer(QRectF(0, 0, 100, 100));
    f.Settle();
    TStampTool tool;
    f.View->SetBrushTool(&tool);
    f.View->SetMode(TPageViewMode::Brush);
    QSignalSpy changed(f.View.get(), &TPageView::ImageChanged);
    QSignalSpy edited(f.View.get(), &TPageView::ImageEdited);
    QWidget* vp = f.View->viewport();

    for (int i = 0; i < 21; ++i) {
        const QPoint at = f.View->BmpToScr(QPointF(4 + i * 4 + 0.25, 10 + i * 3 + 0.25)).toPoint();
        QTest::mousePress(vp, Qt::LeftButton, {}, at);
        QTest::mouseMove(vp, at + QPoint(2, 2));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, at + QPoint(2, 2));
    }
    QCOMPARE(tool.Presses, 21);
    QCOMPARE(tool.Releases, 21);
    QVERIFY(tool.Moves >= 21);
    QCOMPARE(changed.count(), 21);
    QCOMPARE(QPointF(int(tool.LastPos.x()), int(tool.LastPos.y())), QPointF(85, 71));
    QCOMPARE(f.View->Image().pixel(4, 10), qRgb(0, 0, 0));
    QCOMPARE(f.View->Image().format(), QImage::Format_RGB32); // painting needs colour
    // Each edit tells an undo history what it changed.
    QCOMPARE(edited.count(), 21);
    QCOMPARE(edited.last().at(0).toRect(), QRect(83, 69, 3, 3)); // the last press at (84.25, 70.25)

    // The right button is not the brush's: a click paints nothing.
    const QImage painted = f.View->Image();
    const QPoint at = f.View->BmpToScr(QPointF(50.5, 50.5)).toPoint();
    QTest::mouseClick(vp, Qt::RightButton, {}, at);
    QCOMPARE(tool.Presses, 21);
    QCOMPARE(f.View->Image(), painted);

    // Without a tool, a press in the brush mode changes nothing.
    f.View->SetImage(original);
    f.View->SetBrushTool(nullptr);
    QTest::mouseClick(vp, Qt::LeftButton, {}, at);
    QCOMPARE(f.View->Image(), original);
}

void TestPageView::replaceImageKeepsLayers()
{
    TViewFixture f(300, 300);
    f.View->SetImage(BlockImage(200, 100));
    f.View->AddLayer(QRectF(10, 10, 50, 50));
    f.View->SetZoomMode(TZoomMode::FitToWidth);
    QSignalSpy changed(f.View.get(), &TPageView::ImageChanged);
    QSignalSpy replaced(f.View.get(), &TPageView::PageReplaced);
    f.View->ReplaceImage(BlockImage(100, 200)); // the page turned a quarter
    QCOMPARE(changed.count(), 1);
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(f.View->LayersCount(), 2);
    QCOMPARE(f.View->LayerRect(0), QRectF(0, 0, 100, 200));
    QCOMPARE(f.View->LayerRect(1), QRectF(10, 10, 50, 50));
    QCOMPARE(f.View->ZoomMode(), TZoomMode::FitToWidth);
    f.Settle();
    QVERIFY(qAbs(f.View->BmpToScr(QRectF(0, 0, 100, 200)).width() - f.View->viewport()->width()) <= 1);
}

void TestPageView::realPageFromCorpus()
{
    const QString file = QDir(QStringLiteral(VELMARO_CORPUS_DIR)).filePath("text/png/feyn.png");
    if (!QFileInfo::exists(file))
        QSKIP(qPrintable("corpus page not found: " + file));
    QImageReader reader(file);
    const QImage page = reader.read();
    QVERIFY2(!page.isNull(), qPrintable(reader.errorString()));
    TViewFixture f(900, 700);
    f.View->SetImage(page);
    f.View->SetZoomMode(TZoomMode::FitToHeight);
    f.View->RefineNow();
    f.Settle();
    QCOMPARE(f.View->Zoom(), 700.0 * 100 / page.height());
    const QImage shot = f.Grab();
    const QRect onScreen = f.View->BmpToScr(QRectF(page.rect())).toRect();
    QCOMPARE(onScreen.height(), 700);
    // The page shows its print: a fair share of the page area is dark, none
    // of the background beside it is.
    int dark = 0, total = 0, darkOutside = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) {
            const bool isDark = qGray(shot.pixel(x, y)) < 128;
            if (onScreen.contains(x, y)) {
                ++total;
                dark += isDark;
            } else {
                darkOutside += isDark;
            }
        }
    QVERIFY2(dark > total / 50 && dark < total / 2, qPrintable(QString("%1 of %2").arg(dark).arg(total)));
    QCOMPARE(darkOutside, 0);
}

void TestPageView::whitePageStandsOutFromTheView()
{
    // A white page on the white view: a border just outside its edges and
    // a shadow below and right of it; inside, the page stays white.
    TViewFixture f(400, 300);
    f.View->SetImage(WhiteMono(200, 150));
    f.View->SetZoom(100);
    f.Settle();
    const QImage shot = f.Grab();
    const QPoint topLeft = f.ScreenPixel(QPointF(0, 0));
    const QPoint bottomRight = f.ScreenPixel(QPointF(199, 149));
    QCOMPARE(shot.pixel(topLeft + QPoint(1, 1)), qRgb(255, 255, 255));
    QCOMPARE(shot.pixel(bottomRight), qRgb(255, 255, 255));
    QVERIFY(qGray(shot.pixel(topLeft + QPoint(-1, 40))) < 200);        // left border
    QVERIFY(qGray(shot.pixel(bottomRight + QPoint(1, -40))) < 200);    // right border
    QVERIFY(qGray(shot.pixel(bottomRight + QPoint(-40, 3))) < 250);    // shadow below
    QCOMPARE(shot.pixel(topLeft + QPoint(-10, -10)), qRgb(255, 255, 255)); // the view itself
}

void TestPageView::gripsAreLargeAndACornerWinsNearIt_data()
{
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<QPointF>("press");   // page pixels (zoom 100)
    QTest::addColumn<QRectF>("expected"); // after a drag of (+10, -10)
    // Seven pixels off the bottom-right corner still takes it.
    QTest::newRow("reach") << QRectF(50, 50, 100, 50) << QPointF(157, 107) << QRectF(50, 50, 110, 40);
    // A 12-pixel frame: the press is within reach of the top grip and of
    // the top-right corner, and nearer the corner, which it takes.
    QTest::newRow("small frame") << QRectF(50, 50, 12, 12) << QPointF(60, 49) << QRectF(50, 40, 22, 22);
}

void TestPageView::gripsAreLargeAndACornerWinsNearIt()
{
    QFETCH(QRectF, frame);
    QFETCH(QPointF, press);
    QFETCH(QRectF, expected);
    QVERIFY(TLayerDragTool::GripSize >= 8);
    TViewFixture f(400, 300);
    f.View->SetImage(WhiteMono(200, 150));
    f.View->SetZoom(100);
    QCOMPARE(f.View->AddLayer(frame), 1);
    f.View->SetMode(TPageViewMode::Edit);
    f.Settle();
    QWidget* vp = f.View->viewport();
    const QPoint from = f.View->BmpToScr(press).toPoint();
    const QPoint to = from + QPoint(10, -10);
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    QTest::mouseMove(vp, from + QPoint(5, -5));
    QTest::mouseMove(vp, to);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
    QCOMPARE(f.View->LayerRect(1), expected);
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication app(argc, argv);
    TestPageView test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_pageview.moc"
