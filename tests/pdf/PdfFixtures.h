#pragma once
// Small page images made in the tests, corpus pages read as page bitmaps,
// and a fixed clock and ID so whole files can be compared.
#include "TIEBitmap.h"
#include "TIEPDFBuilder.h"
#include "PdfTestSupport.h"

#include <QImage>

#include <cstdint>
#include <random>

namespace pdftest {

// Text-like content: black blocks of varying width on white rows, some
// rows blank, plus a frame, so every CCITT mode and both run colours occur.
inline TIEBitmap MakeBilevelPage(int width, int height, uint32_t seed = 1)
{
    TIEBitmap b(width, height, TIEPixelFormat::ie1g);
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y) {
        if ((y / 7) % 3 == 2) continue; // blank line spacing
        int x = int(rng() % 13);
        while (x < width) {
            const int len = 1 + int(rng() % 9);
            for (int k = 0; k < len && x + k < width; ++k) b.SetBit(x + k, y, false);
            x += len + 1 + int(rng() % 23);
        }
    }
    for (int x = 0; x < width; ++x) {
        b.SetBit(x, 0, false);
        b.SetBit(x, height - 1, false);
    }
    for (int y = 0; y < height; ++y) {
        b.SetBit(0, y, false);
        b.SetBit(width - 1, y, false);
    }
    // Garbage in the bits past the width must not reach the file.
    if (width % 8)
        for (int y = 0; y < height; ++y) b.Scanline(y)[b.RowBytes() - 1] ^= uint8_t(0xFF >> (width % 8)) & 0x55;
    return b;
}

// Colour gradients, with noise in blue unless `smooth` (JPEG keeps smooth
// pictures close; noise would measure the quality setting, not the writer).
inline TIEBitmap MakeColourPage(int width, int height, uint32_t seed = 2, bool smooth = false)
{
    TIEBitmap b(width, height, TIEPixelFormat::ie24RGB);
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t r = uint32_t(x * 255 / std::max(1, width - 1));
            const uint32_t g = uint32_t(y * 255 / std::max(1, height - 1));
            const uint32_t bl = smooth ? uint32_t((x + y) * 255 / std::max(1, width + height - 2)) : (x * 7 + y * 13 + rng() % 16) & 0xFF;
            b.SetRGB(x, y, (r << 16) | (g << 8) | bl);
        }
    return b;
}

inline TPDFDateTime FixedDate() { return {2024, 1, 31, 17, 45, 2, 180}; }

inline TPDFDocumentID FixedID()
{
    TPDFDocumentID id{};
    for (std::size_t i = 0; i < id.size(); ++i) id[i] = uint8_t(0x11 * i);
    return id;
}

inline const char* FixedIDText() { return "<00112233445566778899aabbccddeeff>"; }

inline void FixSeams(TIEPDFBuilder& b)
{
    b.Clock = FixedDate;
    b.NewDocumentID = FixedID;
}

// The parameter record the export passes: shrink only, centred.
inline TIOParams ExportParams(TIOPDFCompression compression, int paperW = 595, int paperH = 842)
{
    TIOParams p;
    p.PDF_Compression = compression;
    p.PDF_PaperWidth = paperW;
    p.PDF_PaperHeight = paperH;
    p.PDF_ImageOptions = iepioShrinkOnly | iepioCentered;
    return p;
}

// A corpus PNG as a page bitmap, optionally cropped; bilevel pages are
// thresholded at 128 (they hold only 0 and 255).
inline TIEBitmap LoadCorpusPage(const std::string& rel, bool bilevel, int cx = 0, int cy = 0, int cw = 0, int ch = 0)
{
    QImage img(QString::fromStdString(CorpusDir() + "/" + rel));
    if (img.isNull()) return {};
    if (cw > 0) img = img.copy(cx, cy, cw, ch);
    if (bilevel) {
        img = img.convertToFormat(QImage::Format_Grayscale8);
        TIEBitmap b(img.width(), img.height(), TIEPixelFormat::ie1g);
        for (int y = 0; y < img.height(); ++y) {
            const uchar* s = img.constScanLine(y);
            for (int x = 0; x < img.width(); ++x) b.SetBit(x, y, s[x] >= 128);
        }
        return b;
    }
    img = img.convertToFormat(QImage::Format_RGB888);
    TIEBitmap b(img.width(), img.height(), TIEPixelFormat::ie24RGB);
    for (int y = 0; y < img.height(); ++y) {
        const uchar* s = img.constScanLine(y);
        for (int x = 0; x < img.width(); ++x, s += 3) b.SetRGB(x, y, (uint32_t(s[0]) << 16) | (s[1] << 8) | s[2]);
    }
    return b;
}

} // namespace pdftest
