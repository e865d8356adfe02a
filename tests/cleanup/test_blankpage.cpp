// Blank pages: the clutter a scanner leaves on an empty sheet (noise and
// dust, punch holes, a dark edge) does not make it a page, while one word or
// a lone page number does.
#include "CleanupFixture.h"
#include "TBlankPage.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace cleanuptest;

namespace {

// One row of the table: Name labels the test instance and the failure output, Clutter is the
// TClutter bits handed to Sheet, and Blank and Reason are the verdict TBlankPage::Judge must give
// for that sheet.
struct TBlankCase {
    const char* Name;
    int Clutter;
    bool Blank;
    TBlankReason Reason;
};

// gtest looks this up by argument-dependent lookup, so a failing case prints as its name rather
// than as raw bytes of the struct.
void PrintTo(const TBlankCase& c, std::ostream* os) { *os << c.Name; }

} // namespace

class BlankSheet : public ::testing::TestWithParam<TBlankCase> {};

TEST_P(BlankSheet, IsFlaggedExactlyWhenItHoldsNoInkWorthKeeping)
{
    REQUIRE_FIXTURE_FONT();
    const TBlankCase& c = GetParam();
    // The drawn sheet goes through ToBitmap, so every case is judged as a 24-bit page at 300 dpi.
    const TBlankVerdict v = TBlankPage::Judge(ToBitmap(Sheet(c.Clutter)));
    EXPECT_EQ(v.Blank, c.Blank) << "marks " << v.Marks << ", speckles " << v.Speckles << ", holes " << v.Holes
                                << ", edge " << v.EdgeShadows;
    EXPECT_EQ(v.Reason, c.Reason);
    // Counts are checked only for clutter that was drawn: Sheet draws exactly two punch holes, the
    // dark edge is a right-hand shadow plus a top band so at least one edge shadow, and the page
    // number is a single mark.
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

// The name generator uses each case's Name, so names must stay unique and made of characters gtest
// accepts. Grid and PhotoToEdges reach the paper's edges yet must count as ink.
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
                                 TBlankReason::Ink},
                      // Content to the edges is not a shadow (a sheet of one
                      // colour, however dark, is paper: no ink).
                      TBlankCase{"Grid", kGrid, false, TBlankReason::Ink},
                      TBlankCase{"PhotoToEdges", kNoise | kPhotoToEdges, false, TBlankReason::Ink}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(BlankPage, OneBitPagesAreJudgedTheSameWay)
{
    REQUIRE_FIXTURE_FONT();
    // The same sheets as 1-bit pages: Qt thresholds them and each pixel is copied with a set bit
    // for white (grey 128 or more); the page must be blank exactly when no page number was drawn.
    for (int clutter : {kHoles | kDarkEdge, kHoles | kDarkEdge | kPageNumber}) {
        const QImage mono = Sheet(clutter).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        TIEBitmap page(mono.width(), mono.height(), TIEPixelFormat::ie1g);
        page.DpiX = page.DpiY = 300;
        for (int y = 0; y < mono.height(); ++y)
            for (int x = 0; x < mono.width(); ++x) page.SetBit(x, y, qGray(mono.pixel(x, y)) >= 128);
        EXPECT_EQ(TBlankPage::Judge(page).Blank, !(clutter & kPageNumber)) << clutter;
    }
}
