#include "TLanguageFile.h"

#include "TextFile.h"

TLanguageFile TLanguageFile::Load(const QString& path)
{
    return FromBytes(ReadFileBytes(path));
}

TLanguageFile TLanguageFile::FromBytes(const QByteArray& bytes)
{
    TLanguageFile file;
    file.FLines = SplitTextLines(DecodeTextBytes(bytes));
    for (const QString& line : std::as_const(file.FLines)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        const QString key = line.left(eq).toCaseFolded();
        if (!file.FFirstValue.contains(key)) file.FFirstValue.insert(key, line.mid(eq + 1));
    }
    return file;
}

QString TLanguageFile::Value(const QString& key) const
{
    return FFirstValue.value(key.toCaseFolded());
}

bool TLanguageFile::HasKey(const QString& key) const
{
    return FFirstValue.contains(key.toCaseFolded());
}

QString TLanguageFile::UnquoteValue(const QString& value)
{
    QString v = TrimBlanks(value);
    const qsizetype quote = v.indexOf(u'\'');
    if (quote >= 0) {
        v.remove(0, quote + 1);
        if (v.endsWith(u'\'')) v.chop(1);
    }
    return v;
}
