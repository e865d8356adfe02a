#pragma once
// The rows of the page list: one row per page in the user's order. A row
// holds the page tag (the index of the page's record in dictionary3), the
// check mark, the two captions that describe the source image and a small
// thumbnail (at most ThumbWidth x ThumbHeight; full pages are always read
// from their sources). The page number is not stored: it is the row plus 1,
// computed when the row is drawn, so it follows every reorder.
//
// All calls run on the user-interface thread.
#include <QAbstractListModel>
#include <QImage>
#include <QList>
#include <QString>
#include <vector>

class TPageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int ThumbWidth = 150;
    static constexpr int ThumbHeight = 170;

    enum Roles {
        TagRole = Qt::UserRole + 1,
        BottomTextRole,   // "2480 x 3508"
        InfoTextRole,     // "300 dpi"
        StateRole,        // TThumbState as int
        DamageRole,       // the damage mark's text; empty for a sound page
        BlankRole,        // the blank mark's text; empty for a page with content
    };
    enum class TThumbState { Loading, Ready, Failed };

    explicit TPageListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int Count() const { return int(FItems.size()); }
    // Appends a checked page whose thumbnail is still loading; returns its row.
    int AppendPage(int tag, const QString& bottomText, const QString& infoText);
    int Tag(int row) const;
    // Row of a tag, or -1 when no row carries it (deleted or cleared).
    int RowOfTag(int tag) const;
    QList<int> Tags() const;

    // The model keeps its own copy of the image, scaled down to fit
    // ThumbWidth x ThumbHeight when larger.
    void SetThumbnail(int tag, const QImage& image);
    void SetFailed(int tag);
    void SetCaptions(int tag, const QString& bottomText, const QString& infoText);
    // Marks a page whose source is damaged: `text` (the localized words and
    // the reason) is its mark's tooltip.
    void SetDamage(int tag, const QString& text);
    QString Damage(int row) const;
    // Marks a page the clean-up judged blank: `text` (localized) is its
    // mark's tooltip; empty text takes the mark away. The check mark is the
    // caller's to change.
    void SetBlank(int tag, const QString& text);
    QString Blank(int row) const;
    TThumbState State(int row) const;
    QImage Thumbnail(int row) const;

    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    void SetAllChecked(bool checked);
    QList<int> CheckedTags() const;

    // Moves the given rows, kept in their display order, so that they stand
    // before the row insertBefore (Count() means after the last row).
    // Persistent indexes (the selection) follow the moved rows. Returns the
    // rows the moved pages occupy afterwards.
    QList<int> MovePages(QList<int> rows, int insertBefore);
    // Removes the given rows, from the highest to the lowest.
    void RemovePages(QList<int> rows);
    void Clear();

private:
    struct TItem {
        int Tag = 0;
        bool Checked = true;
        TThumbState State = TThumbState::Loading;
        QImage Thumb;
        QString BottomText;
        QString InfoText;
        QString Damage;
        QString Blank;
    };
    void SetMark(int tag, QString TItem::*mark, const QString& text);
    std::vector<TItem> FItems;
};
