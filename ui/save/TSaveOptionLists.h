#pragma once
// The fixed lists of the save card as the card shows them: formats, colour
// modes, resolutions, compressions per format and colour mode, and JPEG
// qualities, read from the output-options table (OutputOptions.h) that the
// export and the command line read as well. Widget-free so the card's logic
// can be tested headless.
#include "OutputOptions.h"

#include <QString>
#include <QStringList>

// Rows of the option panel, top to bottom.
enum class TSaveRow { Color = 0, Threshold, Resolution, Compression, PaperSize, OneFile, Quality };
inline constexpr int SaveRowCount = 7;

class TSaveOptionLists {
public:
    static constexpr int FormatCount = OutputFormatCount;
    static constexpr int ColorCount = OutputColorCount; // Black-White, Grey, Color
    static constexpr int ColorBW = ::ColorBW;
    static constexpr int QualityCount = JpegQualityCount;

    // Format list item text ("PDF Document|*.pdf"), its caption ("PDF
    // Document") and file pattern ("*.pdf").
    static QString FormatItemText(TSaveFormat f);
    static QString FormatCaption(TSaveFormat f);
    static QString FormatPattern(TSaveFormat f);
    // ".pdf", ".tif", ".jpeg", ".png" (FSaveFileEXT).
    static QString FormatExt(TSaveFormat f);
    // "PDF", "TIF", "JPEG", "PNG" (the SaveFileEXT key).
    static QString FormatKeyValue(TSaveFormat f);
    // Format of an FSaveFileEXT value; false when it names none.
    static bool FormatFromExt(const QString& ext, TSaveFormat& f);
    // Format of a SaveFileEXT key value, without regard to case; false when it names none.
    static bool FormatFromKeyValue(const QString& value, TSaveFormat& f);

    // Whether a row is shown for a format: the colour and threshold rows
    // always, the others when the format has that option. The threshold row
    // is further limited to black-and-white by the card.
    static bool RowShown(TSaveFormat f, TSaveRow row);

    // String-table keys of the colour items, their design texts and their
    // colour codes; empty outside 0..2.
    static QString ColorKey(int index);   // imiBlackWhite, imiGrey, imiColor
    static QString ColorText(int index);  // "Black-White", "Grey", "Color"
    static QString ColorCode(int index);  // "BW", "GREY", "COLOR"

    // cmbSaveDPI: "72 dpi" ... "1200 dpi" and the values in dpi.
    static int DpiCount();
    static int DpiValue(int index);       // 0 outside the list
    static QString DpiText(int index);
    static int DpiIndexOf(int dpi);       // -1 when the value is not in the list
    static constexpr int DefaultDpiIndex = ::DefaultDpiIndex; // "200 dpi"

    // cmbSaveCompression for a format and colour index (no colour chosen
    // lists the grey items): black-and-white lists UNCOMPRESSED, G4FAX,
    // G3Fax, LZW and for PDF JBIG2; grey and colour UNCOMPRESSED, JPEG, LZW.
    static QStringList CompressionItems(TSaveFormat f, int colorIndex);
    // What the list shows for an item: its string-table text where it has
    // a key, else the item text itself.
    static QString CompressionDisplayText(const QString& itemText);
    // PDF compression code of an item text; -1 for a text without a code.
    static int CompressionCode(const QString& itemText);

    // String-table keys of the JPEG quality items.
    static QString QualityKey(int index); // qualHigh ... qualLow
};
