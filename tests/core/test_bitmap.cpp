#include "TIEBitmap.h"

#include <gtest/gtest.h>

TEST(TIEBitmap, RowsArePaddedAndNewPagesAreWhiteOrBlack)
{
    TIEBitmap bw(13, 2, TIEPixelFormat::ie1g);
    EXPECT_EQ(bw.RowBytes(), 2u);
    EXPECT_EQ(bw.RowLen(), 4u);
    EXPECT_TRUE(bw.GetBit(12, 1));
    TIEBitmap rgb(5, 1, TIEPixelFormat::ie24RGB);
    EXPECT_EQ(rgb.RowBytes(), 15u);
    EXPECT_EQ(rgb.RowLen(), 16u);
    EXPECT_EQ(rgb.GetRGB(4, 0), 0u);
}

TEST(TIEBitmap, EqualityIgnoresPaddingBits)
{
    TIEBitmap a(3, 1, TIEPixelFormat::ie1g), b(3, 1, TIEPixelFormat::ie1g);
    a.Scanline(0)[0] = 0b10111111; // pixel 1 black, padding bits set
    b.Scanline(0)[0] = 0b10100000; // same pixels, padding bits clear
    EXPECT_EQ(a, b);
    b.SetBit(2, 0, false);
    EXPECT_FALSE(a == b);
}

TEST(TIEBitmap, StoresBlueGreenRedAndConvertsOneBitToColour)
{
    TIEBitmap rgb(1, 1, TIEPixelFormat::ie24RGB);
    rgb.SetRGB(0, 0, 0x112233);
    EXPECT_EQ(rgb.Scanline(0)[0], 0x33);
    EXPECT_EQ(rgb.Scanline(0)[2], 0x11);
    EXPECT_FALSE(rgb.IsGrayScale());

    TIEBitmap bw(2, 1, TIEPixelFormat::ie1g);
    bw.SetBit(0, 0, false);
    bw.DpiX = 200;
    bw.ConvertTo24();
    EXPECT_EQ(bw.PixelFormat(), TIEPixelFormat::ie24RGB);
    EXPECT_EQ(bw.GetRGB(0, 0), 0u);
    EXPECT_EQ(bw.GetRGB(1, 0), 0xFFFFFFu);
    EXPECT_EQ(bw.DpiX, 200);
    EXPECT_TRUE(bw.IsGrayScale());
}
