// The crop frame, the turns and brightness/contrast: clamping in its exact
// order, the Crop switch and per-page frames, the frame turned with the page,
// the paired controls, and the Save card's preview against the export.
#include "test_edit_fixture.h"

#include "ImageBrightContrast.h"
#include "SaveToPdf.h"

#include <QSlider>
#include <QSpinBox>

Q_DECLARE_METATYPE(TLayerMoveSizeEvent)

namespace {

QImage AsRgb32(const TIEBitmap& b)
{
    return QImageFromBitmap(b).convertToFormat(QImage::Format_RGB32);
}

// The first differing pixel, or an empty text when the images are equal.
QString FirstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return QStringLiteral("size %1x%2 vs %3x%4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("pixel (%1, %2): %3 vs %4")
                    .arg(x).arg(y).arg(a.pixel(x, y), 8, 16).arg(b.pixel(x, y), 8, 16);
    return {};
}

TRectangle FrameOf(const QRectF& r)
{
    return TRectangle(int(std::lround(r.x())), int(std::lround(r.y())), int(std::lround(r.width())),
                      int(std::lround(r.height())));
}

} // namespace

class TestEditFrame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { EditTestHome(); }

    void clampFrame_data();
    void clampFrame();
    void dragRecordsFrameOfShownPage();
    void resizePastLeftEdgeRecordsNothingThatStep();
    void cropSwitchKeepsEveryPagesFrame();
    void frameLayerPaintsAdjustedPageWithOutline();
    void previewIsBuiltOncePerChange();
    void saveModeHidesPageAndEditModeBringsItBack();

    void turnAngles_data();
    void turnAngles();
    void turnExample800x600();
    void turnSelectedPagesAndThumbnails();

    void trackBarAndSpinStayInStep();
    void controlsDoNothingWithoutPage();
    void switchingPagesShowsOwnValues();
    void setForAllAfterDeletion();

    void savePreviewEqualsExport_data();
    void savePreviewEqualsExport();
    void savePreviewOfCorpusPageEqualsExport();
};

// ---- Clamping -----------------------------------------------------------------

void TestEditFrame::clampFrame_data()
{
    QTest::addColumn<TLayerMoveSizeEvent>("event");
    QTest::addColumn<QRectF>("proposed");
    QTest::addColumn<QRectF>("expected");
    QTest::addColumn<bool>("recorded");
    const auto M = TLayerMoveSizeEvent::Moving;
    const auto R = TLayerMoveSizeEvent::Resizing;
    // Page 400 x 300.
    QTest::addRow("move inside stays") << M << QRectF(10, 20, 100, 50) << QRectF(10, 20, 100, 50) << true;
    QTest::addRow("move past left") << M << QRectF(-5, 20, 100, 50) << QRectF(0, 20, 100, 50) << true;
    QTest::addRow("move past top") << M << QRectF(10, -7, 100, 50) << QRectF(10, 0, 100, 50) << true;
    QTest::addRow("move touching right (>=)") << M << QRectF(300, 20, 100, 50) << QRectF(300, 20, 100, 50) << true;
    QTest::addRow("move past right") << M << QRectF(320.5, 20, 100, 50) << QRectF(300, 20, 100, 50) << true;
    QTest::addRow("move touching bottom") << M << QRectF(10, 250, 100, 50) << QRectF(10, 250, 100, 50) << true;
    QTest::addRow("move past bottom") << M << QRectF(10, 260, 100, 50) << QRectF(10, 250, 100, 50) << true;
    QTest::addRow("move past left and right keeps width")
        << M << QRectF(-10, 0, 500, 50) << QRectF(-100, 0, 500, 50) << true;
    QTest::addRow("resize past left: x 0, rest as proposed, not recorded")
        << R << QRectF(-6, -4, 500, 400) << QRectF(0, -4, 500, 400) << false;
    QTest::addRow("resize past top: y 0, height kept") << R << QRectF(10, -4, 100, 60) << QRectF(10, 0, 100, 60) << true;
    QTest::addRow("resize past right") << R << QRectF(350, 20, 100, 50) << QRectF(350, 20, 50, 50) << true;
    QTest::addRow("resize past bottom") << R << QRectF(10, 280, 100, 50) << QRectF(10, 280, 100, 20) << true;
    QTest::addRow("resize past top and bottom")
        << R << QRectF(10, -10, 100, 400) << QRectF(10, 0, 100, 300) << true;
}

void TestEditFrame::clampFrame()
{
    QFETCH(TLayerMoveSizeEvent, event);
    QFETCH(QRectF, proposed);
    QFETCH(QRectF, expected);
    QFETCH(bool, recorded);
    double x = proposed.x(), y = proposed.y(), w = proposed.width(), h = proposed.height();
    QCOMPARE(TCropFrame::ClampFrame(event, 400, 300, x, y, w, h), recorded);
    QCOMPARE(QRectF(x, y, w, h), expected);
}

void TestEditFrame::dragRecordsFrameOfShownPage()
{
    TEditFixture f;
    f.AddPage(TextPage(300, 200));
    const int second = f.AddPage(TextPage(320, 240));
    f.Record(second).CropPos() = TRectangle(20, 30, 100, 80);
    f.Select(1);
    f.SetCrop(true);
    f.View->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.View.get()));
    QCOMPARE(f.View->LayerRect(1), QRectF(20, 30, 100, 80));

    // Drag the frame's middle 40 right and 1000 down: the page's bottom stops it.
    QWidget* vp = f.View->viewport();
    const QPoint from = f.ScreenOf(QPointF(70, 70));
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    QTest::mouseMove(vp, from + QPoint(20, 10));
    QTest::mouseMove(vp, from + QPoint(40, 1000));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, from + QPoint(40, 1000));
    QCOMPARE(f.Record(second).CropPos(), TRectangle(60, 160, 100, 80));
    QVERIFY(f.Record(second).CropDataYES());
    QCOMPARE(f.Record(0).CropPos(), TRectangle(0, 0, 300, 200));
    QVERIFY(!f.Record(0).CropDataYES());

    // Away and back: the frame is where it was left.
    f.Select(0);
    QCOMPARE(f.View->LayerRect(1), QRectF(0, 0, 300, 200));
    f.Select(1);
    QCOMPARE(f.View->LayerRect(1), QRectF(60, 160, 100, 80));
}

void TestEditFrame::resizePastLeftEdgeRecordsNothingThatStep()
{
    TEditFixture f;
    const int tag = f.AddPage(TextPage(400, 300));
    f.Record(tag).CropPos() = TRectangle(10, 10, 50, 50);
    f.Select(0);
    f.SetCrop(true);
    double x = -3, y = 5, w = 80, h = 70;
    f.Crop().ImageEnView1LayerMoveSize(1, TLayerMoveSizeEvent::Resizing, x, y, w, h);
    QCOMPARE(x, 0.0);
    QCOMPARE(f.Record(tag).CropPos(), TRectangle(10, 10, 50, 50));
    QVERIFY(!f.Record(tag).CropDataYES());
    // The next step records again, rounded to whole pixels.
    x = 2.4, y = 5.6, w = 80.5, h = 70;
    f.Crop().ImageEnView1LayerMoveSize(1, TLayerMoveSizeEvent::Resizing, x, y, w, h);
    QCOMPARE(f.Record(tag).CropPos(), TRectangle(2, 6, 81, 70));
    QVERIFY(f.Record(tag).CropDataYES());
}

void TestEditFrame::cropSwitchKeepsEveryPagesFrame()
{
    TEditFixture f;
    const int a = f.AddPage(TextPage(300, 200));
    const int b = f.AddPage(TextPage(250, 350));
    f.Select(0);
    // A new page's frame covers the page: Crop on adds only box and outline.
    f.SetCrop(true);
    QCOMPARE(f.View->LayerRect(1), QRectF(0, 0, 300, 200));
    QVERIFY(f.View->Layer(1).ShowBox);
    QCOMPARE(f.View->Layer(0).Opacity, 0.5);

    f.Record(a).CropPos() = TRectangle(10, 20, 100, 50);
    f.Record(b).CropPos() = TRectangle(30, 40, 60, 70);
    f.Select(0);
    QCOMPARE(f.View->LayerRect(1), QRectF(10, 20, 100, 50));
    f.SetCrop(false);
    QCOMPARE(f.View->LayerRect(1), QRectF(0, 0, 300, 200));
    QVERIFY(!f.View->Layer(1).ShowBox);
    QCOMPARE(f.View->Layer(0).Opacity, 1.0);
    f.Select(1);
    QCOMPARE(f.View->LayerRect(1), QRectF(0, 0, 250, 350));
    f.SetCrop(true);
    QCOMPARE(f.View->LayerRect(1), QRectF(30, 40, 60, 70));
    f.Select(0);
    QCOMPARE(f.View->LayerRect(1), QRectF(10, 20, 100, 50));
    QCOMPARE(f.Record(a).CropPos(), TRectangle(10, 20, 100, 50));
    QCOMPARE(f.Record(b).CropPos(), TRectangle(30, 40, 60, 70));
}

void TestEditFrame::frameLayerPaintsAdjustedPageWithOutline()
{
    TEditFixture f;
    // Grey paper (200) with a black block inside the frame.
    QImage page(200, 150, QImage::Format_RGB32);
    page.fill(qRgb(200, 200, 200));
    for (int y = 50; y < 70; ++y)
        for (int x = 60; x < 90; ++x)
            page.setPixel(x, y, qRgb(0, 0, 0));
    const int tag = f.AddPage(page);
    f.Record(tag).CropPos() = TRectangle(40, 30, 100, 80);
    f.Select(0);
    f.SetCrop(true);
    f.Card().seBrightness->setValue(-50);
    f.View->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.View.get()));
    const QImage shot = f.Grab();
    // Inside: opaque and darkened by 50; the black block stays black.
    QCOMPARE(shot.pixel(f.ScreenOf({100, 90})), qRgb(150, 150, 150));
    QCOMPARE(shot.pixel(f.ScreenOf({70, 60})), qRgb(0, 0, 0));
    // Outside: the page layer at half opacity over the white background.
    const QRgb outside = shot.pixel(f.ScreenOf({10, 10}));
    QVERIFY2(std::abs(qRed(outside) - 227) <= 1, qPrintable(QString::number(qRed(outside))));
    // The silver outline runs along the frame's top edge.
    QCOMPARE(shot.pixel(f.ScreenOf({100, 30})), qRgb(192, 192, 192));

    // Crop off: the whole page adjusted, no outline.
    f.SetCrop(false);
    const QImage whole = f.Grab();
    QCOMPARE(whole.pixel(f.ScreenOf({10, 10})), qRgb(150, 150, 150));
    QCOMPARE(whole.pixel(f.ScreenOf({100, 30})), qRgb(150, 150, 150));
}

void TestEditFrame::previewIsBuiltOncePerChange()
{
    TEditFixture f;
    f.AddPage(GradientPage(300, 200));
    f.Select(0);
    f.View->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.View.get()));
    f.Card().seContrast->setValue(30);
    f.Grab();
    const int builds = f.Crop().Cache().Builds();
    f.Grab();
    f.View->SetScrollPos(QPoint(5, 5));
    f.Grab();
    QCOMPARE(f.Crop().Cache().Builds(), builds);
    f.Card().tbContrast->setValue(31);
    f.Grab();
    QCOMPARE(f.Crop().Cache().Builds(), builds + 1);
}

void TestEditFrame::saveModeHidesPageAndEditModeBringsItBack()
{
    TEditFixture f;
    // Without pages the modes change nothing.
    f.Editing->EnterSaveMode();
    QCOMPARE(f.View->Mode(), TPageViewMode::Edit);
    f.AddPage(TextPage(200, 100));
    f.Select(0);
    f.SetCrop(true);
    f.SaveActive = true;
    f.Editing->EnterSaveMode();
    QCOMPARE(f.View->Mode(), TPageViewMode::Save);
    QVERIFY(!f.View->Layer(0).Visible);
    QVERIFY(!f.View->Layer(1).ShowBox);
    QCOMPARE(f.View->CurrentLayer(), 1);
    f.SaveActive = false;
    f.Editing->EnterEditMode();
    QCOMPARE(f.View->Mode(), TPageViewMode::Edit);
    QVERIFY(f.View->Layer(0).Visible);
    QVERIFY(f.View->Layer(1).ShowBox);
    QCOMPARE(f.View->CurrentLayer(), 1);
}

// ---- Turns --------------------------------------------------------------------

void TestEditFrame::turnAngles_data()
{
    QTest::addColumn<QString>("turns"); // L, R or H (half turn) per step
    QTest::addColumn<QList<int>>("angles");
    QTest::addRow("right from new") << "R" << QList<int>{270};
    QTest::addRow("left from new") << "L" << QList<int>{90};
    QTest::addRow("half turn") << "H" << QList<int>{180};
    QTest::addRow("four lefts") << "LLLL" << QList<int>{90, 180, 270, 0};
    QTest::addRow("four rights") << "RRRR" << QList<int>{270, 180, 90, 0};
    QTest::addRow("mixed") << "RLHL" << QList<int>{270, 0, 180, 270};
}

void TestEditFrame::turnAngles()
{
    QFETCH(QString, turns);
    QFETCH(QList<int>, angles);
    TEditFixture f;
    const int full = f.AddPage(TextPage(90, 60, QRect(0, 0, 10, 5)));
    const int framed = f.AddPage(TextPage(90, 60));
    f.Record(framed).CropPos() = TRectangle(5, 7, 30, 20);
    f.Rows = {0, 1};
    for (int i = 0; i < turns.size(); ++i) {
        const QChar t = turns[i];
        if (t == QLatin1Char('L')) f.Rotator().btnRotateLeftItemClick();
        else if (t == QLatin1Char('R')) f.Rotator().btnRotateRightItemClick();
        else f.Rotator().btnRotate180ItemClick();
        QCOMPARE(f.Record(framed).Rotate(), angles[i]);
        // A frame over the whole page stays over the whole page.
        const bool upright = angles[i] % 180 == 0;
        QCOMPARE(f.Record(full).CropPos(), TRectangle(0, 0, upright ? 90 : 60, upright ? 60 : 90));
        QCOMPARE(f.Record(full).Width(), upright ? 90 : 60);
    }
    if (angles.last() == 0)
        QCOMPARE(f.Record(framed).CropPos(), TRectangle(5, 7, 30, 20));
    // The view shows the current page with its angle applied; the black
    // block of the source's top-left corner went where the angle takes it.
    f.Row = 0;
    f.Rows.clear();
    f.ShowCurImage();
    const int a = angles.last();
    const QImage shown = f.View->Image().convertToFormat(QImage::Format_RGB32);
    const QPoint corner = a == 0 ? QPoint(0, 0) : a == 90 ? QPoint(0, shown.height() - 1)
                        : a == 180 ? QPoint(shown.width() - 1, shown.height() - 1) : QPoint(shown.width() - 1, 0);
    QCOMPARE(shown.pixel(corner), qRgb(0, 0, 0));
}

void TestEditFrame::turnExample800x600()
{
    for (const bool right : {true, false}) {
        TEditFixture f;
        const int tag = f.AddPage(TextPage(800, 600));
        f.Record(tag).CropPos() = TRectangle(10, 20, 100, 50);
        if (right) {
            f.Rotator().btnRotateRightItemClick();
            QCOMPARE(f.Record(tag).CropPos(), TRectangle(530, 10, 50, 100));
        } else {
            f.Rotator().btnRotateLeftItemClick();
            QCOMPARE(f.Record(tag).CropPos(), TRectangle(20, 690, 50, 100));
        }
        QCOMPARE(f.Record(tag).Width(), 600);
        QCOMPARE(f.Record(tag).Height(), 800);
        // The shown frame is the turned one.
        f.SetCrop(true);
        QCOMPARE(FrameOf(f.View->LayerRect(1)), f.Record(tag).CropPos());
    }
}

void TestEditFrame::turnSelectedPagesAndThumbnails()
{
    TEditFixture f;
    for (int i = 0; i < 3; ++i)
        f.AddPage(TextPage(60, 40, QRect(0, 0, 6, 4)));
    f.Row = 2;
    f.Rows = {0, 2};
    f.Rotator().btnRotateRightItemClick();
    QCOMPARE(f.Record(0).Rotate(), 270);
    QCOMPARE(f.Record(1).Rotate(), 0);
    QCOMPARE(f.Record(2).Rotate(), 270);
    // The current page is shown turned; its thumbnail too (clockwise: the
    // top-left block moves to the top-right corner).
    QCOMPARE(f.View->PageSize(), QSize(40, 60));
    const QImage thumb = f.Pages.Thumbnail(2).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(thumb.size(), QSize(40, 60));
    QCOMPARE(thumb.pixel(39, 0), qRgb(0, 0, 0));
    QCOMPARE(thumb.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(f.Pages.Thumbnail(1).size(), QSize(60, 40));
    QVERIFY(!f.NoRefre);
}

// ---- Brightness and contrast controls -------------------------------------------

void TestEditFrame::trackBarAndSpinStayInStep()
{
    TEditFixture f;
    const int tag = f.AddPage(TextPage(50, 40));
    f.Select(0);
    TEditCard& c = f.Card();
    QCOMPARE(c.seBrightness->value(), 0);
    c.tbBrightness->setValue(300);
    QCOMPARE(c.seBrightness->value(), 300);
    QCOMPARE(f.Record(tag).Brightness(), 300);
    QCOMPARE(f.Record(tag).ContrastBrightnessZERRO(), 1);
    c.seContrast->setValue(-40);
    QCOMPARE(c.tbContrast->value(), -40);
    QCOMPARE(f.Record(tag).Contrast(), -40);
    // The spin field keeps to its range; brightness goes up to 512.
    c.seBrightness->setValue(600);
    QCOMPARE(c.seBrightness->value(), 512);
    QCOMPARE(c.tbBrightness->value(), 512);
    c.seBrightness->setValue(0);
    c.tbContrast->setValue(0);
    QCOMPARE(f.Record(tag).ContrastBrightnessZERRO(), 0);
    QVERIFY(!f.NoRefre);
}

void TestEditFrame::controlsDoNothingWithoutPage()
{
    TEditFixture f;
    const int tag = f.AddPage(TextPage(50, 40));
    // Not shown: the view holds no page.
    TEditCard& c = f.Card();
    const int track = c.tbContrast->value();
    c.seContrast->setValue(-20);
    QCOMPARE(c.tbContrast->value(), track);
    QCOMPARE(f.Record(tag).Contrast(), 0);
    c.tbBrightness->setValue(40);
    QCOMPARE(f.Record(tag).Brightness(), 0);
    c.btnApplyToAllClick();
    QCOMPARE(f.Record(tag).Brightness(), 0);
}

void TestEditFrame::switchingPagesShowsOwnValues()
{
    TEditFixture f;
    const int a = f.AddPage(TextPage(50, 40));
    const int b = f.AddPage(TextPage(50, 40));
    f.Record(a).SetBrightness(-30);
    f.Record(a).SetContrast(15);
    f.Select(0);
    QCOMPARE(f.Card().seBrightness->value(), -30);
    QCOMPARE(f.Card().tbContrast->value(), 15);
    QCOMPARE(f.WV.curBrightness(), -30);
    f.Select(1);
    QCOMPARE(f.Card().tbBrightness->value(), 0);
    QCOMPARE(f.Card().seContrast->value(), 0);
    // Showing a page is not taken for a user change.
    QCOMPARE(f.Record(a).Brightness(), -30);
    QCOMPARE(f.Record(b).Brightness(), 0);
    QCOMPARE(f.Record(a).ContrastBrightnessZERRO(), 0); // never set through the controls
}

void TestEditFrame::setForAllAfterDeletion()
{
    TEditFixture f;
    for (int i = 0; i < 4; ++i)
        f.AddPage(TextPage(30, 20));
    f.Pages.RemovePages({1});
    f.Select(1); // tag 2
    f.Card().seContrast->setValue(25);
    f.Card().seBrightness->setValue(-10);
    f.Card().btnApplyToAllClick();
    for (int tag : {0, 2, 3}) {
        QCOMPARE(f.Record(tag).Contrast(), 25);
        QCOMPARE(f.Record(tag).Brightness(), -10);
        QCOMPARE(f.Record(tag).ContrastBrightnessZERRO(), 1);
    }
    QCOMPARE(f.Record(1).Contrast(), 0);
    QCOMPARE(f.Record(1).ContrastBrightnessZERRO(), 0);
}

// ---- What is shown on the Save card is what is written ------------------------

void TestEditFrame::savePreviewEqualsExport_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<bool>("crop");
    QTest::addColumn<int>("contrast");
    QTest::addColumn<int>("brightness");
    QTest::addColumn<bool>("painted");
    QTest::addColumn<bool>("adaptive");
    QTest::addRow("colour, crop, contrast") << 2 << true << 60 << 20 << false << false;
    QTest::addRow("colour, crop, flat contrast, strokes") << 2 << true << -50 << 0 << true << false;
    QTest::addRow("grey, no crop") << 1 << false << 20 << -30 << false << false;
    QTest::addRow("black and white, crop, strokes") << 0 << true << 40 << 10 << true << false;
    QTest::addRow("black and white, untouched") << 0 << false << 0 << 0 << false << false;
    QTest::addRow("adaptive black and white, crop, strokes") << 0 << true << 40 << 10 << true << true;
}

void TestEditFrame::savePreviewEqualsExport()
{
    QFETCH(int, color);
    QFETCH(bool, crop);
    QFETCH(int, contrast);
    QFETCH(int, brightness);
    QFETCH(bool, painted);
    QFETCH(bool, adaptive);
    TEditFixture f;
    const int tag = f.AddPage(GradientPage(160, 120));
    f.Rows = {0};
    f.Rotator().btnRotateLeftItemClick(); // 120 x 160 now
    f.Record(tag).CropPos() = TRectangle(15, 25, 70, 90);
    f.Select(0);
    f.SetCrop(crop);
    if (painted) {
        f.BrushActive = true;
        f.Editing->EnterBrushMode();
        f.Stroke({20, 40}, {90, 120}, 1);
        QVERIFY(f.Record(tag).BrushYES());
        f.BrushActive = false;
        f.Select(0);
    }
    f.Card().seContrast->setValue(contrast);
    f.Card().seBrightness->setValue(brightness);
    f.ColorIndex = color;
    f.WV.SetConvertToBWThreshold(140);
    f.Adaptive = adaptive;
    f.SaveActive = true;
    f.Editing->EnterSaveMode();

    TExportSettings s;
    s.SaveColorPaper = color == 0 ? "BW" : color == 1 ? "GREY" : "COLOR";
    s.ConvertToBWThreshold = 140;
    s.BlackWhiteMethod = adaptive ? TBlackWhiteMethod::Adaptive : TBlackWhiteMethod::Threshold;
    s.Crop = crop;
    s.PathTmp = f.WV.Path_Tmp().toStdString();
    TPageLoader loader;
    const QImage written = AsRgb32(PrepareExportPage(f.Record(tag), tag, s, loader));
    const QImage preview = f.Crop().SavePreviewImage();
    const QString diff = FirstDifference(preview, written);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    // And that is what the view paints at 100 %, in place of the frame.
    f.View->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.View.get()));
    const QImage shot = f.Grab();
    const QPoint origin = crop ? QPoint(15, 25) : QPoint(0, 0);
    for (const QPoint p : {QPoint(0, 0), QPoint(33, 47), QPoint(preview.width() - 1, preview.height() - 1)})
        QCOMPARE(shot.pixel(f.ScreenOf(QPointF(origin + p) + QPointF(0.5, 0.5))), preview.pixel(p));
}

void TestEditFrame::savePreviewOfCorpusPageEqualsExport()
{
    const QString path = QStringLiteral(VELMARO_CORPUS_DIR "/mixed/original/wet-day.jpg");
    if (!QFile::exists(path))
        QSKIP("scan corpus not found (" VELMARO_CORPUS_DIR "); real-page check skipped");
    TEditFixture f;
    TScanInfo& r = f.WV.dictionary3()->AddNew();
    r.SetMultiPageFilePath(path);
    r.CropPos() = TRectangle(0, 0, 1170, 1916);
    r.SetWidth(1170);
    r.SetHeight(1916);
    f.Row = f.Pages.AppendPage(0, QString(), QString());
    f.Rotator().btnRotateRightItemClick();
    r.CropPos() = TRectangle(100, 200, 1500, 800);
    f.Select(0);
    f.SetCrop(true);
    f.Card().seContrast->setValue(35);
    f.Card().seBrightness->setValue(15);
    f.ColorIndex = 0;
    f.SaveActive = true;
    f.Editing->EnterSaveMode();
    TExportSettings s;
    s.SaveColorPaper = "BW";
    s.ConvertToBWThreshold = f.WV.ConvertToBWThreshold();
    s.Crop = true;
    TPageLoader loader;
    const QString diff = FirstDifference(f.Crop().SavePreviewImage(), AsRgb32(PrepareExportPage(r, 0, s, loader)));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

QTEST_MAIN(TestEditFrame)
#include "test_edit_frame.moc"
