// Adaptive black and white: text on shaded coloured paper stays whole, and
// neither the shading nor a photo on the page becomes a black block.
#include "CleanupFixture.h"
#include "TAdaptiveThreshold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace cleanuptest;

namespace {

// Yellow paper lit unevenly (bright at the top left, dim and orange at the
// bottom right), blue text, and a photo-like dark shaded oval.
QImage ShadedPage(bool text)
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
std::vector<bool> TextMask()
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

// The largest 8-connected group of black pixels.
long LargestBlackBlock(const TIEBitmap& bw)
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

TIEBitmap FixedThreshold(const TIEBitmap& page, int level)
{
    TIEBitmap bw(page.Width(), page.Height(), TIEPixelFormat::ie1g);
    for (int y = 0; y < page.Height(); ++y)
        for (int x = 0; x < page.Width(); ++x) {
            const uint32_t c = page.GetRGB(x, y);
            bw.SetBit(x, y, qGray(int(c >> 16), int(c >> 8) & 0xFF, int(c & 0xFF)) >= level);
        }
    return bw;
}

} // namespace

TEST(AdaptiveThreshold, KeepsTextOnShadedColouredPaperWithoutBlackBlocks)
{
    REQUIRE_FIXTURE_FONT();
    const TIEBitmap page = ToBitmap(ShadedPage(true));
    const TIEBitmap bw = TAdaptiveThreshold::Apply(page);
    ASSERT_EQ(bw.PixelFormat(), TIEPixelFormat::ie1g);
    ASSERT_EQ(bw.Width(), page.Width());
    ASSERT_EQ(bw.Height(), page.Height());
    EXPECT_EQ(bw.DpiX, 300);

    const std::vector<bool> mask = TextMask();
    long text = 0, lost = 0;
    for (int y = 0; y < bw.Height(); ++y)
        for (int x = 0; x < bw.Width(); ++x)
            if (mask[std::size_t(y) * bw.Width() + x]) {
                ++text;
                lost += bw.GetBit(x, y);
            }
    ASSERT_GT(text, 100000);
    EXPECT_LE(double(lost) / text, 0.02) << lost << " of " << text << " text pixels lost";

    const long pageArea = long(bw.Width()) * bw.Height();
    EXPECT_LE(LargestBlackBlock(bw), pageArea / 100);
    // The fixture has teeth: one fixed threshold blackens the dim corner
    // and the photo.
    EXPECT_GT(LargestBlackBlock(FixedThreshold(page, 128)), pageArea / 100);
}

TEST(AdaptiveThreshold, OneBitPagesComeBackAsTheyAre)
{
    TIEBitmap page(37, 5, TIEPixelFormat::ie1g);
    page.SetBit(3, 2, false);
    EXPECT_TRUE(TAdaptiveThreshold::Apply(page) == page);
}
