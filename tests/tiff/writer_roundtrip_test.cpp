// Every pixel layout with every compression that applies, written by our
// writer and read back by libtiff: identical samples for the lossless codecs,
// a close match for JPEG.
#include "TIEProgressRecord.h"
#include "TIFFWriteStream.h"
#include "writer_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace writertest;

namespace {

enum class Layout { Bilevel, Grey4, Palette8, RGB, RGBA, GreyJPEG, ColorJPEG };

struct Case {
    const char* name;
    Layout layout;
    TIOTIFFCompression compression;
    uint16_t expectCompression; // the TIFF code in the file
    int stripCount;             // 0 = automatic
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

TIEBitmap MakeSource(Layout layout, int w, int h)
{
    switch (layout) {
    case Layout::Bilevel: return MakeBilevelPage(w, h);
    case Layout::Grey4:
    case Layout::GreyJPEG: return MakeGreyPage(w, h);
    case Layout::Palette8: return MakeFewColorsPage(w, h, 200);
    case Layout::RGB: return MakeRGBPage(w, h);
    case Layout::ColorJPEG: return MakeRGBPage(w, h, false);
    case Layout::RGBA: {
        TIEBitmap b = MakeRGBPage(w, h);
        b.CreateAlphaChannel();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) b.AlphaScanline(y)[x] = uint8_t(x * 255 / std::max(1, w - 1));
        return b;
    }
    }
    return {};
}

TIOParams MakeParams(Layout layout, TIOTIFFCompression compression, int stripCount)
{
    TIOParams p;
    p.TIFF_Compression = compression;
    p.TIFF_StripCount = stripCount;
    switch (layout) {
    case Layout::Bilevel: p.BitsPerSample = 1, p.SamplesPerPixel = 1; break;
    case Layout::Grey4: p.BitsPerSample = 4, p.SamplesPerPixel = 1; break;
    case Layout::Palette8: p.BitsPerSample = 8, p.SamplesPerPixel = 1; break;
    case Layout::RGB:
    case Layout::RGBA: p.BitsPerSample = 8, p.SamplesPerPixel = 3; break;
    case Layout::GreyJPEG: p.BitsPerSample = 4, p.SamplesPerPixel = 1; break; // as the export asks for grey
    case Layout::ColorJPEG: p.BitsPerSample = 8, p.SamplesPerPixel = 3; break;
    }
    return p;
}

// Writes one page into a file of its own and reads it back.
DecodedPage RoundTrip(const TempDir& dir, const TIEBitmap& page, TIOParams params)
{
    TMemoryStream s;
    TIEProgressRecord progress;
    EXPECT_EQ(TIFFWriteStream(s, false, page, progress, params), 1);
    EXPECT_FALSE(progress.Aborting);
    const std::string path = dir.File("page.tif");
    WriteBytes(path, s.Data());
    return ReadPage(path);
}

void ExpectSamePixels(const Case& c, const TIEBitmap& src, const DecodedPage& d)
{
    ASSERT_TRUE(d.ok) << "libtiff could not decode the page";
    ASSERT_EQ(d.width, uint32_t(src.Width()));
    ASSERT_EQ(d.height, uint32_t(src.Height()));
    long diffSum = 0;
    int mismatches = 0;
    for (int y = 0; y < src.Height(); ++y)
        for (int x = 0; x < src.Width(); ++x) {
            const uint32_t want = src.GetRGB(x, y);
            bool same;
            switch (c.layout) {
            case Layout::Grey4: same = d.Sample(uint32_t(x), uint32_t(y), 0) == (want & 255) * 16 / 256; break;
            case Layout::RGBA:
                same = d.Color(uint32_t(x), uint32_t(y)) == want &&
                       d.Sample(uint32_t(x), uint32_t(y), 3) == src.AlphaScanline(y)[x];
                break;
            case Layout::GreyJPEG:
            case Layout::ColorJPEG: {
                const uint32_t got = d.Color(uint32_t(x), uint32_t(y));
                for (int sh = 0; sh < 24; sh += 8) diffSum += std::abs(int((got >> sh) & 255) - int((want >> sh) & 255));
                same = true;
                break;
            }
            default: same = d.Color(uint32_t(x), uint32_t(y)) == want; break;
            }
            if (!same && ++mismatches <= 3)
                ADD_FAILURE() << c.name << ": pixel " << x << "," << y << " differs (source " << std::hex << want << ")";
        }
    EXPECT_EQ(mismatches, 0) << c.name;
    if (c.layout == Layout::GreyJPEG || c.layout == Layout::ColorJPEG) {
        const double mean = double(diffSum) / (3.0 * src.Width() * src.Height());
        EXPECT_LT(mean, 6.0) << "JPEG strays too far from the page";
    }
}

class WriterRoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(WriterRoundTrip, LibtiffDecodesThePage)
{
    QuietLibtiff();
    const Case& c = GetParam();
    TempDir dir;
    // 77 columns: not a multiple of 8, 32 or 64; 53 rows split unevenly.
    const TIEBitmap src = MakeSource(c.layout, 77, 53);
    const DecodedPage d = RoundTrip(dir, src, MakeParams(c.layout, c.compression, c.stripCount));
    EXPECT_EQ(d.compression, c.expectCompression) << c.name;
    if (c.layout == Layout::RGBA) {
        EXPECT_EQ(d.spp, 4) << "alpha is a fourth sample";
        EXPECT_EQ(d.extraCount, 1) << "declared in ExtraSamples";
    }
    if (c.stripCount) {
        EXPECT_EQ(d.strips, uint32_t((53 + 53 / c.stripCount - 1) / (53 / c.stripCount))) << c.name;
    }
    ExpectSamePixels(c, src, d);
}

TEST_P(WriterRoundTrip, OnePixelPage)
{
    QuietLibtiff();
    const Case& c = GetParam();
    TempDir dir;
    TIEBitmap src = MakeSource(c.layout, 1, 1);
    if (c.layout == Layout::Bilevel) src.SetBit(0, 0, false);
    const DecodedPage d = RoundTrip(dir, src, MakeParams(c.layout, c.compression, c.stripCount));
    ExpectSamePixels(c, src, d);
}

// Sample layouts the writer does not store (grey and alpha; three 1-bit
// samples) asked for a 1-bit page: the page's pixels survive them.
TEST(WriterRequests, BilevelPageAskedForUnwrittenLayoutsKeepsItsPixels)
{
    QuietLibtiff();
    const struct { int bps, spp; TIOTIFFCompression compression; } requests[] = {
        {8, 2, ioTIFF_UNCOMPRESSED}, {1, 3, ioTIFF_DEFLATE}, {1, 3, ioTIFF_UNCOMPRESSED}};
    for (const auto& r : requests) {
        SCOPED_TRACE(std::to_string(r.bps) + " bits x " + std::to_string(r.spp) + " samples");
        TempDir dir;
        const TIEBitmap src = MakeBilevelPage(77, 53);
        TIOParams p;
        p.BitsPerSample = r.bps;
        p.SamplesPerPixel = r.spp;
        p.TIFF_Compression = r.compression;
        const DecodedPage d = RoundTrip(dir, src, p);
        ASSERT_TRUE(d.ok);
        for (uint32_t y = 0; y < 53; ++y)
            for (uint32_t x = 0; x < 77; ++x) {
                const uint32_t got = d.spp == 1 && d.bps == 8 ? d.Sample(x, y, 0) * 0x010101u : d.Color(x, y);
                ASSERT_EQ(got, src.GetRGB(int(x), int(y))) << x << "," << y;
            }
    }
}

const Case kCases[] = {
    {"bilevel_none", Layout::Bilevel, ioTIFF_UNCOMPRESSED, 1, 0},
    {"bilevel_mh", Layout::Bilevel, ioTIFF_CCITT1D, 2, 3},
    {"bilevel_g3_1d", Layout::Bilevel, ioTIFF_G3FAX1D, 3, 3},
    {"bilevel_g3_2d", Layout::Bilevel, ioTIFF_G3FAX2D, 3, 3},
    {"bilevel_g4", Layout::Bilevel, ioTIFF_G4FAX, 4, 3},
    {"bilevel_lzw", Layout::Bilevel, ioTIFF_LZW, 5, 3},
    {"bilevel_packbits", Layout::Bilevel, ioTIFF_PACKBITS, 32773, 3},
    {"bilevel_deflate", Layout::Bilevel, ioTIFF_DEFLATE, 32946, 0},
    {"grey4_none", Layout::Grey4, ioTIFF_UNCOMPRESSED, 1, 4},
    {"grey4_lzw", Layout::Grey4, ioTIFF_LZW, 5, 4},
    {"grey4_packbits", Layout::Grey4, ioTIFF_PACKBITS, 32773, 4},
    {"grey4_deflate", Layout::Grey4, ioTIFF_ZIP, 32946, 0},
    {"palette8_none", Layout::Palette8, ioTIFF_UNCOMPRESSED, 1, 2},
    {"palette8_lzw", Layout::Palette8, ioTIFF_LZW, 5, 2},
    {"palette8_packbits", Layout::Palette8, ioTIFF_PACKBITS, 32773, 2},
    {"palette8_deflate", Layout::Palette8, ioTIFF_DEFLATE, 32946, 0},
    {"rgb_none", Layout::RGB, ioTIFF_UNCOMPRESSED, 1, 5},
    {"rgb_lzw", Layout::RGB, ioTIFF_LZW, 5, 5},
    {"rgb_packbits", Layout::RGB, ioTIFF_PACKBITS, 32773, 5},
    {"rgb_deflate", Layout::RGB, ioTIFF_DEFLATE, 32946, 0},
    {"rgba_none", Layout::RGBA, ioTIFF_UNCOMPRESSED, 1, 3},
    {"rgba_lzw", Layout::RGBA, ioTIFF_LZW, 5, 3},
    {"rgba_packbits", Layout::RGBA, ioTIFF_PACKBITS, 32773, 3},
    {"rgba_deflate", Layout::RGBA, ioTIFF_DEFLATE, 32946, 0},
    {"grey_jpeg", Layout::GreyJPEG, ioTIFF_JPEG, 7, 0},
    {"rgb_jpeg", Layout::ColorJPEG, ioTIFF_JPEG, 7, 0},
};

INSTANTIATE_TEST_SUITE_P(Layouts, WriterRoundTrip, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
