#pragma once
// Which pages would be lost at shut-down or "Clear": scanned pages live only
// in the working folder (deleted at shut-down), and a painted page's edits
// only in its edited copy. Such a page counts as unsaved until an export
// has written it, and a painted page again after every later stroke (its
// edited copy changes). Opened files that were not painted stay on disk and
// never count. User-interface thread only.
#include <QHash>
#include <QList>
#include <QString>

class TmdVelmaroWorkValue;

class TUnsavedPages {
public:
    // Tags whose pages were written by a completed export.
    void MarkSaved(const TmdVelmaroWorkValue& wv, const QList<int>& tags);
    // Everything forgotten ("Clear" starts the tags again from 0).
    void Clear() { FSaved.clear(); }
    bool IsUnsaved(const TmdVelmaroWorkValue& wv, int tag) const;
    // The unsaved ones among `tags`, in their order.
    QList<int> Unsaved(const TmdVelmaroWorkValue& wv, const QList<int>& tags) const;

private:
    // What the page is now: empty for an opened, unpainted page; "scan" for
    // a scanned page; the edited copy's time and size for a painted page.
    static QString State(const TmdVelmaroWorkValue& wv, int tag);

    QHash<int, QString> FSaved;
};
