#include "TThumbnailDelegate.h"

#include "TPageListModel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {
int LineHeight(const QFontMetrics& fm) { return fm.height() + 2; }
}

TThumbnailDelegate::TThumbnailDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize TThumbnailDelegate::CellSize(const QFontMetrics& fm)
{
    return {TPageListModel::ThumbWidth + 2 * Margin,
            2 * Margin + 3 * LineHeight(fm) + TPageListModel::ThumbHeight};
}

QRect TThumbnailDelegate::ImageBox(const QStyleOptionViewItem& option)
{
    const QRect cell = option.rect;
    return {cell.left() + Margin, cell.top() + Margin + LineHeight(option.fontMetrics),
            TPageListModel::ThumbWidth, TPageListModel::ThumbHeight};
}

QRect TThumbnailDelegate::CheckBoxRect(const QStyleOptionViewItem& option)
{
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget);
    const int line = LineHeight(option.fontMetrics);
    return {option.rect.left() + Margin + 2, option.rect.top() + Margin + (line - h) / 2, w, h};
}

QSize TThumbnailDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return CellSize(option.fontMetrics);
}

void TThumbnailDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    p->save();
    const QRect cell = option.rect;
    const QFontMetrics& fm = option.fontMetrics;
    const int line = LineHeight(fm);
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;

    if (selected)
        p->fillRect(cell, QColor(SelectionColor.red(), SelectionColor.green(), SelectionColor.blue(), 28));

    // Page number: recomputed at every drawing from the row.
    const QRect top(cell.left() + Margin, cell.top() + Margin, TPageListModel::ThumbWidth, line);
    QFont bold = option.font;
    bold.setBold(true);
    p->setFont(bold);
    p->setPen(pal.color(QPalette::WindowText));
    p->drawText(top, Qt::AlignCenter, QString::number(index.row() + 1));
    p->setFont(option.font);

    QStyleOptionViewItem check(option);
    check.rect = CheckBoxRect(option);
    check.state = QStyle::State_Enabled |
                  (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, p, option.widget);

    const QRect box = ImageBox(option);
    const auto state = TPageListModel::TThumbState(index.data(TPageListModel::StateRole).toInt());
    const QImage thumb = index.data(Qt::DecorationRole).value<QImage>();
    if (state == TPageListModel::TThumbState::Ready && !thumb.isNull()) {
        QRect r(QPoint(0, 0), thumb.size());
        r.moveCenter(box.center());
        p->fillRect(r.translated(2, 2), QColor(0, 0, 0, 40));
        p->drawImage(r.topLeft(), thumb);
        p->setPen(QColor(0, 0, 0, 60));
        p->drawRect(r.adjusted(0, 0, -1, -1));
        // A damaged page: a warning mark in its top right corner (the
        // reason is the row's tooltip).
        if (!index.data(TPageListModel::DamageRole).toString().isEmpty())
            style->standardIcon(QStyle::SP_MessageBoxWarning)
                .paint(p, QRect(r.right() - 24, r.top() + 4, 20, 20), Qt::AlignCenter);
        // A page judged blank: the thumbnail veiled and a mark in its top
        // left corner (the row's tooltip says what it means).
        if (!index.data(TPageListModel::BlankRole).toString().isEmpty())
            PaintBlankMark(p, r);
    } else {
        // An A4-shaped blank with a mark: loading (clock) or unreadable (warning).
        QRect r(0, 0, TPageListModel::ThumbHeight * 210 / 297, TPageListModel::ThumbHeight);
        r.moveCenter(box.center());
        p->fillRect(r, pal.color(QPalette::Base));
        p->setPen(pal.color(QPalette::Mid));
        p->drawRect(r.adjusted(0, 0, -1, -1));
        const QIcon icon = style->standardIcon(state == TPageListModel::TThumbState::Failed
                                                   ? QStyle::SP_MessageBoxWarning
                                                   : QStyle::SP_BrowserReload);
        QRect ir(0, 0, 32, 32);
        ir.moveCenter(r.center());
        icon.paint(p, ir, Qt::AlignCenter, state == TPageListModel::TThumbState::Failed ? QIcon::Normal : QIcon::Disabled);
    }

    p->setPen(pal.color(QPalette::WindowText));
    const QRect bottom(box.left(), box.bottom() + 1, box.width(), line);
    p->drawText(bottom, Qt::AlignCenter, index.data(TPageListModel::BottomTextRole).toString());
    const QRect info(box.left(), bottom.bottom() + 1, box.width(), line);
    p->setPen(pal.color(QPalette::PlaceholderText));
    p->drawText(info, Qt::AlignCenter, index.data(TPageListModel::InfoTextRole).toString());

    if (selected) {
        QPen pen(SelectionColor, 2);
        pen.setJoinStyle(Qt::MiterJoin);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        p->drawRect(QRectF(cell).adjusted(1, 1, -1, -1));
    }
    p->restore();
}

QRect TThumbnailDelegate::BlankMarkRect(const QRect& thumb)
{
    return {thumb.left() + 4, thumb.top() + 4, 22, 22};
}

void TThumbnailDelegate::PaintBlankMark(QPainter* p, const QRect& thumb)
{
    p->save();
    p->fillRect(thumb, QColor(255, 255, 255, 120));
    const QRect mark = BlankMarkRect(thumb);
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(BlankMarkColor);
    p->drawRoundedRect(mark, 4, 4);
    // An empty sheet, crossed out.
    const QRectF sheet = QRectF(mark).adjusted(6, 4, -6, -4);
    p->setPen(QPen(Qt::white, 1.6));
    p->setBrush(Qt::NoBrush);
    p->drawRect(sheet);
    p->drawLine(QPointF(mark.left() + 4, mark.bottom() - 3), QPointF(mark.right() - 3, mark.top() + 4));
    p->restore();
}

bool TThumbnailDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonPress &&
        event->type() != QEvent::MouseButtonDblClick)
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton || !CheckBoxRect(option).adjusted(-2, -2, 2, 2).contains(me->position().toPoint()))
        return false;
    // Press and double click on the box are swallowed so that they neither
    // select nor start a drag; the release toggles.
    if (event->type() == QEvent::MouseButtonRelease) {
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    return true;
}
