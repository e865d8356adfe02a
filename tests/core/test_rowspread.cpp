#include "RowSpread.h"

#include "InvertBytes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Widths around the sixteen-pixel steps, so both the wide loops and the
// pixel-at-a-time ends are exercised.
const int kWidths[] = {0, 1, 2, 15, 16, 17, 31, 32, 33, 47, 48, 49, 100};

std::vector<uint8_t> Levels(int width)
{
    std::vector<uint8_t> grey(std::size_t(width) + 1, 0xEE); // a guard byte past the row
    for (int x = 0; x < width; ++x) grey[std::size_t(x)] = uint8_t(x * 37 + 5);
    return grey;
}

} // namespace

TEST(RowSpread, SpreadFillsEveryChannelAndGatherGivesTheLevelsBack)
{
    for (int w : kWidths) {
        SCOPED_TRACE(w);
        const std::vector<uint8_t> grey = Levels(w);
        std::vector<uint8_t> bgr(3 * std::size_t(w) + 1, 0xEE);
        SpreadGreyRow(grey.data(), bgr.data(), w);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) ASSERT_EQ(bgr[3 * std::size_t(x) + c], grey[std::size_t(x)]) << x << " " << c;
        EXPECT_EQ(bgr.back(), 0xEE) << "wrote past the row";

        std::vector<uint8_t> back(std::size_t(w) + 1, 0xEE);
        GatherGreyRow(bgr.data(), back.data(), w);
        EXPECT_EQ(back, grey);
    }
}

TEST(RowSpread, GatherTakesTheGreenByte)
{
    std::vector<uint8_t> bgr(3 * 20);
    for (std::size_t i = 0; i < bgr.size(); ++i) bgr[i] = uint8_t(i);
    std::vector<uint8_t> grey(20);
    GatherGreyRow(bgr.data(), grey.data(), 20);
    for (int x = 0; x < 20; ++x) EXPECT_EQ(grey[std::size_t(x)], 3 * x + 1);
}

TEST(RowSpread, RowIsGreyFindsOneOddByteAnywhere)
{
    for (int w : kWidths) {
        SCOPED_TRACE(w);
        const std::vector<uint8_t> grey = Levels(w);
        std::vector<uint8_t> bgr(3 * std::size_t(w));
        SpreadGreyRow(grey.data(), bgr.data(), w);
        EXPECT_TRUE(RowIsGrey(bgr.data(), w));
        for (std::size_t i = 0; i < bgr.size(); ++i) {
            bgr[i] ^= 1;
            ASSERT_FALSE(RowIsGrey(bgr.data(), w)) << "byte " << i;
            bgr[i] ^= 1;
        }
    }
}

TEST(RowSpread, PackGreenNibblesKeepsEachGreenHighHalfInPixelOrder)
{
    for (int w : kWidths) {
        SCOPED_TRACE(w);
        // Channels of different values, so a byte taken from the wrong
        // channel or pixel shows.
        std::vector<uint8_t> bgr(3 * std::size_t(w));
        for (std::size_t i = 0; i < bgr.size(); ++i) bgr[i] = uint8_t(i * 53 + i / 3 * 17 + 9);
        std::vector<uint8_t> packed(std::size_t(w + 1) / 2 + 1, 0xEE);
        PackGreenNibbles(bgr.data(), packed.data(), w);
        for (int x = 0; x < w; ++x) {
            const int nibble = x % 2 == 0 ? packed[std::size_t(x / 2)] >> 4 : packed[std::size_t(x / 2)] & 15;
            ASSERT_EQ(nibble, bgr[3 * std::size_t(x) + 1] * 16 / 256) << x;
        }
        if (w % 2 == 1) {
            EXPECT_EQ(packed[std::size_t(w / 2)] & 15, 0);
        }
        EXPECT_EQ(packed.back(), 0xEE) << "wrote past the row";
    }
}

TEST(RowSpread, SwapRedBlueExchangesTheOuterBytesInPlaceOrNot)
{
    for (int w : kWidths) {
        SCOPED_TRACE(w);
        std::vector<uint8_t> bgr(3 * std::size_t(w) + 1, 0xEE); // a guard byte past the row
        for (std::size_t i = 0; i + 1 < bgr.size(); ++i) bgr[i] = uint8_t(i * 29 + 3);
        std::vector<uint8_t> expected = bgr;
        for (int x = 0; x < w; ++x) std::swap(expected[3 * std::size_t(x)], expected[3 * std::size_t(x) + 2]);
        std::vector<uint8_t> out(bgr.size(), 0xEE);
        SwapRedBlue(bgr.data(), out.data(), w);
        EXPECT_EQ(out, expected);
        SwapRedBlue(bgr.data(), bgr.data(), w);
        EXPECT_EQ(bgr, expected);
    }
}

TEST(RowSpread, InvertBytesFlipsEveryBitInPlaceOrNotAndStopsAtTheEnd)
{
    for (int n : kWidths) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> bytes = Levels(n); // a guard byte past the row
        std::vector<uint8_t> expected = bytes;
        for (int i = 0; i < n; ++i) expected[std::size_t(i)] = uint8_t(~bytes[std::size_t(i)]);
        std::vector<uint8_t> out(bytes.size(), 0xEE);
        InvertBytes(bytes.data(), out.data(), std::size_t(n));
        EXPECT_EQ(out, expected);
        InvertBytes(bytes.data(), bytes.data(), std::size_t(n));
        EXPECT_EQ(bytes, expected);
    }
}
