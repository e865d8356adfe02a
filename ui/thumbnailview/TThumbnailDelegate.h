#pragma once
// Draws one page of the page list: the page number above the thumbnail (row
// plus 1, so it follows every reorder), the check box, the thumbnail centred
// in its 150 x 170 box (a loading mark until it arrives, a warning mark when
// the page could not be read, a crossed-out sheet on a veiled thumbnail when
// the clean-up judged it blank), the pixel size and the resolution below it,
// and the selection frame. A click on the check box toggles it.
#include <QStyledItemDelegate>

class TThumbnailDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int Margin = 4;
    static inline const QColor SelectionColor{43, 87, 154};
    static inline const QColor BlankMarkColor{230, 126, 34};

    explicit TThumbnailDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Geometry of a cell whose top-left corner is cell.topLeft(), for the
    // font of option (public so the view and the tests agree with painting).
    static QSize CellSize(const QFontMetrics& fm);
    static QRect CheckBoxRect(const QStyleOptionViewItem& option);
    static QRect ImageBox(const QStyleOptionViewItem& option);
    // Where the blank mark sits on a thumbnail drawn in `thumb`.
    static QRect BlankMarkRect(const QRect& thumb);

private:
    static void PaintBlankMark(QPainter* p, const QRect& thumb);
};
