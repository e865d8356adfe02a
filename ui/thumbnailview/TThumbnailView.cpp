#include "TThumbnailView.h"

#include "TPageListModel.h"
#include "TThumbnailDelegate.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>
#include <limits>

TThumbnailView::TThumbnailView(QWidget* parent) : QListView(parent)
{
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setMovement(QListView::Static);
    setSpacing(3);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Drags are started and dropped here, not through the model's MIME data.
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setFrameShape(QFrame::NoFrame);
    setBackgroundRole(QPalette::Window);
    viewport()->setBackgroundRole(QPalette::Window);
    setMouseTracking(true);
    FDelegate = new TThumbnailDelegate(this);
    setItemDelegate(FDelegate);
}

void TThumbnailView::SetPageModel(TPageListModel* model)
{
    FModel = model;
    setModel(model);
}

int TThumbnailView::SelectedRow() const
{
    const QModelIndex c = currentIndex();
    return c.isValid() ? c.row() : -1;
}

QList<int> TThumbnailView::SelectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TThumbnailView::SelectOnly(int row)
{
    if (!FModel || row < 0 || row >= FModel->Count())
        return;
    QScopedValueRollback guard(FFromCode, true);
    const QModelIndex i = FModel->index(row);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    scrollTo(i);
}

void TThumbnailView::DeselectAll()
{
    if (selectionModel())
        selectionModel()->clearSelection();
}

void TThumbnailView::SelectCurrentIfNone()
{
    const QModelIndex c = currentIndex();
    if (c.isValid() && selectionModel()->selectedRows().isEmpty())
        selectionModel()->select(c, QItemSelectionModel::Select);
}

void TThumbnailView::RemoveRows(const QList<int>& rows)
{
    if (!FModel)
        return;
    QScopedValueRollback guard(FFromCode, true);
    FModel->RemovePages(rows);
    SelectCurrentIfNone();
}

void TThumbnailView::ClearPages()
{
    if (!FModel)
        return;
    QScopedValueRollback guard(FFromCode, true);
    FModel->Clear();
}

void TThumbnailView::MoveSelectedTo(int insertBefore)
{
    if (!FModel)
        return;
    QScopedValueRollback guard(FFromCode, true);
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    FModel->MovePages(rows, insertBefore);
    emit PagesMoved();
}

bool TThumbnailView::MultiColumn() const
{
    if (!FModel || FModel->Count() < 2)
        return viewport()->width() >= 2 * TThumbnailDelegate::CellSize(fontMetrics()).width();
    return visualRect(FModel->index(0)).top() == visualRect(FModel->index(1)).top();
}

int TThumbnailView::InsertIndexAt(const QPoint& pos) const
{
    if (!FModel || FModel->Count() == 0)
        return 0;
    const bool multi = MultiColumn();
    // The thumbnail nearest to the point decides; the point's side of its
    // centre (horizontal in a grid, vertical in one column) picks before or after.
    int best = 0;
    qint64 bestDist = std::numeric_limits<qint64>::max();
    for (int r = 0; r < FModel->Count(); ++r) {
        const QRect rc = visualRect(FModel->index(r));
        const qint64 dx = pos.x() < rc.left() ? rc.left() - pos.x() : pos.x() > rc.right() ? pos.x() - rc.right() : 0;
        const qint64 dy = pos.y() < rc.top() ? rc.top() - pos.y() : pos.y() > rc.bottom() ? pos.y() - rc.bottom() : 0;
        const qint64 d = dx * dx + dy * dy;
        if (d < bestDist) {
            bestDist = d;
            best = r;
        }
    }
    const QRect rc = visualRect(FModel->index(best));
    const bool after = multi ? pos.x() > rc.center().x() : pos.y() > rc.center().y();
    return after ? best + 1 : best;
}

QLine TThumbnailView::InsertionMarkerLine(int insertPos) const
{
    if (!FModel || FModel->Count() == 0 || insertPos < 0)
        return {};
    const int count = FModel->Count();
    const bool atEnd = insertPos >= count;
    const QRect rc = visualRect(FModel->index(atEnd ? count - 1 : insertPos));
    if (!MultiColumn()) {
        const int y = atEnd ? rc.top() + rc.height() + 1 : rc.top() - 3;
        return {rc.left() + 10, y, rc.left() + rc.width() - 10, y};
    }
    const int x = atEnd ? rc.left() + rc.width() + 1 : rc.left() - 3;
    return {x, rc.top() + 10, x, rc.top() + rc.height() - 10};
}

void TThumbnailView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    if (!FFromCode && current.isValid())
        emit ImageSelect(current.row());
}

void TThumbnailView::startDrag(Qt::DropActions)
{
    if (!FModel || FModel->Count() == 0 || SelectedRows().isEmpty())
        return;
    QMimeData* mime = MimeForSelection();
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const QImage thumb = FModel->Thumbnail(SelectedRows().first());
    if (!thumb.isNull())
        drag->setPixmap(QPixmap::fromImage(thumb.scaled(60, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    drag->exec(Qt::MoveAction);
    // End of drag: from now on the mouse only selects.
    FDragInsertPos = -1;
    setState(QAbstractItemView::NoState);
    viewport()->update();
}

QMimeData* TThumbnailView::MimeForSelection() const
{
    auto* mime = new QMimeData;
    mime->setData(PagesMimeType, QByteArray::number(QCoreApplication::applicationPid()) + ':' +
                                     QByteArray::number(quintptr(this)));
    return mime;
}

bool TThumbnailView::IsOwnDrag(const QDropEvent* event) const
{
    const QMimeData* mime = event->mimeData();
    if (!mime || !mime->hasFormat(PagesMimeType))
        return false;
    const QByteArray own = QByteArray::number(QCoreApplication::applicationPid()) + ':' +
                           QByteArray::number(quintptr(this));
    return mime->data(PagesMimeType) == own;
}

void TThumbnailView::dragEnterEvent(QDragEnterEvent* event)
{
    if (FModel && FModel->Count() > 0 && IsOwnDrag(event)) {
        event->acceptProposedAction();
        FDragInsertPos = InsertIndexAt(event->position().toPoint());
        viewport()->update();
    } else {
        // Files from a file manager are left to the window.
        event->ignore();
    }
}

void TThumbnailView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!FModel || FModel->Count() == 0) {
        event->ignore();
        return;
    }
    FDragInsertPos = -1;
    if (IsOwnDrag(event)) {
        event->acceptProposedAction();
        FDragInsertPos = InsertIndexAt(event->position().toPoint());
        // Scroll when the pointer nears the top or bottom edge.
        const int y = event->position().toPoint().y();
        const int edge = 24;
        if (y < edge)
            verticalScrollBar()->setValue(verticalScrollBar()->value() - 20);
        else if (y > viewport()->height() - edge)
            verticalScrollBar()->setValue(verticalScrollBar()->value() + 20);
    } else {
        event->ignore();
    }
    viewport()->update();
}

void TThumbnailView::dragLeaveEvent(QDragLeaveEvent* event)
{
    FDragInsertPos = -1;
    viewport()->update();
    event->accept();
}

void TThumbnailView::dropEvent(QDropEvent* event)
{
    if (!IsOwnDrag(event) || !FModel || FModel->Count() == 0) {
        event->ignore();
        return;
    }
    const int pos = InsertIndexAt(event->position().toPoint());
    // The drag's own end handler must not remove anything: accept as a copy.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    MoveSelectedTo(pos);
    FDragInsertPos = -1;
    viewport()->update();
}

void TThumbnailView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (FDragInsertPos < 0 || !FModel || FModel->Count() == 0)
        return;
    const QLine line = InsertionMarkerLine(FDragInsertPos);
    QPainter p(viewport());
    p.setPen(QPen(MarkerColor, 1));
    p.drawLine(line);
    if (line.dy() == 0)
        p.drawLine(line.translated(0, 1));
    else
        p.drawLine(line.translated(1, 0));
}

void TThumbnailView::mouseMoveEvent(QMouseEvent* event)
{
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    QListView::mouseMoveEvent(event);
}

void TThumbnailView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    viewport()->update();
}
