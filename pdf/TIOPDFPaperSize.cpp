#include "TIOPDFPaperSize.h"

#include "PDFFormat.h"

#include <algorithm>

const std::vector<TIOPDFPaperSizeInfo>& PDFPaperSizes()
{
    static const std::vector<TIOPDFPaperSizeInfo> sizes = {
        {iepA0, "A0", 2380, 3368},         {iepA1, "A1", 1684, 2380},
        {iepA2, "A2", 1190, 1684},         {iepA3, "A3", 842, 1190},
        {iepA4, "A4", 595, 842},           {iepA5, "A5", 421, 595},
        {iepA6, "A6", 297, 421},           {iepB5, "B5", 501, 709},
        {iepLetter, "US Letter", 612, 792}, {iepLegal, "US Legal", 612, 1008},
        {iepLedger, "US Ledger", 1224, 792}, {iepTabloid, "US Tabloid", 792, 1224},
        {iepAuto, "Auto", 0, 0},
    };
    return sizes;
}

TIOPDFPaperSize PDFPaperSizeFromName(std::string_view name)
{
    for (const auto& s : PDFPaperSizes())
        if (SameTextIgnoringCase(s.Name, name)) return s.Size;
    return iepUnknown;
}

std::string PDFPaperSizeName(TIOPDFPaperSize size)
{
    for (const auto& s : PDFPaperSizes())
        if (s.Size == size) return s.Name;
    return {};
}

TIEPaperLayout PDFPaperLayout(const TIOParams& params)
{
    const int w = params.PDF_PaperWidth, h = params.PDF_PaperHeight;
    if ((w == 1224 && h == 792) || (w == 792 && h == 1224)) return ielPortrait;
    return w > h ? ielLandscape : ielPortrait;
}

void SetPDFPaperSize(TIOParams& params, TIOPDFPaperSize size)
{
    for (const auto& s : PDFPaperSizes()) {
        if (s.Size != size) continue;
        const bool swap = PDFPaperLayout(params) == ielLandscape && size != iepLedger && size != iepTabloid;
        params.PDF_PaperWidth = swap ? s.Height : s.Width;
        params.PDF_PaperHeight = swap ? s.Width : s.Height;
        return;
    }
}

void SetPDFPaperSizeByName(TIOParams& params, std::string_view name)
{
    SetPDFPaperSize(params, PDFPaperSizeFromName(name));
}
