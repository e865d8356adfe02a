// The page copies the clean-up steps judge on, made straight from our rows:
// each must give what Leptonica's own route or the export's own rule gives.
#include "ColorConversion.h"
#include "LeptonicaPix.h"
#include "TIEBitmap.h"

#include <leptonica/allheaders.h>

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace {

// A 1-bit page of random ink, with the bits past the width set (rows may
// carry anything there).
TIEBitmap RandomOneBit(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    TIEBitmap page(w, h, TIEPixelFormat::ie1g);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = page.Scanline(y);
        for (std::size_t i = 0; i < page.RowBytes(); ++i) row[i] = uint8_t(rng() | rng());  // mostly white
        if (w % 8) row[page.RowBytes() - 1] |= uint8_t(0xFF >> (w % 8));
    }
    return page;
}

} // namespace

TEST(CleanupPix, HalfBinaryPixIsLeptonicasRankReductionOfTheWholeCopy)
{
    for (const auto& [w, h] : {std::pair{64, 8}, {63, 9}, {70, 5}, {17, 3}, {2552, 33}}) {
        const TIEBitmap page = RandomOneBit(w, h, unsigned(w * 131 + h));
        const TPixPtr half = HalfBinaryPix(page);
        const TPixPtr whole = BinaryPix(page);
        const TPixPtr want = Checked(pixReduceRankBinary2(whole.get(), 1, nullptr), "test");
        l_int32 same = 0;
        pixEqual(half.get(), want.get(), &same);
        EXPECT_TRUE(same) << w << " x " << h;
    }
}

TEST(CleanupPix, ThresholdPixBlackensWhatTheExportsThresholdBlackens)
{
    std::mt19937 rng(5);
    TIEBitmap page(301, 7, TIEPixelFormat::ie24RGB);
    for (int y = 0; y < page.Height(); ++y)
        for (int x = 0; x < page.Width(); ++x) page.SetRGB(x, y, rng() & 0xFFFFFF);
    TIEBitmap bw = page;
    ConvertToBlackWhite(bw, 128);
    // The whole page and a part of it off the left and top edges, from the
    // colour page and from the export's own 1-bit page.
    for (const TIEBitmap* from : {&page, &bw})
        for (const auto& [x0, y0, w, h] : {std::array{0, 0, 301, 7}, {13, 2, 200, 4}}) {
            const TPixPtr pix = ThresholdPix(*from, 128, x0, y0, w, h);
            ASSERT_EQ(pixGetWidth(pix.get()), w);
            ASSERT_EQ(pixGetHeight(pix.get()), h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    l_uint32 black = 0;
                    pixGetPixel(pix.get(), x, y, &black);
                    ASSERT_EQ(black != 0, !bw.GetBit(x0 + x, y0 + y)) << x0 + x << ", " << y0 + y;
                }
        }
}
