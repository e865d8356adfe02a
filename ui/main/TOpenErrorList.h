#pragma once
// Collects what went wrong while files are opened, so that several damaged
// files give one message listing every file and its reason, not one box per
// file. Each line is the localized text of its key followed by the error's
// own message (which names the file), as a single box would show it.
//
// User-interface thread only.
#include <QString>
#include <QStringList>

class QWidget;

class TOpenErrorList {
public:
    // Adds one file's failure: LocalizeText(key) + detail.
    void Add(const QString& key, const QString& detail);
    bool IsEmpty() const { return FLines.isEmpty(); }
    const QStringList& Lines() const { return FLines; }
    // Shows the collected failures in one error box (none when there are
    // none) and empties the list.
    void Flush(QWidget* parent);

private:
    QStringList FLines;
};
