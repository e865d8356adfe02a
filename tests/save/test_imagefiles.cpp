// PNG and JPEG output files, read back with libpng and libjpeg.
#include "JpegFileWriter.h"
#include "PngFileWriter.h"
#include "JpegDecode.h"
#include "PngDecode.h"
#include "TestSupport.h"
#include "VelmaroError.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <vector>

#include <png.h>

namespace fs = std::filesystem;

namespace {

TIEBitmap Pattern1(int w, int h)
{
    TIEBitmap b(w, h, TIEPixelFormat::ie1g);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetBit(x, y, (x / 3 + y) % 2 == 0);
    return b;
}

TIEBitmap Pattern24(int w, int h)
{
    TIEBitmap b(w, h, TIEPixelFormat::ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetRGB(x, y, uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | 0x40);
    return b;
}

} // namespace

TEST(PngFile, OneBitPagesAreOneBitGreyWithTheResolution)
{
    TempDir dir;
    const TIEBitmap page = Pattern1(13, 4);
    SaveToFilePNG(page, 300, dir / "bw.png");
    const TPNGInfo r = DecodePNGFile(dir / "bw.png");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.depth, 1);
    EXPECT_EQ(r.colorType, PNG_COLOR_TYPE_GRAY);
    EXPECT_EQ(r.ppmX, 11811u); // round(300 * 100 / 2.54)
    EXPECT_EQ(r.ppmY, 11811u);
    EXPECT_EQ(r.unit, PNG_RESOLUTION_METER);
    ASSERT_EQ(r.height, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 13; ++x)
            EXPECT_EQ(bool(r.rows[y][x / 8] >> (7 - x % 8) & 1), page.GetBit(x, y)) << x << "," << y;
}

TEST(PngFile, ColourPagesAreRgbInRedGreenBlueOrder)
{
    TempDir dir;
    const TIEBitmap page = Pattern24(7, 3);
    SaveToFilePNG(page, 72, dir / "c.png");
    const TPNGInfo r = DecodePNGFile(dir / "c.png");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.depth, 8);
    EXPECT_EQ(r.colorType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(r.ppmX, 2835u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) {
            const uint8_t* p = r.rows[y].data() + 3 * x;
            EXPECT_EQ(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2], page.GetRGB(x, y));
        }
    SaveToFilePNG(page, 0, dir / "nodpi.png");
    const TPNGInfo nodpi = DecodePNGFile(dir / "nodpi.png");
    ASSERT_TRUE(nodpi.ok);
    EXPECT_EQ(nodpi.ppmX, 0u);
}

TEST(JpegFile, OneBitPagesGiveGreyJpegsOthersColourWithTheDensity)
{
    TempDir dir;
    SaveToFileJPEG(Pattern1(16, 16), JpegQualityForIndex(0), 200, dir / "bw.jpeg");
    const TJPEGInfo bw = DecodeJPEGFile(dir / "bw.jpeg");
    ASSERT_TRUE(bw.ok);
    EXPECT_EQ(bw.components, 1);
    EXPECT_EQ(bw.densityUnit, 1);
    EXPECT_EQ(bw.densityX, 200);
    EXPECT_NEAR(bw.pixels[0], 255, 8); // (0,0) is white at best quality
    EXPECT_NEAR(bw.pixels[3], 0, 8);   // (3,0) is black

    SaveToFileJPEG(Pattern24(16, 8), JpegQualityForIndex(4), 0, dir / "c.jpeg");
    const TJPEGInfo c = DecodeJPEGFile(dir / "c.jpeg");
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.components, 3);
    EXPECT_EQ(c.densityX, 300); // 0 means 300
    EXPECT_EQ(c.densityY, 300);
}

TEST(JpegFile, QualityList)
{
    const int expected[] = {100, 75, 50, 25, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(JpegQualityForIndex(i), expected[i]);
}

TEST(ImageFiles, FailuresLeaveNoFileAndKeepAnExistingOne)
{
    TempDir dir;
    EXPECT_THROW(SaveToFilePNG(Pattern1(8, 8), 300, dir / "missing/x.png"), EVelmaroError);
    EXPECT_THROW(SaveToFileJPEG(Pattern24(8, 8), 75, 300, dir / "missing/x.jpeg"), EVelmaroError);
    // An empty page cannot be written: the file of that name stays as it was.
    std::ofstream(dir / "keep.png") << "old";
    EXPECT_THROW(SaveToFilePNG(TIEBitmap(), 300, dir / "keep.png"), EVelmaroError);
    std::ifstream in(dir / "keep.png");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}
