// The brush: strokes painted into the page with the card's settings, the
// colour following the operation, the paint modes, the edited copy and the
// thumbnail kept after every stroke and undo, twenty undo steps, and painted
// pages turned.
#include "test_edit_fixture.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

namespace {

QString CopyPath(TEditFixture& f, int tag)
{
    return f.WV.Path_Tmp() + QString::number(tag) + QStringLiteral(".bmp");
}

QImage LoadCopy(TEditFixture& f, int tag)
{
    return QImageFromBitmap(LoadBmpPageFile(CopyPath(f, tag))).convertToFormat(QImage::Format_RGB32);
}

QImage Shown(const TEditFixture& f)
{
    return f.View->Image().convertToFormat(QImage::Format_RGB32);
}

// A fixture showing one page in the brush mode.
void ShowInBrushMode(TEditFixture& f)
{
    f.BrushActive = true;
    f.Select(f.Row);
}

} // namespace

class TestEditBrush : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { EditTestHome(); }

    void startsBlackCircleSize20();
    void colourFollowsOperationChange();
    void sizeLimits();
    void crossOutPaintsOpaqueColour();
    void highlightKeepsBlackTextBlack();
    void paintModes_data();
    void paintModes();
    void strokeKeptInCopyAndThumbnail();
    void twentyOneStrokesTwentyUndos();
    void turnedPaintedPageKeepsStrokes();
    void copyFailureIsReportedAndPageStaysUnpainted();
};

void TestEditBrush::startsBlackCircleSize20()
{
    TEditFixture f;
    TBrushCard& b = f.Brush();
    QVERIFY(b.fInitialized);
    QCOMPARE(f.Undo().UndoLimit(), 20);
    QCOMPARE(b.cmbBrushShape->currentIndex(), 0);
    QCOMPARE(b.cmbColorBrush->currentIndex(), 0);
    QCOMPARE(b.seSizeBrush->value(), 20);
    QCOMPARE(b.tbSizeBrush->value(), 20);
    QCOMPARE(b.cmbOperation->currentIndex(), 0);
    QCOMPARE(b.cmbPaintMode->currentIndex(), 0);
    QCOMPARE(b.Tool().Color, QColor(0, 0, 0));
    QCOMPARE(b.Tool().Width, 20);
    QCOMPARE(b.cmbOperation->itemText(1), QStringLiteral("HighLight"));
    QVERIFY(!b.itmUndo->isEnabled());
    // The preview shows the brush: black in the middle, button face at the corner.
    const QImage preview = b.ievPreview->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(preview.pixelColor(preview.width() / 2, preview.height() / 2), QColor(0, 0, 0));
    QCOMPARE(preview.pixelColor(1, 1), b.palette().color(QPalette::Button));
}

void TestEditBrush::colourFollowsOperationChange()
{
    TEditFixture f;
    TBrushCard& b = f.Brush();
    auto pick = [&](QComboBox* list, int index) {
        list->setCurrentIndex(index);
        emit list->activated(index);
    };
    pick(b.cmbOperation, 1);
    QCOMPARE(b.cmbColorBrush->currentIndex(), 1);
    QCOMPARE(b.Tool().Color, QColor(255, 255, 0));
    QCOMPARE(b.Tool().Operation, TBrushOperation::Multiply);
    pick(b.cmbColorBrush, 2); // red while highlighting stays red ...
    pick(b.cmbOperation, 1);
    QCOMPARE(b.Tool().Color, QColor(255, 0, 0));
    pick(b.cmbOperation, 0); // ... until the operation changes
    QCOMPARE(b.cmbColorBrush->currentIndex(), 0);
    QCOMPARE(b.Tool().Color, QColor(0, 0, 0));
    QCOMPARE(b.Tool().Operation, TBrushOperation::Normal);
    pick(b.cmbColorBrush, 3);
    pick(b.cmbOperation, 0);
    QCOMPARE(b.Tool().Color, QColor(0, 128, 0));
    pick(b.cmbBrushShape, 2);
    pick(b.cmbPaintMode, 2);
    QCOMPARE(b.Tool().Shape, TBrushShape::RoundRectangle);
    QCOMPARE(b.Tool().PaintMode, TBrushPaintMode::Stamp);
}

void TestEditBrush::sizeLimits()
{
    TEditFixture f;
    const int tag = f.AddPage(TextPage(100, 100));
    ShowInBrushMode(f);
    TBrushCard& b = f.Brush();
    for (const auto& [typed, expected] : {std::pair{1, 1}, {80, 80}, {0, 1}, {81, 80}, {-5, 1}}) {
        b.seSizeBrush->setValue(typed);
        QCOMPARE(b.seSizeBrush->value(), expected);
        QCOMPARE(b.tbSizeBrush->value(), expected);
        QCOMPARE(b.Tool().Width, expected);
        QCOMPARE(f.Record(tag).BrushSize(), expected);
    }
    b.tbSizeBrush->setValue(33);
    QCOMPARE(b.seSizeBrush->value(), 33);
    QCOMPARE(b.Tool().Height, 33);
    QVERIFY(!f.NoRefre);
}

void TestEditBrush::crossOutPaintsOpaqueColour()
{
    TEditFixture f;
    f.AddPage(TextPage(200, 100));
    ShowInBrushMode(f);
    f.Brush().seSizeBrush->setValue(10);
    f.Stroke({20, 50}, {180, 50});
    const QImage page = Shown(f);
    QCOMPARE(page.pixel(100, 50), qRgb(0, 0, 0));
    QCOMPARE(page.pixel(20, 50), qRgb(0, 0, 0));
    QCOMPARE(page.pixel(100, 40), qRgb(255, 255, 255)); // 10 above the line: outside
    QCOMPARE(page.pixel(10, 50), qRgb(255, 255, 255));
}

void TestEditBrush::highlightKeepsBlackTextBlack()
{
    TEditFixture f;
    f.AddPage(TextPage(200, 100, QRect(60, 40, 30, 20)));
    ShowInBrushMode(f);
    TBrushCard& b = f.Brush();
    b.cmbOperation->setCurrentIndex(1);
    b.tiHighLightItemClick();
    b.seSizeBrush->setValue(40);
    // Back and forth over the same place: multiplied once, not twice.
    TBrushTool& t = b.Tool();
    t.MousePress(*f.View, f.Mouse({20, 50}));
    t.MouseMove(*f.View, f.Mouse({180, 50}, Qt::NoButton));
    t.MouseMove(*f.View, f.Mouse({30, 50}, Qt::NoButton));
    t.MouseRelease(*f.View, f.Mouse({30, 50}));
    const QImage page = Shown(f);
    QCOMPARE(page.pixel(75, 50), qRgb(0, 0, 0));       // print stays black
    QCOMPARE(page.pixel(120, 50), qRgb(255, 255, 0));  // paper takes the colour
    QCOMPARE(page.pixel(120, 5), qRgb(255, 255, 255)); // outside the stroke
    // A second stroke over it multiplies again: yellow on yellow stays yellow.
    f.Stroke({100, 50}, {140, 50});
    QCOMPARE(Shown(f).pixel(120, 50), qRgb(255, 255, 0));
}

void TestEditBrush::paintModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("minPainted"); // painted columns along the row, of 181
    QTest::addColumn<int>("maxPainted");
    QTest::addRow("continuous: a solid line") << 0 << 181 << 181;
    QTest::addRow("discrete: dabs apart") << 1 << 40 << 120;
    QTest::addRow("stamp: only the press (right half of one dab)") << 2 << 3 << 6;
}

void TestEditBrush::paintModes()
{
    QFETCH(int, mode);
    QFETCH(int, minPainted);
    QFETCH(int, maxPainted);
    TEditFixture f;
    f.AddPage(TextPage(240, 60));
    ShowInBrushMode(f);
    TBrushCard& b = f.Brush();
    b.seSizeBrush->setValue(10);
    b.cmbPaintMode->setCurrentIndex(mode);
    b.BrushControlChange();
    f.Stroke({30, 30}, {210, 30}, 9);
    const QImage page = Shown(f);
    int painted = 0;
    for (int x = 30; x <= 210; ++x)
        painted += page.pixel(x, 30) == qRgb(0, 0, 0);
    QVERIFY2(painted >= minPainted && painted <= maxPainted, qPrintable(QString::number(painted)));
    QCOMPARE(f.Undo().UndoCount(), 1); // one stroke, one step
}

void TestEditBrush::strokeKeptInCopyAndThumbnail()
{
    TEditFixture f;
    const int a = f.AddPage(TextPage(120, 80));
    const int other = f.AddPage(TextPage(90, 90));
    f.Row = 0;
    ShowInBrushMode(f);
    QVERIFY(!QFile::exists(CopyPath(f, a))); // showing a page writes nothing
    QVERIFY(!f.Record(a).BrushYES());
    f.Stroke({10, 40}, {110, 40});
    QVERIFY(f.Record(a).BrushYES());
    QVERIFY(f.Brush().itmUndo->isEnabled());
    QCOMPARE(LoadCopy(f, a), Shown(f));
    QCOMPARE(f.Pages.Thumbnail(0).convertToFormat(QImage::Format_RGB32).pixel(60, 40), qRgb(0, 0, 0));
    // Another page and back: the stroke comes from the edited copy; the
    // undo history belonged to the page left.
    f.Select(1);
    QVERIFY(!f.Record(other).BrushYES());
    f.Select(0);
    QCOMPARE(Shown(f).pixel(60, 40), qRgb(0, 0, 0));
    QVERIFY(!f.Brush().itmUndo->isEnabled());
}

void TestEditBrush::twentyOneStrokesTwentyUndos()
{
    TEditFixture f;
    const int tag = f.AddPage(TextPage(220, 60));
    ShowInBrushMode(f);
    f.Brush().seSizeBrush->setValue(4);
    const QImage clean = Shown(f);
    QImage afterFirst;
    for (int i = 0; i < 21; ++i) {
        f.Stroke({5.0 + 10 * i, 10}, {5.0 + 10 * i, 50}, 2);
        if (i == 0)
            afterFirst = Shown(f);
    }
    QCOMPARE(f.Undo().UndoCount(), 20);
    int undos = 0;
    while (f.Brush().itmUndo->isEnabled()) {
        f.Brush().itmUndoItemClick();
        ++undos;
        // The copy follows every undo: the saved page is the page shown.
        QCOMPARE(LoadCopy(f, tag), Shown(f));
    }
    QCOMPARE(undos, 20);
    QCOMPARE(Shown(f), afterFirst);
    QVERIFY(Shown(f) != clean);
    QVERIFY(f.Record(tag).BrushYES());
}

void TestEditBrush::turnedPaintedPageKeepsStrokes()
{
    TEditFixture f;
    const int tag = f.AddPage(TextPage(160, 100));
    ShowInBrushMode(f);
    f.Record(tag).CropPos() = TRectangle(10, 20, 50, 30);
    f.Brush().seSizeBrush->setValue(6);
    f.Stroke({20, 30}, {40, 30}); // near the top-left
    f.Rotator().btnRotateRightItemClick();
    QCOMPARE(f.Record(tag).Rotate(), 0);
    QCOMPARE(f.Record(tag).CropPos(), TRectangle(50, 10, 30, 50));
    // Shown turned clockwise: (x, y) went to (H - 1 - y, x).
    QCOMPARE(f.View->PageSize(), QSize(100, 160));
    QCOMPARE(Shown(f).pixel(100 - 1 - 30, 30), qRgb(0, 0, 0));
    QCOMPARE(Shown(f).pixel(30, 30), qRgb(255, 255, 255));
    QCOMPARE(LoadCopy(f, tag), Shown(f));
    // Four turns in all bring the copy back.
    const QImage before = QImage(LoadCopy(f, tag));
    for (int i = 0; i < 4; ++i)
        f.Rotator().btnRotateLeftItemClick();
    QCOMPARE(LoadCopy(f, tag), before);
    QCOMPARE(f.Record(tag).Rotate(), 0);
}

void TestEditBrush::copyFailureIsReportedAndPageStaysUnpainted()
{
    TEditFixture f;
    const int tag = f.AddPage(TextPage(50, 50));
    ShowInBrushMode(f);
    // A folder where the copy should go: the write fails.
    QVERIFY(QDir().mkpath(CopyPath(f, tag)));
    f.Stroke({10, 10}, {40, 40});
    QVERIFY(!f.Record(tag).BrushYES());
    QCOMPARE(f.Errors.size(), 1);
    QDir(CopyPath(f, tag)).removeRecursively();
}

QTEST_MAIN(TestEditBrush)
#include "test_edit_brush.moc"
