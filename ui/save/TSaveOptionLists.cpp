#include "TSaveOptionLists.h"

#include <TLocalizer.h>

namespace {

bool Found(const TFormatOption* option, TSaveFormat& f)
{
    if (option) f = option->Format;
    return option != nullptr;
}

} // namespace

QString TSaveOptionLists::FormatItemText(TSaveFormat f) { return QString::fromLatin1(FormatOption(f).ItemText); }

QString TSaveOptionLists::FormatCaption(TSaveFormat f) { return FormatItemText(f).section(QLatin1Char('|'), 0, 0); }

QString TSaveOptionLists::FormatPattern(TSaveFormat f) { return FormatItemText(f).section(QLatin1Char('|'), 1); }

QString TSaveOptionLists::FormatExt(TSaveFormat f) { return QString::fromLatin1(FormatOption(f).Ext); }

QString TSaveOptionLists::FormatKeyValue(TSaveFormat f) { return QString::fromLatin1(FormatOption(f).Key); }

bool TSaveOptionLists::FormatFromExt(const QString& ext, TSaveFormat& f)
{
    return Found(FormatByExt(ext.toStdString()), f);
}

bool TSaveOptionLists::FormatFromKeyValue(const QString& value, TSaveFormat& f)
{
    return Found(FormatByKey(value.toStdString()), f);
}

bool TSaveOptionLists::RowShown(TSaveFormat f, TSaveRow row)
{
    const TFormatOption& o = FormatOption(f);
    switch (row) {
    case TSaveRow::Color:
    case TSaveRow::Threshold:
        return true;
    case TSaveRow::Resolution:
        return o.Resolution;
    case TSaveRow::Compression:
        return o.Compression;
    case TSaveRow::PaperSize:
        return o.PaperSize;
    case TSaveRow::OneFile:
        return o.OneFile;
    case TSaveRow::Quality:
        return o.Quality;
    }
    return false;
}

QString TSaveOptionLists::ColorKey(int index)
{
    const TColorOption* c = ColorOption(index);
    return c ? QString::fromLatin1(c->TextKey) : QString();
}

QString TSaveOptionLists::ColorText(int index)
{
    const TColorOption* c = ColorOption(index);
    return c ? QString::fromLatin1(c->DesignText) : QString();
}

QString TSaveOptionLists::ColorCode(int index)
{
    const TColorOption* c = ColorOption(index);
    return c ? QString::fromLatin1(c->Code) : QString();
}

int TSaveOptionLists::DpiCount() { return static_cast<int>(DpiValues().size()); }

int TSaveOptionLists::DpiValue(int index) { return index >= 0 && index < DpiCount() ? DpiValues()[index] : 0; }

QString TSaveOptionLists::DpiText(int index) { return QString::number(DpiValue(index)) + QLatin1String(" dpi"); }

int TSaveOptionLists::DpiIndexOf(int dpi) { return ::DpiIndexOf(dpi); }

QStringList TSaveOptionLists::CompressionItems(TSaveFormat f, int colorIndex)
{
    QStringList items;
    for (const TCompressionOption* c : CompressionsFor(f, colorIndex == ColorBW ? ColorBW : ColorGrey))
        items << QString::fromLatin1(c->ItemText);
    return items;
}

QString TSaveOptionLists::CompressionDisplayText(const QString& itemText)
{
    for (const TCompressionOption& c : CompressionOptions())
        if (c.TextKey && itemText == QLatin1String(c.ItemText)) return LocalizeText(QString::fromLatin1(c.TextKey));
    return itemText;
}

int TSaveOptionLists::CompressionCode(const QString& itemText) { return PdfCompressionCode(itemText.toStdString()); }

QString TSaveOptionLists::QualityKey(int index)
{
    return index >= 0 && index < QualityCount ? QString::fromLatin1(QualityKeys()[index]) : QString();
}
