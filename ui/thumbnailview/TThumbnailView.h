#pragma once
// The page list strip: thumbnails in one column (or several when the strip
// is widened), multi-selection, drag-and-drop reordering with a red
// insertion marker, and a signal when the user makes a page the selected
// one. The selected page is the view's current row.
//
// Selections made from code (SelectOnly, removals) never emit ImageSelect:
// the caller refreshes the page view itself.
#include <QListView>

class TPageListModel;
class TThumbnailDelegate;
class QMimeData;

class TThumbnailView : public QListView {
    Q_OBJECT
public:
    static constexpr const char* PagesMimeType = "application/x-velmaro-pages";
    static inline const QColor MarkerColor{229, 57, 53};

    explicit TThumbnailView(QWidget* parent = nullptr);

    void SetPageModel(TPageListModel* model);
    TPageListModel* PageModel() const { return FModel; }

    // The selected page (the current row), or -1.
    int SelectedRow() const;
    // All selected rows, ascending.
    QList<int> SelectedRows() const;
    // Makes row the only selected page without emitting ImageSelect.
    void SelectOnly(int row);
    void DeselectAll();
    // Removes rows and all pages; the selection is changed without ImageSelect.
    void RemoveRows(const QList<int>& rows);
    void ClearPages();
    // Moves the selected pages, in display order, before insertBefore.
    void MoveSelectedTo(int insertBefore);

    // The insertion index for a point in viewport coordinates: the row
    // before which dropped pages would stand (Count() = after the last).
    int InsertIndexAt(const QPoint& viewportPos) const;
    // -1 when no drag is over the strip.
    int DragInsertPos() const { return FDragInsertPos; }
    // The first of the two marker lines for an insertion index, in viewport
    // coordinates (the second lies one pixel below or to the right).
    QLine InsertionMarkerLine(int insertPos) const;
    // The data a drag of the selected pages carries: it names this strip, so
    // that only drags started here are taken as reorders.
    QMimeData* MimeForSelection() const;
    // Whether the strip shows more than one column.
    bool MultiColumn() const;

signals:
    // The user made row the selected page (click or keyboard).
    void ImageSelect(int row);
    // Pages were reordered by drag and drop.
    void PagesMoved();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool IsOwnDrag(const QDropEvent* event) const;
    void SelectCurrentIfNone();

    TPageListModel* FModel = nullptr;
    TThumbnailDelegate* FDelegate = nullptr;
    int FDragInsertPos = -1;
    bool FFromCode = false;
};
