#pragma once
// The fixed lists of the save card: formats, colour modes, resolutions,
// compressions per colour mode and JPEG qualities, with the codes the
// settings object and the export use for them. Widget-free so the card's
// logic can be tested headless.
#include <QString>
#include <QStringList>

enum class TSaveFormat { PDF = 0, TIFF = 1, JPEG = 2, PNG = 3 };

// Rows of the option panel, top to bottom.
enum class TSaveRow { Color = 0, Threshold, Resolution, Compression, PaperSize, OneFile, Quality };
inline constexpr int SaveRowCount = 7;

class TSaveOptionLists {
public:
    static constexpr int FormatCount = 4;
    static constexpr int ColorCount = 3;   // Black-White, Grey, Color
    static constexpr int ColorBW = 0;
    static constexpr int QualityCount = 5;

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

    // Whether a row is shown for a format; the threshold row additionally
    // only in black-and-white (see ThresholdRowFor).
    static bool RowShown(TSaveFormat f, TSaveRow row);

    // String-table keys of the colour items and their colour codes.
    static QString ColorKey(int index);   // imiBlackWhite, imiGrey, imiColor
    static QString ColorCode(int index);  // "BW", "GREY", "COLOR"; empty outside 0..2

    // cmbSaveDPI: "72 dpi" ... "1200 dpi" and the values in dpi.
    static int DpiCount();
    static int DpiValue(int index);       // 0 outside the list
    static QString DpiText(int index);
    static int DpiIndexOf(int dpi);       // -1 when the value is not in the list
    static constexpr int DefaultDpiIndex = 3; // "200 dpi"

    // cmbSaveCompression for a colour index: black-and-white lists
    // UNCOMPRESSED, G4FAX, G3Fax, LZW; grey and colour UNCOMPRESSED, JPEG, LZW.
    static QStringList CompressionItems(int colorIndex);
    // PDF compression code of an item text; -1 for a text without a code.
    static int CompressionCode(const QString& itemText);

    // String-table keys of the JPEG quality items.
    static QString QualityKey(int index); // qualHigh ... qualLow
};
