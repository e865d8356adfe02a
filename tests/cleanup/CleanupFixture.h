#pragma once
// Pages for the clean-up tests, drawn with Qt's painter so that the truth is
// known: text set at a chosen skew, blank pages with the clutter a scanner
// leaves, text on shaded coloured paper with its ink mask; and the largest
// black block of a black-and-white page. Needs a
// QGuiApplication (OcrTestMain.cpp).
#include "TIEBitmap.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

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

// Yellow paper lit unevenly (bright at the top left, dim and orange at the
// bottom right), blue text, and a photo-like dark shaded oval.
inline QImage ShadedPage(bool text)
{
    QImage image(2480, 3508, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient light(0, 0, 2480, 3508);
    light.setColorAt(0, QColor(255, 245, 170));
    light.setColorAt(1, QColor(170, 110, 60));
    p.fillRect(image.rect(), light);
    QRadialGradient photo(QPointF(1240, 3000), 500);
    photo.setColorAt(0, QColor(20, 30, 40));
    photo.setColorAt(0.7, QColor(60, 70, 50));
    photo.setColorAt(1, QColor(120, 100, 80));
    p.setBrush(photo);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(1240, 3000), 520, 380);
    if (text) {
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(FixtureFont(11));
        p.setPen(QColor(20, 40, 150));
        for (int line = 0; line < 36; ++line) p.drawText(QPointF(300, 300 + line * 65), LineOfText(line));
    }
    return image;
}

// The text's own pixels: the same lines drawn black on white, ink where the
// drawing covers more than half a pixel.
inline std::vector<bool> TextMask()
{
    QImage image(2480, 3508, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(FixtureFont(11));
    p.setPen(Qt::black);
    for (int line = 0; line < 36; ++line) p.drawText(QPointF(300, 300 + line * 65), LineOfText(line));
    p.end();
    std::vector<bool> mask(std::size_t(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) mask[std::size_t(y) * image.width() + x] = image.constScanLine(y)[x] < 128;
    return mask;
}

// How many of the mask's text pixels a 1-bit page has, and how many of them
// it lost to white.
struct TTextKept {
    long Text = 0;
    long Lost = 0;
};

inline TTextKept TextKept(const TIEBitmap& bw, const std::vector<bool>& mask)
{
    TTextKept kept;
    for (int y = 0; y < bw.Height(); ++y)
        for (int x = 0; x < bw.Width(); ++x)
            if (mask[std::size_t(y) * bw.Width() + x]) {
                ++kept.Text;
                kept.Lost += bw.GetBit(x, y);
            }
    return kept;
}

// The largest 8-connected group of black pixels.
inline long LargestBlackBlock(const TIEBitmap& bw)
{
    const int w = bw.Width(), h = bw.Height();
    std::vector<bool> seen(std::size_t(w) * h);
    std::vector<int> stack;
    long largest = 0;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[std::size_t(y0) * w + x0] || bw.GetBit(x0, y0)) continue;
            long size = 0;
            stack.assign(1, y0 * w + x0);
            seen[std::size_t(y0) * w + x0] = true;
            while (!stack.empty()) {
                const int at = stack.back();
                stack.pop_back();
                ++size;
                const int x = at % w, y = at / w;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        const std::size_t i = std::size_t(ny) * w + nx;
                        if (seen[i] || bw.GetBit(nx, ny)) continue;
                        seen[i] = true;
                        stack.push_back(ny * w + nx);
                    }
            }
            largest = std::max(largest, size);
        }
    return largest;
}

enum TClutter {
    kNoise = 1, kHoles = 2, kDarkEdge = 4, kPageNumber = 8, kOneWord = 16,
    // Pages whose content reaches the paper's edges.
    kGrid = 32, kPhotoToEdges = 64
};

// A sheet of greyish paper with the chosen clutter (TClutter bits).
inline QImage Sheet(int clutter)
{
    QImage image(2480, 3508, QImage::Format_RGB32);
    image.fill(QColor(238, 236, 230));
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    if (clutter & kNoise) {
        // Sensor noise of a few levels on every pixel, and 400 specks of
        // dust up to 3 pixels (0.25 mm) across.
        QRandomGenerator rng(17);
        for (int y = 0; y < image.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int v = 236 + int(rng.bounded(25)) - 12;
                row[x] = qRgb(v, v, v - 6);
            }
        }
        p.setBrush(QColor(40, 40, 40));
        for (int i = 0; i < 400; ++i)
            p.drawEllipse(QPointF(rng.bounded(2480), rng.bounded(3508)), 0.5 + rng.bounded(1.0), 0.5 + rng.bounded(1.0));
    }
    if (clutter & kHoles) {
        // Two punch holes of 6 mm, 12 mm from the left edge, dark as the
        // scanner's lid shows them.
        p.setBrush(QColor(25, 25, 25));
        for (double y : {1754.0 - 945, 1754.0 + 945}) p.drawEllipse(QPointF(142, y), 35.4, 35.4);
    }
    if (clutter & kDarkEdge) {
        // The scanner's shadow along the right edge and the top: dark at the
        // paper's edge, fading inwards over 5 mm.
        QLinearGradient right(2480, 0, 2420, 0);
        right.setColorAt(0, QColor(10, 10, 10));
        right.setColorAt(1, QColor(238, 236, 230, 0));
        p.setBrush(right);
        p.drawRect(QRectF(2360, 0, 120, 3508));
        p.setBrush(QColor(30, 30, 30));
        p.drawRect(QRectF(0, 0, 2480, 35));
    }
    if (clutter & kPhotoToEdges) {
        // A photo printed to the edges: dark at the top, light at the foot.
        QLinearGradient photo(0, 0, 0, 3508);
        photo.setColorAt(0, QColor(30, 40, 60));
        photo.setColorAt(1, QColor(240, 235, 225));
        p.setBrush(photo);
        p.drawRect(image.rect());
    }
    if (clutter & kGrid) {
        // Graph lines every 5 mm, edge to edge.
        p.setBrush(QColor(60, 60, 60));
        for (int x = 0; x < 2480; x += 59) p.drawRect(QRectF(x, 0, 3, 3508));
        for (int y = 0; y < 3508; y += 59) p.drawRect(QRectF(0, y, 2480, 3));
    }
    p.setPen(Qt::black);
    if (clutter & kPageNumber) {
        p.setFont(FixtureFont(10));
        p.drawText(QPointF(1230, 3508 - 180), "7");
    }
    if (clutter & kOneWord) {
        p.setFont(FixtureFont(11));
        p.drawText(QPointF(900, 1600), "Notes");
    }
    return image;
}

} // namespace cleanuptest
