#include "TranslationTable.h"

#include "BuiltinStrings.h"
#include "TextFile.h"

#include <QHash>
#include <QSet>

TTranslationResult TranslateBuiltinTable(const QByteArray& table)
{
    QHash<QString, QString> texts;  // trimmed key -> text
    QStringList order;
    for (const QString& line : SplitTextLines(DecodeUtf8Text(table))) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (!texts.contains(key))
            order.append(key);
        texts.insert(key, line.mid(eq + 1));
    }

    TTranslationResult r;
    QSet<QString> used;
    for (const TLocalizeEntry& e : BuiltinLocalizeStrings()) {
        if (IsBlockMarker(e.Key)) {
            r.Entries.push_back(e);
            continue;
        }
        const QString key = e.Key.trimmed();
        QString text = texts.value(key);
        used.insert(key);
        if (text.trimmed().isEmpty()) {
            r.Missing.append(key);
            text.clear();
        } else if (!(text.size() >= 2 && text.startsWith(u'\'') && text.endsWith(u'\''))) {
            text = u'\'' + text + u'\'';
        }
        r.Entries.push_back({e.Key, text});
    }
    for (const QString& key : order)
        if (!used.contains(key))
            r.Unknown.append(key);
    return r;
}
