#pragma once
// The in-memory "params.ini": name=value lines in file order.
//
// A line's name is the text before its first "="; names are compared without
// regard to letter case and without trimming (blanks belong to names and
// values). Lines without "=" stay in the list and are written back, but never
// match a name.
#include <QByteArray>
#include <QString>
#include <QStringList>

class TParamsList {
public:
    // Value of the first line with this name; empty text when there is none.
    QString Values(const QString& name) const;
    // Replaces the first line with this name by name=value, or appends it.
    // Empty text deletes the first line with this name instead.
    void SetValues(const QString& name, const QString& value);
    // Index of the first line with this name, or -1.
    int IndexOfName(const QString& name) const;

    const QStringList& Lines() const { return FLines; }
    void SetLines(const QStringList& lines) { FLines = lines; }
    int Count() const { return static_cast<int>(FLines.size()); }
    void Clear() { FLines.clear(); }

    // Replaces the content with the lines of a UTF-8 text (a leading
    // byte-order mark skipped; CR LF, CR and LF end lines).
    void SetText(const QByteArray& utf8);
    // UTF-8 with byte-order mark, CR LF after every line.
    QByteArray Text() const;

private:
    QStringList FLines;
};
