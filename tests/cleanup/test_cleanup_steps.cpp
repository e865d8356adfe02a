// The steps together on one page: with the quarter turn only reported (as
// the window records it as the page's angle) the skew is still taken out,
// and a blank page gets no other step.
#include "CleanupFixture.h"
#include "ImageRotate.h"
#include "TCleanupSteps.h"

#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>

using namespace cleanuptest;

namespace {

TCleanupSettings Chosen(bool deskew, bool upright, TBlankMode blank = TBlankMode::Keep)
{
    TCleanupSettings s;
    s.Deskew = deskew;
    s.Upright = upright;
    s.Blank = blank;
    return s;
}

} // namespace

TEST(CleanupSteps, AReportedQuarterTurnStillLetsDeskewStraightenThePage)
{
    REQUIRE_FIXTURE_FONT();
    // Skewed by 3 degrees, then laid on its side (a left turn).
    const TIEBitmap sideways = ToBitmap(TextPageImage(3).transformed(QTransform().rotate(-90)));
    TCleanupSteps steps(Chosen(true, true));

    TIEBitmap page = sideways;
    const TCleanupReport reported = steps.Apply(page, false);
    EXPECT_EQ(reported.QuarterTurn, 270);
    EXPECT_NEAR(reported.SkewTurned, -3, 0.1);
    ASSERT_EQ(page.Width(), sideways.Width()); // still on its side
    RotateBitmap(page, reported.QuarterTurn);
    EXPECT_LE(std::fabs(TDeskew::Find(page).Angle), 0.1);

    // Turned in place, the same page comes out the same.
    TIEBitmap turned = sideways;
    const TCleanupReport applied = steps.Apply(turned);
    EXPECT_EQ(applied.QuarterTurn, 270);
    EXPECT_NEAR(applied.SkewTurned, reported.SkewTurned, 0.01);
    EXPECT_LE(std::fabs(TDeskew::Find(turned).Angle), 0.1);
}

TEST(CleanupSteps, ABlankPageGetsNoOtherStepAndNothingChosenTouchesNothing)
{
    const TIEBitmap sheet = ToBitmap(Sheet(kNoise | kHoles));
    TIEBitmap page = sheet;
    const TCleanupReport blank = TCleanupSteps(Chosen(true, true, TBlankMode::Flag)).Apply(page);
    EXPECT_TRUE(blank.Blank);
    EXPECT_FALSE(blank.LeftOut);
    EXPECT_TRUE(blank.Messages.empty()); // deskew and upright never ran to be left alone
    EXPECT_TRUE(page == sheet);

    TIEBitmap untouched = ToBitmap(TextPageImage(4));
    const TIEBitmap before = untouched;
    const TCleanupReport none = TCleanupSteps({}).Apply(untouched);
    EXPECT_FALSE(none.Blank || none.Changed());
    EXPECT_TRUE(untouched == before);
}
