#pragma once
// Paper sizes for PDF pages, in points (1/72 inch), and their display names.
// The export and the output panel look a size up by the name the user chose.
#include "TIOParams.h"

#include <string>
#include <string_view>
#include <vector>

enum TIOPDFPaperSize : int {
    iepA0, iepA1, iepA2, iepA3, iepA4, iepA5, iepA6, iepB5,
    iepLetter, iepLegal, iepLedger, iepTabloid,
    iepAuto,    // 0 x 0: the page is sized from the image
    iepUnknown, // no size; setting it changes nothing
};

enum TIEPaperLayout : int { ielPortrait, ielLandscape };

struct TIOPDFPaperSizeInfo {
    TIOPDFPaperSize Size;
    const char* Name; // display name, e.g. "US Letter"
    int Width;
    int Height;
};

// Every named size, in the order of the enumeration (iepUnknown excluded).
const std::vector<TIOPDFPaperSizeInfo>& PDFPaperSizes();

// The size whose display name equals `name` ignoring letter case; iepUnknown
// when none does (also for an empty name).
TIOPDFPaperSize PDFPaperSizeFromName(std::string_view name);
std::string PDFPaperSizeName(TIOPDFPaperSize size);

// Landscape when the width exceeds the height, except that 1224 x 792 and
// 792 x 1224 (Ledger, Tabloid) always count as portrait.
TIEPaperLayout PDFPaperLayout(const TIOParams& params);

// Stores the size's width and height in PDF_PaperWidth/PDF_PaperHeight,
// swapped when the record is in landscape layout and the size is neither
// Ledger nor Tabloid. iepUnknown changes nothing.
void SetPDFPaperSize(TIOParams& params, TIOPDFPaperSize size);
// The same by display name; an unknown name leaves the record as it is.
void SetPDFPaperSizeByName(TIOParams& params, std::string_view name);
