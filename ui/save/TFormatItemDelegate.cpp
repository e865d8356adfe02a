#include "TFormatItemDelegate.h"

#include <QApplication>
#include <QPainter>

namespace {
constexpr int kMargin = 6;

QFont SmallFont(const QFont& base)
{
    QFont f = base;
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * 0.85);
    return f;
}
} // namespace

void TFormatItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString caption = opt.text;
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const bool selected = opt.state & QStyle::State_Selected;
    const QPalette::ColorRole textRole = selected ? QPalette::HighlightedText : QPalette::Text;
    const QRect r = opt.rect.adjusted(kMargin, 2, -kMargin, -2);
    const QFontMetrics fm(opt.font);
    const QFont small = SmallFont(opt.font);

    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(QPalette::Active, textRole));
    const QRect top(r.left(), r.top(), r.width(), fm.height());
    painter->drawText(top, Qt::AlignLeft | Qt::AlignVCenter, caption);
    QColor dim = opt.palette.color(QPalette::Active, textRole);
    dim.setAlpha(150);
    painter->setPen(dim);
    painter->drawText(top, Qt::AlignRight | Qt::AlignVCenter, index.data(PatternRole).toString());
    painter->setFont(small);
    const QRect bottom(r.left(), top.bottom() + 1, r.width(), r.bottom() - top.bottom());
    painter->drawText(bottom, Qt::AlignLeft | Qt::AlignTop, index.data(DescriptionRole).toString());
    painter->restore();
}

QSize TFormatItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QFontMetrics fm(option.font);
    const QFontMetrics small(SmallFont(option.font));
    const QString line = index.data(Qt::DisplayRole).toString() + QLatin1String("    ") + index.data(PatternRole).toString();
    return {fm.horizontalAdvance(line) + 2 * kMargin, fm.height() + small.height() + 6};
}
