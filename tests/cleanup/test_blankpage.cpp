// Blank pages: the clutter a scanner leaves on an empty sheet (noise and
// dust, punch holes, a dark edge) does not make it a page, while one word or
// a lone page number does.
#include "CleanupFixture.h"
#include "TBlankPage.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace cleanuptest;

namespace {

enum TClutter { kNoise = 1, kHoles = 2, kDarkEdge = 4, kPageNumber = 8, kOneWord = 16 };

QImage Sheet(int clutter)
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

struct TBlankCase {
    const char* Name;
    int Clutter;
    bool Blank;
    TBlankReason Reason;
};

void PrintTo(const TBlankCase& c, std::ostream* os) { *os << c.Name; }

} // namespace

class BlankSheet : public ::testing::TestWithParam<TBlankCase> {};

TEST_P(BlankSheet, IsFlaggedExactlyWhenItHoldsNoInkWorthKeeping)
{
    REQUIRE_FIXTURE_FONT();
    const TBlankCase& c = GetParam();
    const TBlankVerdict v = TBlankPage::Judge(ToBitmap(Sheet(c.Clutter)));
    EXPECT_EQ(v.Blank, c.Blank) << "marks " << v.Marks << ", speckles " << v.Speckles << ", holes " << v.Holes
                                << ", edge " << v.EdgeShadows;
    EXPECT_EQ(v.Reason, c.Reason);
    if (c.Clutter & kHoles) {
        EXPECT_EQ(v.Holes, 2);
    }
    if (c.Clutter & kDarkEdge) {
        EXPECT_GE(v.EdgeShadows, 1);
    }
    if (c.Clutter & kPageNumber) {
        EXPECT_EQ(v.Marks, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BlankSheet,
    ::testing::Values(TBlankCase{"Clean", 0, true, TBlankReason::NoInk},
                      TBlankCase{"Noise", kNoise, true, TBlankReason::OnlyIgnored},
                      TBlankCase{"PunchHoles", kHoles, true, TBlankReason::OnlyIgnored},
                      TBlankCase{"DarkEdge", kDarkEdge, true, TBlankReason::OnlyIgnored},
                      TBlankCase{"AllClutter", kNoise | kHoles | kDarkEdge, true, TBlankReason::OnlyIgnored},
                      TBlankCase{"PageNumber", kPageNumber, false, TBlankReason::Ink},
                      TBlankCase{"PageNumberInClutter", kNoise | kHoles | kDarkEdge | kPageNumber, false,
                                 TBlankReason::Ink},
                      TBlankCase{"OneWordInClutter", kNoise | kHoles | kDarkEdge | kOneWord, false,
                                 TBlankReason::Ink}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(BlankPage, OneBitPagesAreJudgedTheSameWay)
{
    REQUIRE_FIXTURE_FONT();
    for (int clutter : {kHoles | kDarkEdge, kHoles | kDarkEdge | kPageNumber}) {
        const QImage mono = Sheet(clutter).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        TIEBitmap page(mono.width(), mono.height(), TIEPixelFormat::ie1g);
        page.DpiX = page.DpiY = 300;
        for (int y = 0; y < mono.height(); ++y)
            for (int x = 0; x < mono.width(); ++x) page.SetBit(x, y, qGray(mono.pixel(x, y)) >= 128);
        EXPECT_EQ(TBlankPage::Judge(page).Blank, !(clutter & kPageNumber)) << clutter;
    }
}
