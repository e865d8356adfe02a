// Deskew: the skew of drawn text pages found to a tenth of a degree, the
// page turned back, and pages without text left alone.
#include "CleanupFixture.h"
#include "TDeskew.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace cleanuptest;

class DeskewAngle : public ::testing::TestWithParam<double> {};

TEST_P(DeskewAngle, FindsTheSkewAndLeavesAtMostATenthOfADegree)
{
    REQUIRE_FIXTURE_FONT();
    const double skew = GetParam();
    TIEBitmap page = ToBitmap(TextPageImage(skew));
    const TDeskewResult found = TDeskew::Apply(page);
    EXPECT_NEAR(found.Angle, skew, 0.1) << "confidence " << found.Confidence;
    EXPECT_EQ(found.Acted, std::fabs(found.Angle) >= TDeskew::kMinTurn);
    EXPECT_EQ(page.Width(), 2480);
    EXPECT_EQ(page.Height(), 3508);
    // What is left after the turn back.
    const TDeskewResult after = TDeskew::Find(page);
    EXPECT_NE(after.Verdict, TDeskewVerdict::TooLittleText);
    EXPECT_LE(std::fabs(after.Angle), 0.1) << "skew " << skew << " left " << after.Angle;
}

INSTANTIATE_TEST_SUITE_P(MinusSevenToSeven, DeskewAngle,
                         ::testing::Values(-7.0, -5.5, -4.0, -2.5, -1.0, -0.3, 0.0, 0.3, 1.0, 2.5, 4.0, 5.5, 7.0, 12.0));

TEST(Deskew, TurnBackFillsTheCornersWithWhiteAndKeepsOneBitPagesOneBit)
{
    REQUIRE_FIXTURE_FONT();
    TIEBitmap page = ToBitmap(TextPageImage(5));
    // Dark paper to the corners: what the turn brings in must be white.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < page.Width(); ++x) page.SetRGB(x, y, 0x202020);
    TIEBitmap oneBit(page.Width(), page.Height(), TIEPixelFormat::ie1g);
    oneBit.DpiX = oneBit.DpiY = 300;
    for (int y = 0; y < page.Height(); ++y)
        for (int x = 0; x < page.Width(); ++x) oneBit.SetBit(x, y, (page.GetRGB(x, y) & 0xFF) >= 128);

    const TDeskewResult colour = TDeskew::Apply(page);
    const TDeskewResult binary = TDeskew::Apply(oneBit);
    ASSERT_TRUE(colour.Acted);
    ASSERT_TRUE(binary.Acted);
    EXPECT_NEAR(binary.Angle, 5, 0.1);
    EXPECT_EQ(oneBit.PixelFormat(), TIEPixelFormat::ie1g);
    EXPECT_EQ(page.DpiX, 300);
    // Turned clockwise by 5 degrees about the centre, the top left corner
    // shows what lay outside the page.
    EXPECT_EQ(page.GetRGB(2, page.Height() - 3), 0xFFFFFFu);
    EXPECT_TRUE(oneBit.GetBit(page.Width() - 3, 2));
}

TEST(Deskew, PagesWithoutTextAreLeftAloneAndSaySo)
{
    // A photo-like page: large smooth dark shapes; and a blank page.
    QImage photo(2480, 3508, QImage::Format_RGB32);
    photo.fill(Qt::white);
    {
        QPainter p(&photo);
        QRadialGradient g(QPointF(1200, 1500), 1400);
        g.setColorAt(0, QColor(30, 40, 60));
        g.setColorAt(1, QColor(200, 180, 150));
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(1300, 1600), 1100, 1400);
        p.setBrush(QColor(20, 20, 20));
        p.drawRect(QRectF(400, 2600, 1500, 500));
    }
    QImage blank(2480, 3508, QImage::Format_RGB32);
    blank.fill(QColor(245, 245, 240));
    for (const QImage& image : {photo, blank}) {
        TIEBitmap page = ToBitmap(image);
        const TIEBitmap before = page;
        const TDeskewResult r = TDeskew::Apply(page);
        EXPECT_EQ(r.Verdict, TDeskewVerdict::TooLittleText);
        EXPECT_FALSE(r.Acted);
        EXPECT_EQ(r.Angle, 0);
        EXPECT_TRUE(page == before);
    }
}
