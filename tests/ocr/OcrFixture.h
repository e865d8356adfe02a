#pragma once
// Pages for the recognition tests: lines of words drawn with Qt's painter in
// DejaVu Sans at 300 dpi, with the box of every drawn word. Needs a
// QGuiApplication (see OcrTestMain.cpp).
#include "QImageBridge.h"
#include "TIEBitmap.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace ocrtest {

inline const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

#define REQUIRE_FIXTURE_FONT()                                                                              \
    do {                                                                                                    \
        if (!std::filesystem::exists(ocrtest::kFontFile))                                                   \
            GTEST_SKIP() << ocrtest::kFontFile << " is missing (fonts-dejavu-core); fixture pages need it"; \
    } while (0)

struct TRect {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

inline double IoU(const TRect& a, const TRect& b)
{
    const double w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
    const double h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
    if (w <= 0 || h <= 0) return 0;
    const double inter = w * h;
    const double area = (a.Right - a.Left) * (a.Bottom - a.Top) + (b.Right - b.Left) * (b.Bottom - b.Top);
    return inter / (area - inter);
}

struct TDrawnWord {
    std::string Text;
    int Line = 0;
    TRect Ink;      // the painted pixels of the word
    TRect Logical;  // its advance by the font's ascent plus descent: where a
                    // reader's selection of the word is expected
};

enum class TPageKind { Grey, OneBit, Colour };

struct TFixturePage {
    TIEBitmap Bitmap;
    std::vector<TDrawnWord> Words;
};

inline std::vector<std::string> SplitWords(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Lines of text at pointSize on a page width pixels wide, 150 pixels from the
// left edge, lines two ems apart.
inline TFixturePage RenderPage(const std::vector<std::string>& lines, TPageKind kind = TPageKind::Grey,
                               double pointSize = 14, int width = 2000)
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(kFontFile);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString("DejaVu Sans") : families.first();
    }();
    const int dpi = 300;
    QFont font(family);
    font.setPixelSize(int(std::lround(pointSize * dpi / 72.0)));
    font.setKerning(false);
    const QFontMetricsF fm(font);
    const double lineStep = 2 * font.pixelSize();
    const int height = int(std::ceil(lineStep * (lines.size() + 1)));

    const bool colour = kind == TPageKind::Colour;
    QImage image(width, height, colour ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
    image.fill(colour ? QColor(250, 235, 140) : QColor(Qt::white));
    TFixturePage page;
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing, kind != TPageKind::OneBit);
        p.setFont(font);
        p.setPen(colour ? QColor(20, 40, 160) : QColor(Qt::black));
        for (std::size_t l = 0; l < lines.size(); ++l) {
            const double baseline = lineStep * (l + 1);
            double x = 150;
            for (const std::string& w : SplitWords(lines[l])) {
                const QString text = QString::fromStdString(w);
                p.drawText(QPointF(x, baseline), text);
                QPainterPath path;
                path.addText(QPointF(x, baseline), font, text);
                const QRectF ink = path.boundingRect();
                const double advance = fm.horizontalAdvance(text);
                page.Words.push_back({w, int(l), {ink.left(), ink.top(), ink.right(), ink.bottom()},
                                      {x, baseline - fm.ascent(), x + advance, baseline + fm.descent()}});
                x += advance + fm.horizontalAdvance(' ');
            }
        }
    }
    if (kind == TPageKind::OneBit) {
        image = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    }
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    page.Bitmap = BitmapFromQImage(image);
    return page;
}

} // namespace ocrtest
