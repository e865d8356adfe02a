/*
 * Holds the pages of the thumbnail view as a flat list of items, each with a tag, a thumbnail,
 * captions, damage and blank notes, a check state and a thumbnail state. Per-page updates
 * (thumbnail, failure, captions, marks) look the row up by tag, so they land on the right page
 * after pages move. Queries and check changes go by row. Each change emits the matching model
 * signal, and MovePages rearranges rows with a layout change that carries persistent indexes
 * along.
 */
#include "TPageListModel.h"

#include <algorithm>

TPageListModel::TPageListModel(QObject* parent) : QAbstractListModel(parent) {}

int TPageListModel::rowCount(const QModelIndex& parent) const
{
    // Rows exist only at the top level; a valid parent has no children, which keeps the model
    // flat.
    return parent.isValid() ? 0 : Count();
}

QVariant TPageListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= Count())
        return {};
    const TItem& it = FItems[std::size_t(index.row())];
    switch (role) {
    // The caption is the 1-based position, so it changes when pages move.
    case Qt::DisplayRole: return QString::number(index.row() + 1);
    case Qt::DecorationRole: return it.Thumb;
    case Qt::CheckStateRole: return it.Checked ? Qt::Checked : Qt::Unchecked;
    case TagRole: return it.Tag;
    case BottomTextRole: return it.BottomText;
    case InfoTextRole: return it.InfoText;
    case StateRole: return int(it.State);
    case DamageRole: return it.Damage;
    case BlankRole: return it.Blank;
    // The tooltip joins the damage and blank notes with a newline; with neither, a null value
    // means no tooltip is shown.
    case Qt::ToolTipRole: {
        QString tip = it.Damage;
        if (!it.Blank.isEmpty())
            tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + it.Blank;
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    default: return {};
    }
}

bool TPageListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the check box is editable; SetChecked also rejects negative rows and unchanged states.
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= Count())
        return false;
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags TPageListModel::flags(const QModelIndex& index) const
{
    // The invalid index is the space between rows, which takes drops; items can be dragged but not
    // dropped onto.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled;
}

// Returns the new row, which equals the count before the append.
int TPageListModel::AppendPage(int tag, const QString& bottomText, const QString& infoText)
{
    const int row = Count();
    beginInsertRows(QModelIndex(), row, row);
    TItem it;
    it.Tag = tag;
    it.BottomText = bottomText;
    it.InfoText = infoText;
    FItems.push_back(std::move(it));
    endInsertRows();
    return row;
}

int TPageListModel::Tag(int row) const
{
    return (row >= 0 && row < Count()) ? FItems[std::size_t(row)].Tag : -1;
}

int TPageListModel::RowOfTag(int tag) const
{
    // Linear search; with repeated tags the first row wins, and an unknown tag gives -1.
    for (int r = 0; r < Count(); ++r)
        if (FItems[std::size_t(r)].Tag == tag)
            return r;
    return -1;
}

QList<int> TPageListModel::Tags() const
{
    QList<int> tags;
    tags.reserve(Count());
    for (const TItem& it : FItems)
        tags.append(it.Tag);
    return tags;
}

void TPageListModel::SetThumbnail(int tag, const QImage& image)
{
    const int row = RowOfTag(tag);
    if (row < 0)
        return;
    TItem& it = FItems[std::size_t(row)];
    // Larger images are scaled to fit inside ThumbWidth by ThumbHeight, keeping their proportions;
    // smaller ones are stored at their own size. A null image marks the page Failed.
    if (image.width() > ThumbWidth || image.height() > ThumbHeight)
        it.Thumb = image.scaled(ThumbWidth, ThumbHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    else
        it.Thumb = image.copy(); // never keep a view of someone else's pixels
    it.State = it.Thumb.isNull() ? TThumbState::Failed : TThumbState::Ready;
    const QModelIndex i = index(row);
    emit dataChanged(i, i);
}

void TPageListModel::SetFailed(int tag)
{
    const int row = RowOfTag(tag);
    if (row < 0)
        return;
    FItems[std::size_t(row)].State = TThumbState::Failed;
    FItems[std::size_t(row)].Thumb = QImage();
    const QModelIndex i = index(row);
    emit dataChanged(i, i);
}

void TPageListModel::SetCaptions(int tag, const QString& bottomText, const QString& infoText)
{
    const int row = RowOfTag(tag);
    if (row < 0)
        return;
    FItems[std::size_t(row)].BottomText = bottomText;
    FItems[std::size_t(row)].InfoText = infoText;
    const QModelIndex i = index(row);
    emit dataChanged(i, i);
}

// Damage and Blank share this code through a member pointer; an unchanged text emits nothing.
void TPageListModel::SetMark(int tag, QString TItem::*mark, const QString& text)
{
    const int row = RowOfTag(tag);
    if (row < 0 || FItems[std::size_t(row)].*mark == text)
        return;
    FItems[std::size_t(row)].*mark = text;
    const QModelIndex i = index(row);
    emit dataChanged(i, i);
}

void TPageListModel::SetDamage(int tag, const QString& text) { SetMark(tag, &TItem::Damage, text); }

QString TPageListModel::Damage(int row) const
{
    return (row >= 0 && row < Count()) ? FItems[std::size_t(row)].Damage : QString();
}

void TPageListModel::SetBlank(int tag, const QString& text) { SetMark(tag, &TItem::Blank, text); }

QString TPageListModel::Blank(int row) const
{
    return (row >= 0 && row < Count()) ? FItems[std::size_t(row)].Blank : QString();
}

TPageListModel::TThumbState TPageListModel::State(int row) const
{
    // Rows out of range report Failed.
    return (row >= 0 && row < Count()) ? FItems[std::size_t(row)].State : TThumbState::Failed;
}

QImage TPageListModel::Thumbnail(int row) const
{
    return (row >= 0 && row < Count()) ? FItems[std::size_t(row)].Thumb : QImage();
}

bool TPageListModel::IsChecked(int row) const
{
    return row >= 0 && row < Count() && FItems[std::size_t(row)].Checked;
}

void TPageListModel::SetChecked(int row, bool checked)
{
    if (row < 0 || row >= Count() || FItems[std::size_t(row)].Checked == checked)
        return;
    FItems[std::size_t(row)].Checked = checked;
    const QModelIndex i = index(row);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

void TPageListModel::SetAllChecked(bool checked)
{
    if (FItems.empty())
        return;
    for (TItem& it : FItems)
        it.Checked = checked;
    // One signal covers all rows, and it is sent even when no check actually changed.
    emit dataChanged(index(0), index(Count() - 1), {Qt::CheckStateRole});
}

QList<int> TPageListModel::CheckedTags() const
{
    QList<int> tags;
    for (const TItem& it : FItems)
        if (it.Checked)
            tags.append(it.Tag);
    return tags;
}

// Returns the rows the moved pages occupy afterwards. Invalid and repeated rows are dropped first,
// and insertBefore is clamped to 0..Count.
QList<int> TPageListModel::MovePages(QList<int> rows, int insertBefore)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [this](int r) { return r < 0 || r >= Count(); }),
               rows.end());
    if (rows.isEmpty())
        return {};
    insertBefore = std::clamp(insertBefore, 0, Count());

    // New order: the rows that stay, with the moved block inserted where the
    // insertion point falls among them.
    std::vector<int> moved(rows.begin(), rows.end());
    std::vector<int> staying;
    int insertAt = 0;
    // insertAt counts the staying rows above the insertion point. With 5 rows, rows {3,1} and
    // insertBefore 4, staying is {0,2,4} and insertAt is 2. The order becomes {0,2,1,3,4} and the
    // result is {2,3}.
    for (int r = 0; r < Count(); ++r) {
        if (std::binary_search(moved.begin(), moved.end(), r))
            continue;
        if (r < insertBefore)
            ++insertAt;
        staying.push_back(r);
    }
    std::vector<int> order(staying.begin(), staying.begin() + insertAt);
    order.insert(order.end(), moved.begin(), moved.end());
    order.insert(order.end(), staying.begin() + insertAt, staying.end());

    bool same = true;
    for (std::size_t i = 0; i < order.size(); ++i)
        same = same && order[i] == int(i);
    QList<int> result;
    for (std::size_t k = 0; k < moved.size(); ++k)
        result.append(insertAt + int(k));
    // A move that leaves every row in place returns its rows without any signal.
    if (same)
        return result;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRowOf(order.size());
    std::vector<TItem> items;
    items.reserve(FItems.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        // order maps each new row to its old row, and newRowOf is the inverse; in the example
        // above, old row 1 goes to new row 2.
        newRowOf[std::size_t(order[i])] = int(i);
        items.push_back(std::move(FItems[std::size_t(order[i])]));
    }
    FItems = std::move(items);
    // The list is taken after FItems is rebuilt, but the indexes still hold their old row numbers
    // until changePersistentIndexList replaces them through newRowOf.
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList to;
    to.reserve(persistent.size());
    for (const QModelIndex& p : persistent)
        to.append(index(newRowOf[std::size_t(p.row())], p.column()));
    changePersistentIndexList(persistent, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return result;
}

void TPageListModel::RemovePages(QList<int> rows)
{
    // Removing from the highest row down keeps the lower rows still to be removed at their
    // indexes; sorting first also lets unique drop repeats.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int r : rows) {
        if (r < 0 || r >= Count())
            continue;
        // Each row gets its own removal notification.
        beginRemoveRows(QModelIndex(), r, r);
        FItems.erase(FItems.begin() + r);
        endRemoveRows();
    }
}

void TPageListModel::Clear()
{
    // A reset tells views to drop every row at once.
    beginResetModel();
    FItems.clear();
    endResetModel();
}
