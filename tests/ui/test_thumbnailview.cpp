// The page list strip on its own: reordering, removal, check marks, the
// insertion index and marker, and drops delivered as the window system
// delivers them.
#include "TPageListModel.h"
#include "TThumbnailView.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

namespace {

// Wrapping the brace list in a call's parentheses keeps its commas from splitting QCOMPARE and
// QTest::addRow arguments, so expected orders can be written inline.
QList<int> Seq(std::initializer_list<int> l) { return QList<int>(l); }

// A model with tags 0..n-1 (page n shows tag n-1).
void Fill(TPageListModel& m, int n)
{
    // Row i gets tag i, so before any move the tag list reads 0, 1, 2, … and each test's expected
    // list is the permutation its operation should produce.
    for (int i = 0; i < n; ++i)
        m.AppendPage(i, "10 x 20", "300 dpi");
}

// A strip of n pages shown at the given width.
struct TShownStrip {
    // The width chooses the layout: dropByEvents expects 180 to give one column and 540 to give
    // several.
    TShownStrip(int pages, int width)
    {
        Fill(M, pages);
        V.SetPageModel(&M);
        V.resize(width, 2000);
        V.show();
        // Kept as a flag, not asserted, so each test checks it with QVERIFY itself before relying
        // on visualRect geometry.
        Exposed = QTest::qWaitForWindowExposed(&V);
    }
    // M is declared before V, so it is constructed first and destroyed after the view that points
    // to it.
    TPageListModel M;
    TThumbnailView V;
    bool Exposed = false;
};

} // namespace

class TestThumbnailView : public QObject {
    Q_OBJECT
private slots:
    void movePages_data();
    void movePages();
    void moveKeepsSelectionOnMovedPages();
    void removeAndCheck();
    void thumbnailIsScaledToBox();
    void dropByEvents_data();
    void dropByEvents();
    void markerLines();
    void codeSelectionDoesNotSignal();
};

// "rows" are source rows, "before" is an insertion index in the numbering before the move, and
// "tags" is the expected order; e.g. rows {4, 0} before 2 leaves 1, 2, 3, then puts tags 0 and 4,
// in row order, in front of tag 2, giving 1, 0, 4, 2, 3.
void TestThumbnailView::movePages_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<int>("before");
    QTest::addColumn<QList<int>>("tags");
    QTest::addRow("pages 1 and 2 to the end") << Seq({0, 1}) << 5 << Seq({2, 3, 4, 0, 1});
    QTest::addRow("page 5 to the front") << Seq({4}) << 0 << Seq({4, 0, 1, 2, 3});
    QTest::addRow("scattered pages before page 3, kept in order") << Seq({4, 0}) << 2 << Seq({1, 0, 4, 2, 3});
    // Inserting before the row itself or before the row after it (next case) leaves the order
    // unchanged.
    QTest::addRow("onto itself changes nothing") << Seq({2}) << 2 << Seq({0, 1, 2, 3, 4});
    QTest::addRow("just after itself changes nothing") << Seq({2}) << 3 << Seq({0, 1, 2, 3, 4});
    QTest::addRow("move up (before the previous)") << Seq({3}) << 2 << Seq({0, 1, 3, 2, 4});
    QTest::addRow("move down (before the one after next)") << Seq({1}) << 3 << Seq({0, 2, 1, 3, 4});
    // 99 acts as 5, the end of a five-page list.
    QTest::addRow("insertion past the end is clamped") << Seq({0}) << 99 << Seq({1, 2, 3, 4, 0});
}

void TestThumbnailView::movePages()
{
    QFETCH(QList<int>, rows);
    QFETCH(int, before);
    QFETCH(QList<int>, tags);
    TPageListModel m;
    Fill(m, 5);
    m.MovePages(rows, before);
    QCOMPARE(m.Tags(), tags);
    // The label follows the position, not the tag: in the "page 5 to the front" case row 0 holds
    // tag 4 yet still reads "1".
    QCOMPARE(m.data(m.index(0), Qt::DisplayRole).toString(), QString("1"));
}

void TestThumbnailView::moveKeepsSelectionOnMovedPages()
{
    TPageListModel m;
    Fill(m, 5);
    TThumbnailView v;
    v.SetPageModel(&m);
    v.SelectOnly(0);
    v.selectionModel()->select(m.index(1), QItemSelectionModel::Select);
    // Rows 0 and 1 go to the end; the selection must follow them to rows 3 and 4 rather than stay
    // on rows 0 and 1.
    v.MoveSelectedTo(5);
    QCOMPARE(m.Tags(), Seq({2, 3, 4, 0, 1}));
    QCOMPARE(v.SelectedRows(), Seq({3, 4}));
    QCOMPARE(m.Tag(v.SelectedRow()), 0); // the page shown stays the selected one
}

void TestThumbnailView::removeAndCheck()
{
    TPageListModel m;
    Fill(m, 5);
    TThumbnailView v;
    v.SetPageModel(&m);
    // Records ImageSelect so the test can show that removing rows emits nothing.
    QSignalSpy select(&v, &TThumbnailView::ImageSelect);
    v.SelectOnly(1);
    v.selectionModel()->select(m.index(3), QItemSelectionModel::Select);
    // Tag 2 is unchecked before the removal, so the checked set afterwards shows that check marks
    // stay with their pages: rows 1 and 3 (tags 1, 3) go, leaving tags 0, 2, 4 with 0 and 4
    // checked.
    m.SetChecked(2, false);
    v.RemoveRows(v.SelectedRows());
    QCOMPARE(m.Tags(), Seq({0, 2, 4}));
    QCOMPARE(m.CheckedTags(), Seq({0, 4}));
    // A page stays selected, and the caller (not the signal) shows it.
    QVERIFY(v.SelectedRow() >= 0);
    QCOMPARE(v.SelectedRows().size(), 1);
    QCOMPARE(select.count(), 0);
    m.SetAllChecked(true);
    QCOMPARE(m.CheckedTags(), Seq({0, 2, 4}));
    m.SetAllChecked(false);
    QVERIFY(m.CheckedTags().isEmpty());
    // A removed tag no longer maps to any row.
    QCOMPARE(m.RowOfTag(3), -1);
}

void TestThumbnailView::thumbnailIsScaledToBox()
{
    TPageListModel m;
    Fill(m, 1);
    // A new page starts in the Loading state until a thumbnail or failure is reported.
    QCOMPARE(m.State(0), TPageListModel::TThumbState::Loading);
    QImage big(2480, 3508, QImage::Format_RGB32);
    big.fill(Qt::white);
    m.SetThumbnail(0, big);
    QCOMPARE(m.State(0), TPageListModel::TThumbState::Ready);
    const QImage t = m.Thumbnail(0);
    QVERIFY(t.width() <= TPageListModel::ThumbWidth && t.height() <= TPageListModel::ThumbHeight);
    // The image is taller than it is wide, so height is the limiting side and must equal the full
    // box height.
    QCOMPARE(t.height(), TPageListModel::ThumbHeight); // portrait pages fill the height
    // Nothing is checked after this call; it must simply not fail or touch page 0.
    m.SetThumbnail(42, big);                            // an unknown tag is ignored
    // Failed replaces Ready, so a later failure overrides an earlier thumbnail state.
    m.SetFailed(0);
    QCOMPARE(m.State(0), TPageListModel::TThumbState::Failed);
}

void TestThumbnailView::dropByEvents_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("multi");
    QTest::addRow("one column") << 180 << false;
    QTest::addRow("three columns") << 540 << true;
}

void TestThumbnailView::dropByEvents()
{
    QFETCH(int, width);
    QFETCH(bool, multi);
    TShownStrip s(5, width);
    QVERIFY(s.Exposed);
    TPageListModel& m = s.M;
    TThumbnailView& v = s.V;
    QCOMPARE(v.MultiColumn(), multi);

    v.SelectOnly(0);
    v.selectionModel()->select(m.index(1), QItemSelectionModel::Select);
    // Past the last thumbnail: insert at the end.
    const QRect last = v.visualRect(m.index(4));
    // In several columns the end point is near the right edge of the last cell, in one column near
    // its bottom edge.
    const QPoint end = multi ? QPoint(last.right() - 2, last.center().y()) : QPoint(last.center().x(), last.bottom() - 2);
    QCOMPARE(v.InsertIndexAt(end), 5);
    // Near the start of page 2: before it.
    const QRect second = v.visualRect(m.index(1));
    // Three pixels inside page 2's top-left corner counts as before page 2, index 1.
    QCOMPARE(v.InsertIndexAt(second.topLeft() + QPoint(3, 3)), 1);

    // A drag from elsewhere (another strip, another program) is refused.
    QMimeData foreign;
    // The data uses the strip's own MIME type but does not come from this view's MimeForSelection,
    // and the entering drag must be refused with no marker shown.
    foreign.setData(TThumbnailView::PagesMimeType, "1:2");
    QDragEnterEvent refused(end, Qt::MoveAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v.viewport(), &refused);
    QVERIFY(!refused.isAccepted());
    QCOMPARE(v.DragInsertPos(), -1);

    // The strip's own drag: accepted with the marker at the end, and the drop
    // moves the selected pages there in their order.
    std::unique_ptr<QMimeData> own(v.MimeForSelection());
    QDragEnterEvent enter(second.center(), Qt::MoveAction, own.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v.viewport(), &enter);
    QVERIFY(enter.isAccepted());
    // On enter, the marker index is the insertion index of the enter point.
    QCOMPARE(v.DragInsertPos(), v.InsertIndexAt(second.center()));
    QDragMoveEvent move(end, Qt::MoveAction, own.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v.viewport(), &move);
    QVERIFY(move.isAccepted());
    QCOMPARE(v.DragInsertPos(), 5);
    QDropEvent drop(end, Qt::MoveAction, own.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v.viewport(), &drop);
    // Same result as MoveSelectedTo(5): selected rows 0 and 1 end up last, in their order.
    QCOMPARE(m.Tags(), Seq({2, 3, 4, 0, 1}));
    // The marker is cleared once the drop is handled.
    QCOMPARE(v.DragInsertPos(), -1);
}

void TestThumbnailView::markerLines()
{
    TShownStrip s(3, 180);
    QVERIFY(s.Exposed);
    TPageListModel& m = s.M;
    TThumbnailView& v = s.V;
    const QRect r1 = v.visualRect(m.index(1));
    // In one column the marker is horizontal, 3 px above the target cell and inset 10 px from both
    // sides.
    QCOMPARE(v.InsertionMarkerLine(1), QLine(r1.left() + 10, r1.top() - 3, r1.left() + r1.width() - 10, r1.top() - 3));
    const QRect r2 = v.visualRect(m.index(2));
    // Index 3 is past the last row: top + height is one past QRect::bottom(), so the line sits 2
    // px below the last cell.
    QCOMPARE(v.InsertionMarkerLine(3).y1(), r2.top() + r2.height() + 1);
    v.resize(700, 2000);
    // Lets the resize and the relayout it triggers run before MultiColumn and visualRect are read.
    QTest::qWait(1);
    QCoreApplication::processEvents();
    QVERIFY(v.MultiColumn());
    const QRect g1 = v.visualRect(m.index(1));
    // In several columns the marker turns vertical, 3 px left of the cell and inset 10 px from top
    // and bottom.
    QCOMPARE(v.InsertionMarkerLine(1), QLine(g1.left() - 3, g1.top() + 10, g1.left() - 3, g1.top() + g1.height() - 10));
}

void TestThumbnailView::codeSelectionDoesNotSignal()
{
    TShownStrip s(3, 180);
    QVERIFY(s.Exposed);
    TPageListModel& m = s.M;
    TThumbnailView& v = s.V;
    QSignalSpy select(&v, &TThumbnailView::ImageSelect);
    // Selecting from code emits no ImageSelect; only the click below does.
    v.SelectOnly(2);
    QCOMPARE(select.count(), 0);
    // A click selects and signals.
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, v.visualRect(m.index(0)).center());
    QCOMPARE(select.count(), 1);
    // The signal's first argument is the clicked row.
    QCOMPARE(select.at(0).at(0).toInt(), 0);
    QCOMPARE(v.SelectedRows(), Seq({0}));
    // A click on the check box toggles it and leaves the selection alone.
    const QRect cell = v.visualRect(m.index(1));
    // 10 px in from the cell's corner hits the check box: page 2 starts checked and this click
    // unchecks it.
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(10, 10));
    QVERIFY(!m.IsChecked(1));
    QCOMPARE(v.SelectedRows(), Seq({0}));
}

QTEST_MAIN(TestThumbnailView)
#include "test_thumbnailview.moc"
