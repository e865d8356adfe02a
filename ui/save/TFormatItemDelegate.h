#pragma once
// Draws an item of the format list as two lines: the caption with its file
// pattern on the right, and the smaller description below.
#include <QStyledItemDelegate>

class TFormatItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Item data roles the format list fills besides Qt::DisplayRole.
    static constexpr int PatternRole = Qt::UserRole + 1;
    static constexpr int DescriptionRole = Qt::UserRole + 2;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
