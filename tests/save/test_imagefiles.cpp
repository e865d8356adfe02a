// PNG and JPEG output files, read back with libpng and libjpeg.
#include "JpegFileWriter.h"
#include "PngFileWriter.h"
#include "JpegDecode.h"
#include "TestSupport.h"
#include "VelmaroError.h"

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <random>
#include <vector>

#include <png.h>

namespace fs = std::filesystem;

namespace {

struct TPngRead {
    int width = 0, height = 0, depth = 0, colorType = 0;
    png_uint_32 ppmX = 0, ppmY = 0;
    int unit = -1;
    std::vector<std::vector<uint8_t>> rows;
};

TPngRead ReadPng(const std::string& path)
{
    TPngRead r;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_TRUE(f) << path;
    if (!f) return r;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        ADD_FAILURE() << "libpng could not read " << path;
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return r;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    r.width = int(png_get_image_width(png, info));
    r.height = int(png_get_image_height(png, info));
    r.depth = png_get_bit_depth(png, info);
    r.colorType = png_get_color_type(png, info);
    png_get_pHYs(png, info, &r.ppmX, &r.ppmY, &r.unit);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    r.rows.assign(std::size_t(r.height), std::vector<uint8_t>(rowBytes));
    for (auto& row : r.rows) png_read_row(png, row.data(), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return r;
}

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
    const TPngRead r = ReadPng(dir / "bw.png");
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
    const TPngRead r = ReadPng(dir / "c.png");
    EXPECT_EQ(r.depth, 8);
    EXPECT_EQ(r.colorType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(r.ppmX, 2835u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) {
            const uint8_t* p = r.rows[y].data() + 3 * x;
            EXPECT_EQ(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2], page.GetRGB(x, y));
        }
    SaveToFilePNG(page, 0, dir / "nodpi.png");
    EXPECT_EQ(ReadPng(dir / "nodpi.png").ppmX, 0u);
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
