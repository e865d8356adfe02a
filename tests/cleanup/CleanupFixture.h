#pragma once
// Pages for the clean-up tests, drawn with Qt's painter so that the truth is
// known: text set at a chosen skew, blank pages with the clutter a scanner
// leaves, text on shaded coloured paper with its ink mask. Needs a
// QGuiApplication (OcrTestMain.cpp).
#include "TIEBitmap.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace cleanuptest {

inline const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

#define REQUIRE_FIXTURE_FONT()                                                                                  \
    do {                                                                                                        \
        if (!std::filesystem::exists(cleanuptest::kFontFile))                                                   \
            GTEST_SKIP() << cleanuptest::kFontFile << " is missing (fonts-dejavu-core); fixture pages need it"; \
    } while (0)

inline QFont FixtureFont(double pointSize, int dpi = 300)
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(kFontFile);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString("DejaVu Sans") : families.first();
    }();
    QFont font(family);
    font.setPixelSize(int(pointSize * dpi / 72.0 + 0.5));
    return font;
}

// A 24-bit page bitmap from any QImage (opaque), at 300 dpi.
inline TIEBitmap ToBitmap(const QImage& image, int dpi = 300)
{
    const QImage rgb = image.convertToFormat(QImage::Format_BGR888);
    TIEBitmap bmp(rgb.width(), rgb.height(), TIEPixelFormat::ie24RGB);
    for (int y = 0; y < rgb.height(); ++y)
        std::copy_n(rgb.constScanLine(y), bmp.RowBytes(), bmp.Scanline(y));
    bmp.DpiX = bmp.DpiY = dpi;
    return bmp;
}

// Running text: sentences of ordinary English words, enough for a page.
inline QString LineOfText(int n)
{
    static const char* const kLines[] = {
        "The quarterly report shows that the northern office handled more orders",
        "than in any month of the previous year, while costs stayed nearly level.",
        "Customers asked for faster delivery and for invoices they can read easily;",
        "both requests were met by the new warehouse system installed in March.",
        "Please keep this letter with your records and bring it to the meeting.",
        "Questions about the figures may be sent to the accounts department.",
    };
    return QString::fromLatin1(kLines[n % 6]);
}

// An A4 text page at 300 dpi (2480 x 3508), 40 lines of 11-point text,
// every line turned counter-clockwise by `degrees` about the page centre.
inline QImage TextPageImage(double degrees = 0, QColor paper = Qt::white, QColor ink = Qt::black)
{
    QImage image(2480, 3508, QImage::Format_RGB32);
    image.fill(paper);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(FixtureFont(11));
    p.setPen(ink);
    p.translate(image.width() / 2.0, image.height() / 2.0);
    p.rotate(-degrees);  // the painter turns clockwise on screen
    p.translate(-image.width() / 2.0, -image.height() / 2.0);
    for (int line = 0; line < 40; ++line) p.drawText(QPointF(300, 500 + line * 65), LineOfText(line));
    return image;
}

} // namespace cleanuptest
