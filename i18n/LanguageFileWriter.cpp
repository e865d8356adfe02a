#include "LanguageFileWriter.h"

#include "BuiltinStrings.h"
#include "TextFile.h"

QStringList ComposeLanguageFileLines(const std::vector<TLocalizeEntry>& entries)
{
    QStringList lines;
    lines.reserve(qsizetype(entries.size()));
    for (const TLocalizeEntry& e : entries) {
        if (IsBlockMarker(e.Key)) {
            lines.append(QStringLiteral("//") + BlockName(e.Key));
            continue;
        }
        QString text = TrimBlanks(e.Text);
        if (!text.isEmpty()) {
            if (!text.startsWith(u'\'')) text.prepend(u'\'');
            if (!text.endsWith(u'\'')) text.append(u'\'');
        }
        lines.append(TrimBlanks(e.Key) + u'=' + text);
    }
    return lines;
}

void WriteLanguageFile(const QString& path, const std::vector<TLocalizeEntry>& entries)
{
    WriteTextFileUtf8Bom(path, ComposeLanguageFileLines(entries));
}

std::vector<TLocalizeEntry> BuiltinLanguageFileEntries()
{
    std::vector<TLocalizeEntry> entries = BuiltinLocalizeStrings();
    for (TLocalizeEntry& e : entries)
        if (!IsBlockMarker(e.Key)) e.Text = u'\'' + e.Text + u'\'';
    return entries;
}
