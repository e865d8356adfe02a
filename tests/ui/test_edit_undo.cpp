// The undo history of the shown page: strokes taken back newest first up to
// the limit, back to the page as loaded (1-bit, blue-green-red), a step that
// covers the whole page among patches, and a page replaced in the view
// emptying the history before anyone hears of the new page.
#include "TPageUndoHistory.h"
#include "TPageView.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

QImage WhiteMono(int w, int h)
{
    QImage img(w, h, QImage::Format_Mono);
    img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    img.fill(1);
    return img;
}

// Every pixel its own colour, so a patch put back in the wrong place shows.
QImage GradientPage(int w, int h, QImage::Format format)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 5 + 3 * x) % 256, (x * y + 40) % 256));
    return img.convertToFormat(format);
}

// One stroke as the brush makes it: a step stored, then a 3 x 3 black square
// at `at` reported as changed (or, with wholePage, reported as the whole page).
void Stamp(TPageView& view, TPageUndoHistory& history, QPoint at, bool wholePage = false)
{
    history.SaveUndo();
    QImage& page = view.BeginImageEdit();
    const QRect r(at.x() - 1, at.y() - 1, 3, 3);
    QPainter(&page).fillRect(r, Qt::black);
    view.EndImageEdit(wholePage ? QRect() : r);
}

} // namespace

class TestEditUndo : public QObject {
    Q_OBJECT
private slots:
    void strokesUndoneNewestFirstUpToTheLimit();
    void undoGivesBackThePageAsLoaded_data();
    void undoGivesBackThePageAsLoaded();
    void wholePageStepAmongPatches();
    void replacedPageEmptiesTheHistory_data();
    void replacedPageEmptiesTheHistory();
};

void TestEditUndo::strokesUndoneNewestFirstUpToTheLimit()
{
    TPageView view;
    TPageUndoHistory history(view);
    QCOMPARE(history.UndoLimit(), TPageUndoHistory::DefaultUndoLimit);
    view.SetImage(GradientPage(100, 100, QImage::Format_RGB32));
    QList<QImage> states{view.Image()};
    for (int i = 0; i < 21; ++i) {
        Stamp(view, history, QPoint(4 + i * 4, 10 + i * 3));
        states << view.Image();
    }
    // A stroke that changed nothing is a step too.
    history.SaveUndo();
    states << view.Image();

    QCOMPARE(history.UndoCount(), TPageUndoHistory::DefaultUndoLimit);
    QSignalSpy changed(&view, &TPageView::ImageChanged);
    for (int k = 21; k >= 2; --k) {
        QVERIFY(history.Undo());
        QCOMPARE(view.Image(), states[k]);
    }
    QCOMPARE(changed.count(), 20);
    QVERIFY(!history.CanUndo());
    QVERIFY(!history.Undo());
    QCOMPARE(view.Image().pixel(4, 10), qRgb(0, 0, 0)); // the first two strokes are beyond the limit

    // A lower limit drops the oldest steps; none are kept at 0.
    Stamp(view, history, QPoint(50, 50));
    const QImage afterFirst = view.Image();
    Stamp(view, history, QPoint(60, 60));
    Stamp(view, history, QPoint(70, 70));
    history.SetUndoLimit(2);
    QCOMPARE(history.UndoCount(), 2);
    QVERIFY(history.Undo());
    QVERIFY(history.Undo());
    QVERIFY(!history.Undo());
    QCOMPARE(view.Image(), afterFirst);
    history.SetUndoLimit(0);
    Stamp(view, history, QPoint(80, 80));
    QVERIFY(!history.CanUndo());
}

void TestEditUndo::undoGivesBackThePageAsLoaded_data()
{
    QTest::addColumn<QImage>("page");
    QTest::addRow("1-bit") << WhiteMono(100, 100);
    // Painting converts the page to 32 bits; its colours stay where they were.
    QTest::addRow("blue, green, red") << GradientPage(100, 100, QImage::Format_BGR888);
    QTest::addRow("grey") << GradientPage(100, 100, QImage::Format_Grayscale8);
}

void TestEditUndo::undoGivesBackThePageAsLoaded()
{
    QFETCH(QImage, page);
    TPageView view;
    TPageUndoHistory history(view);
    view.SetImage(page);
    Stamp(view, history, QPoint(50, 50));
    Stamp(view, history, QPoint(20, 20));
    QCOMPARE(view.Image().format(), QImage::Format_RGB32);
    QCOMPARE(view.Image().pixel(50, 50), qRgb(0, 0, 0));
    QCOMPARE(view.Image().pixel(20, 70), page.pixel(20, 70));
    QVERIFY(history.Undo());
    QVERIFY(history.Undo());
    QCOMPARE(view.Image().format(), page.format());
    QCOMPARE(view.Image(), page);
    QVERIFY(!history.CanUndo());
}

// A tool that reports no rectangle keeps the whole page as its step; putting
// it back must not empty the steps before it.
void TestEditUndo::wholePageStepAmongPatches()
{
    TPageView view;
    TPageUndoHistory history(view);
    const QImage original = GradientPage(80, 60, QImage::Format_RGB32);
    view.SetImage(original);
    Stamp(view, history, QPoint(10, 10));
    const QImage afterFirst = view.Image();
    Stamp(view, history, QPoint(40, 30), true);
    Stamp(view, history, QPoint(70, 50));
    const QImage afterSecond = [&] {
        QImage img = afterFirst;
        QPainter(&img).fillRect(QRect(39, 29, 3, 3), Qt::black);
        return img;
    }();
    QVERIFY(history.Undo());
    QCOMPARE(view.Image(), afterSecond);
    QVERIFY(history.Undo());
    QCOMPARE(view.Image(), afterFirst);
    QCOMPARE(history.UndoCount(), 1);
    QVERIFY(history.Undo());
    QCOMPARE(view.Image(), original);
}

void TestEditUndo::replacedPageEmptiesTheHistory_data()
{
    QTest::addColumn<int>("how");
    QTest::addRow("another page shown") << 0;
    QTest::addRow("page turned in place") << 1;
    QTest::addRow("empty page for an unreadable source") << 2;
    QTest::addRow("view cleared") << 3;
}

void TestEditUndo::replacedPageEmptiesTheHistory()
{
    QFETCH(int, how);
    TPageView view;
    TPageUndoHistory history(view);
    view.SetImage(GradientPage(60, 40, QImage::Format_RGB32));
    Stamp(view, history, QPoint(10, 10));
    QVERIFY(history.CanUndo());
    // Whoever follows the page (the Brush card's Undo button) already finds
    // the history empty.
    QList<bool> canUndoWhenChanged;
    connect(&view, &TPageView::ImageChanged, &history, [&] { canUndoWhenChanged << history.CanUndo(); });
    const QImage turned = GradientPage(40, 60, QImage::Format_RGB32);
    switch (how) {
    case 0: view.SetImage(turned); break;
    case 1: view.ReplaceImage(turned); break;
    case 2: view.ShowEmptyPage(QSize(40, 60)); break;
    case 3: view.Clear(); break;
    }
    QCOMPARE(canUndoWhenChanged, QList<bool>{false});
    const QImage shown = view.Image();
    QVERIFY(!history.Undo());
    QCOMPARE(view.Image(), shown);
    QCOMPARE(view.HasPage(), how != 3);
}

QTEST_MAIN(TestEditUndo)
#include "test_edit_undo.moc"
