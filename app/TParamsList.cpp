#include "TParamsList.h"

#include "TextFile.h"

int TParamsList::IndexOfName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString& line = FLines.at(i);
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

QString TParamsList::Values(const QString& name) const
{
    const int i = IndexOfName(name);
    if (i < 0) return {};
    const QString& line = FLines.at(i);
    return line.mid(line.indexOf(u'=') + 1);
}

void TParamsList::SetValues(const QString& name, const QString& value)
{
    const int i = IndexOfName(name);
    if (value.isEmpty()) {
        if (i >= 0) FLines.removeAt(i);
    } else if (i >= 0) {
        FLines[i] = name + u'=' + value;
    } else {
        FLines.append(name + u'=' + value);
    }
}

void TParamsList::SetText(const QByteArray& utf8)
{
    FLines = SplitTextLines(DecodeUtf8Text(utf8));
}

QByteArray TParamsList::Text() const
{
    return EncodeUtf8BomCrLf(FLines);
}
