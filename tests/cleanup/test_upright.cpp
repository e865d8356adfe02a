// Upright: a text page turned by each quarter turn is given back the angle
// that sets it upright; pages without text are left alone.
#include "CleanupFixture.h"
#include "TUpright.h"

#include <gtest/gtest.h>

using namespace cleanuptest;

namespace {

TUpright& Engine()
{
    static TUpright engine;
    return engine;
}

} // namespace

class UprightTurn : public ::testing::TestWithParam<int> {};

TEST_P(UprightTurn, TheAngleFoundSetsThePageUpright)
{
    REQUIRE_FIXTURE_FONT();
    const int turn = GetParam();  // counter-clockwise, as the page's angle
    const QImage turned = TextPageImage().transformed(QTransform().rotate(-turn));
    const TUprightResult r = Engine().Find(ToBitmap(turned));
    EXPECT_EQ((turn + r.FoundAngle) % 360, 0) << "confidence " << r.Confidence;
    EXPECT_EQ(r.Acted, turn != 0);
    EXPECT_EQ(r.Angle, (360 - turn) % 360);
    EXPECT_EQ(r.Verdict, turn ? TUprightVerdict::Turned : TUprightVerdict::Upright);
    // The upright page is settled by the quick look alone; a turn is only
    // ever made on Tesseract's word.
    EXPECT_EQ(r.ByQuickLook, turn == 0);
}

INSTANTIATE_TEST_SUITE_P(QuarterTurns, UprightTurn, ::testing::Values(0, 90, 180, 270));

TEST(Upright, APageWithoutTextIsLeftAlone)
{
    QImage blank(2480, 3508, QImage::Format_RGB32);
    blank.fill(Qt::white);
    {
        QPainter p(&blank);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(1200, 1700), 400, 250);
    }
    const TUprightResult r = Engine().Find(ToBitmap(blank));
    EXPECT_FALSE(r.Acted);
    EXPECT_EQ(r.Angle, 0);
    EXPECT_EQ(r.Verdict, TUprightVerdict::TooLittleText);
    EXPECT_TRUE(r.ByQuickLook);
}

TEST(Upright, MissingOrientationDataIsAnErrorNamingThePackage)
{
    try {
        TUpright engine("/nonexistent-tessdata");
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("tesseract-ocr-osd"), std::string::npos) << e.what();
    }
}
