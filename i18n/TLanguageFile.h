#pragma once
// A language file as read: lines of key=value, "//" comments, any encoding
// DecodeTextBytes accepts.
//
// The key is the text before the first "=" (not trimmed); keys are compared
// without regard to letter case and the first line of a key gives the value
// for every line of that key. Lines without "=" are kept in Lines() but have
// no key.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class TLanguageFile {
public:
    TLanguageFile() = default;
    // Throws EVelmaroError (path, reason) when the file cannot be read.
    static TLanguageFile Load(const QString& path);
    static TLanguageFile FromBytes(const QByteArray& bytes);

    const QStringList& Lines() const { return FLines; }
    // The value of the first line with this key exactly as written (quotes
    // included), or the empty text when no line has the key.
    QString Value(const QString& key) const;
    bool HasKey(const QString& key) const;

    // The value rule for a non-empty value: trim blanks and control
    // characters; if a single quote remains, drop everything up to and
    // including the first one, then one single quote at the end.
    //   'It's fine' -> It's fine     It's fine -> s fine     '' -> (empty)
    static QString UnquoteValue(const QString& value);

private:
    QStringList FLines;
    QHash<QString, QString> FFirstValue;  // case-folded key -> raw value
};
