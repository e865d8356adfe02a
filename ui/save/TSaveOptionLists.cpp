#include "TSaveOptionLists.h"

#include <TIOParams.h>

#include <array>

namespace {

struct FormatRow {
    const char* item;
    const char* ext;
    const char* key;
    // Color, Threshold, Resolution, Compression, PaperSize, OneFile, Quality
    std::array<bool, SaveRowCount> rows;
};

const std::array<FormatRow, TSaveOptionLists::FormatCount> kFormats{{
    {"PDF Document|*.pdf", ".pdf", "PDF", {true, true, false, true, true, true, false}},
    {"TIFF Image|*.tif", ".tif", "TIF", {true, true, true, true, false, true, false}},
    {"JPEG Image|*.jpg", ".jpeg", "JPEG", {true, true, true, false, false, false, true}},
    {"PNG Image|*.png", ".png", "PNG", {true, true, false, false, false, false, false}},
}};

const std::array<int, 7> kDpi{72, 96, 100, 200, 300, 600, 1200};

const FormatRow& Row(TSaveFormat f) { return kFormats[static_cast<int>(f)]; }

} // namespace

QString TSaveOptionLists::FormatItemText(TSaveFormat f) { return QString::fromLatin1(Row(f).item); }

QString TSaveOptionLists::FormatCaption(TSaveFormat f) { return FormatItemText(f).section(QLatin1Char('|'), 0, 0); }

QString TSaveOptionLists::FormatPattern(TSaveFormat f) { return FormatItemText(f).section(QLatin1Char('|'), 1); }

QString TSaveOptionLists::FormatExt(TSaveFormat f) { return QString::fromLatin1(Row(f).ext); }

QString TSaveOptionLists::FormatKeyValue(TSaveFormat f) { return QString::fromLatin1(Row(f).key); }

bool TSaveOptionLists::FormatFromExt(const QString& ext, TSaveFormat& f)
{
    for (int i = 0; i < FormatCount; ++i)
        if (ext == QLatin1String(kFormats[i].ext)) {
            f = static_cast<TSaveFormat>(i);
            return true;
        }
    return false;
}

bool TSaveOptionLists::FormatFromKeyValue(const QString& value, TSaveFormat& f)
{
    for (int i = 0; i < FormatCount; ++i)
        if (value.compare(QLatin1String(kFormats[i].key), Qt::CaseInsensitive) == 0) {
            f = static_cast<TSaveFormat>(i);
            return true;
        }
    return false;
}

bool TSaveOptionLists::RowShown(TSaveFormat f, TSaveRow row) { return Row(f).rows[static_cast<int>(row)]; }

QString TSaveOptionLists::ColorKey(int index)
{
    static const char* const keys[] = {"imiBlackWhite", "imiGrey", "imiColor"};
    return index >= 0 && index < ColorCount ? QString::fromLatin1(keys[index]) : QString();
}

QString TSaveOptionLists::ColorCode(int index)
{
    static const char* const codes[] = {"BW", "GREY", "COLOR"};
    return index >= 0 && index < ColorCount ? QString::fromLatin1(codes[index]) : QString();
}

int TSaveOptionLists::DpiCount() { return static_cast<int>(kDpi.size()); }

int TSaveOptionLists::DpiValue(int index) { return index >= 0 && index < DpiCount() ? kDpi[index] : 0; }

QString TSaveOptionLists::DpiText(int index) { return QString::number(DpiValue(index)) + QLatin1String(" dpi"); }

int TSaveOptionLists::DpiIndexOf(int dpi)
{
    for (int i = 0; i < DpiCount(); ++i)
        if (kDpi[i] == dpi)
            return i;
    return -1;
}

QStringList TSaveOptionLists::CompressionItems(int colorIndex)
{
    if (colorIndex == ColorBW)
        return {QStringLiteral("UNCOMPRESSED"), QStringLiteral("G4FAX"), QStringLiteral("G3Fax"), QStringLiteral("LZW")};
    return {QStringLiteral("UNCOMPRESSED"), QStringLiteral("JPEG"), QStringLiteral("LZW")};
}

int TSaveOptionLists::CompressionCode(const QString& itemText)
{
    // Run-length (code 1) exists in the PDF writer but is not offered.
    if (itemText == QLatin1String("UNCOMPRESSED"))
        return ioPDF_UNCOMPRESSED;
    if (itemText == QLatin1String("G4FAX"))
        return ioPDF_G4FAX;
    if (itemText == QLatin1String("G3Fax"))
        return ioPDF_G3FAX2D;
    if (itemText == QLatin1String("JPEG"))
        return ioPDF_JPEG;
    if (itemText == QLatin1String("LZW"))
        return ioPDF_LZW;
    return -1;
}

QString TSaveOptionLists::QualityKey(int index)
{
    static const char* const keys[] = {"qualHigh", "qualGood", "qualNormal", "qualMedium", "qualLow"};
    return index >= 0 && index < QualityCount ? QString::fromLatin1(keys[index]) : QString();
}
