// Adaptive black and white: text on shaded coloured paper stays whole, and
// neither the shading nor a photo on the page becomes a black block.
#include "CleanupFixture.h"
#include "TAdaptiveThreshold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace cleanuptest;

namespace {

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

    const auto [text, lost] = TextKept(bw, TextMask());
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
