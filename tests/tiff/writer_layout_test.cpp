// What the writer decides to store for a given page and parameter record:
// photometric, sample layout, predictor, strips, tags, and where the blocks
// lie in the file.
#include "TTIFFWriterContext.h"
#include "TiffTags.h"
#include "writer_support.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdio>

using namespace writertest;

namespace {

TEST(TIFFWriterLayout, BilevelUncompressedStoresTheRowsAsTheyAre)
{
    const TIEBitmap page = MakeBilevelPage(40, 9); // 5 bytes a row, padded to 8 in memory
    TIOParams p;
    p.BitsPerSample = 1;
    p.SamplesPerPixel = 1;
    std::vector<uint8_t> file;
    ASSERT_EQ(WritePage(file, page, p), 1);
    const auto dirs = ParseDirectories(file);
    ASSERT_EQ(dirs.size(), 1u);
    EXPECT_EQ(dirs[0].Find(TiffTag::PhotometricInterpretation)->value, 1u) << "1 = white stored as is: black-is-zero";
    EXPECT_EQ(dirs[0].Find(TiffTag::Compression)->value, 1u);
    const uint32_t at = dirs[0].Find(TiffTag::StripOffsets)->value;
    ASSERT_EQ(dirs[0].Find(TiffTag::StripByteCounts)->value, 5u * 9);
    for (int y = 0; y < 9; ++y)
        EXPECT_TRUE(std::equal(page.Scanline(y), page.Scanline(y) + 5, file.begin() + at + 5 * y)) << "row " << y;
}

TEST(TIFFWriterLayout, GroupFourIsWhiteIsZeroAndDecodesToThePage)
{
    QuietLibtiff();
    TempDir dir;
    const TIEBitmap page = MakeBilevelPage(100, 30);
    for (int fillOrder : {1, 2}) {
        SCOPED_TRACE(fillOrder);
        TIOParams p;
        p.BitsPerSample = 1;
        p.SamplesPerPixel = 1;
        p.TIFF_Compression = ioTIFF_G4FAX;
        p.TIFF_FillOrder = fillOrder;
        std::vector<uint8_t> file;
        ASSERT_EQ(WritePage(file, page, p), 1);
        WriteBytes(dir.File("g4.tif"), file);
        const DecodedPage d = ReadPage(dir.File("g4.tif"));
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.photometric, PHOTOMETRIC_MINISWHITE);
        EXPECT_EQ(d.fillOrder, fillOrder);
        EXPECT_EQ(ParseDirectories(file)[0].Find(TiffTag::FillOrder)->value, uint32_t(fillOrder)) << "FillOrder is written for CCITT";
        // White paper decodes as white.
        EXPECT_EQ(d.Color(99, 29), page.GetRGB(99, 29));
        int diff = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 100; ++x) diff += d.Color(uint32_t(x), uint32_t(y)) != page.GetRGB(x, y);
        EXPECT_EQ(diff, 0);
    }
}

// Each row: a request, the page kind, and what must be stored.
struct LayoutCase {
    const char* name;
    enum { Bilevel, Grey, Colour } page;
    int bps, spp;
    TIOTIFFCompression compression;
    uint16_t compressionTag, photometric, samples;
    std::vector<uint16_t> bitsPerSample;
    bool predictor;
    int normalisedBps, normalisedSpp; // the caller's record afterwards
};

TEST(TIFFWriterLayout, RequestsAreNormalised)
{
    const LayoutCase cases[] = {
        // The export's black-and-white, grey and colour requests.
        {"bw_g4", LayoutCase::Bilevel, 1, 1, ioTIFF_G4FAX, 4, 0, 1, {1}, false, 1, 1},
        {"bw_lzw", LayoutCase::Bilevel, 1, 1, ioTIFF_LZW, 5, 1, 1, {1}, false, 1, 1},
        {"grey_none", LayoutCase::Grey, 4, 1, ioTIFF_UNCOMPRESSED, 1, 1, 1, {4}, false, 4, 1},
        {"grey_lzw_no_predictor", LayoutCase::Grey, 4, 1, ioTIFF_LZW, 5, 1, 1, {4}, false, 4, 1},
        {"colour_lzw_rgb_predictor", LayoutCase::Colour, 32, 1, ioTIFF_LZW, 5, 2, 3, {8, 8, 8}, true, 8, 3},
        {"colour_none_rgb", LayoutCase::Colour, 32, 1, ioTIFF_UNCOMPRESSED, 1, 2, 3, {8, 8, 8}, false, 8, 3},
        {"colour_jpeg_palette", LayoutCase::Colour, 32, 1, ioTIFF_JPEG, 1, 3, 1, {8}, false, 8, 1},
        // A 24-bit page under a CCITT request: uncompressed and not inverted.
        {"colour_g4_uncompressed", LayoutCase::Colour, 8, 3, ioTIFF_G4FAX, 1, 2, 3, {8, 8, 8}, false, 8, 3},
        // A 1-bit page asked for as grey: stored from its 24-bit copy.
        {"bw_page_grey4", LayoutCase::Bilevel, 4, 1, ioTIFF_PACKBITS, 32773, 1, 1, {4}, false, 4, 1},
        // A colour page asked for as bilevel: thresholded to 1 bit.
        {"colour_page_bw_g3", LayoutCase::Colour, 1, 1, ioTIFF_G3FAX2D, 3, 0, 1, {1}, false, 1, 1},
        // Palette requests keep compressions that can code indexes.
        {"colour_palette_packbits", LayoutCase::Colour, 8, 1, ioTIFF_PACKBITS, 32773, 3, 1, {8}, false, 8, 1},
        {"colour_palette_g4_uncompressed", LayoutCase::Colour, 4, 1, ioTIFF_G4FAX, 1, 3, 1, {4}, false, 4, 1},
        // JPEG: grey and colour pages as YCbCr strips; old-style JPEG is not written.
        {"grey_jpeg_ycbcr", LayoutCase::Grey, 4, 1, ioTIFF_JPEG, 7, 6, 3, {8, 8, 8}, false, 8, 1},
        {"colour_jpeg_ycbcr", LayoutCase::Colour, 8, 3, ioTIFF_JPEG, 7, 6, 3, {8, 8, 8}, false, 8, 3},
        {"oldjpeg_written_as_jpeg", LayoutCase::Grey, 8, 1, ioTIFF_OLDJPEG, 7, 6, 3, {8, 8, 8}, false, 8, 1},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TIEBitmap page = c.page == LayoutCase::Bilevel ? MakeBilevelPage(21, 7)
                               : c.page == LayoutCase::Grey  ? MakeGreyPage(21, 7)
                                                             : MakeRGBPage(21, 7);
        TIOParams p;
        p.BitsPerSample = c.bps;
        p.SamplesPerPixel = c.spp;
        p.TIFF_Compression = c.compression;
        std::vector<uint8_t> file;
        ASSERT_EQ(WritePage(file, page, p), 1);
        const auto dirs = ParseDirectories(file);
        ASSERT_EQ(dirs.size(), 1u);
        const RawDirectory& d = dirs[0];
        EXPECT_EQ(d.Find(TiffTag::Compression)->value, c.compressionTag);
        EXPECT_EQ(d.Find(TiffTag::PhotometricInterpretation)->value, c.photometric);
        EXPECT_EQ(d.Find(TiffTag::SamplesPerPixel)->value, c.samples);
        const RawEntry* bps = d.Find(TiffTag::BitsPerSample);
        ASSERT_EQ(bps->count, c.bitsPerSample.size());
        for (std::size_t i = 0; i < c.bitsPerSample.size(); ++i) {
            const uint16_t v = bps->count <= 2 ? uint16_t(bps->value >> (16 * i)) : U16(file, bps->value + 2 * i);
            EXPECT_EQ(v, c.bitsPerSample[i]);
        }
        EXPECT_EQ(d.Find(TiffTag::Predictor) != nullptr, c.predictor);
        if (c.predictor) {
            EXPECT_EQ(d.Find(TiffTag::Predictor)->value, 2u);
        }
        EXPECT_EQ(d.Find(TiffTag::ColorMap) != nullptr, c.photometric == 3) << "ColorMap only on palette pages";
        EXPECT_EQ(p.BitsPerSample, c.normalisedBps);
        EXPECT_EQ(p.SamplesPerPixel, c.normalisedSpp);
    }
}

TEST(TIFFWriterLayout, GreySamplesAreTheQuantiserIndex)
{
    QuietLibtiff();
    TempDir dir;
    TIEBitmap page(3, 1, TIEPixelFormat::ie24RGB);
    page.SetRGB(0, 0, 0xC8C8C8); // 200
    page.SetRGB(1, 0, 0xFFFFFF);
    page.SetRGB(2, 0, 0x0F0F0F); // 15
    TIOParams p;
    p.BitsPerSample = 4;
    p.SamplesPerPixel = 1;
    p.TIFF_Compression = ioTIFF_LZW;
    std::vector<uint8_t> file;
    ASSERT_EQ(WritePage(file, page, p), 1);
    WriteBytes(dir.File("grey.tif"), file);
    const DecodedPage d = ReadPage(dir.File("grey.tif"));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.bps, 4);
    EXPECT_EQ(d.photometric, PHOTOMETRIC_MINISBLACK);
    EXPECT_EQ(d.Sample(0, 0, 0), 12u);
    EXPECT_EQ(d.Sample(1, 0, 0), 15u);
    EXPECT_EQ(d.Sample(2, 0, 0), 0u);
}

// A page the caller vouches for as grey is stored byte for byte as the
// writer's own look at its pixels would store it, for every grey request;
// that the writer really trusts the word (and skips the look) shows on a
// colour page marked grey, which comes out grey.
TEST(TIFFWriterLayout, KnownGreyPageIsStoredAsTheCheckedOne)
{
    const TIEBitmap grey = MakeGreyPage(37, 9); // odd width: a half-filled last nibble byte
    const struct {
        const char* name;
        int bps;
        TIOTIFFCompression compression;
    } requests[] = {
        {"4_none", 4, ioTIFF_UNCOMPRESSED}, {"4_lzw", 4, ioTIFF_LZW},         {"4_packbits", 4, ioTIFF_PACKBITS},
        {"8_none", 8, ioTIFF_UNCOMPRESSED}, {"8_deflate", 8, ioTIFF_DEFLATE}, {"4_jpeg", 4, ioTIFF_JPEG},
        {"16_lzw", 16, ioTIFF_LZW},
    };
    for (const auto& r : requests) {
        SCOPED_TRACE(r.name);
        TIOParams checked, known;
        checked.BitsPerSample = known.BitsPerSample = r.bps;
        checked.SamplesPerPixel = known.SamplesPerPixel = 1;
        checked.TIFF_Compression = known.TIFF_Compression = r.compression;
        known.KnownGrey = true;
        std::vector<uint8_t> a, b;
        ASSERT_EQ(WritePage(a, grey, checked), 1);
        ASSERT_EQ(WritePage(b, grey, known), 1);
        EXPECT_EQ(a, b);
        EXPECT_EQ(known.BitsPerSample, checked.BitsPerSample);
        EXPECT_EQ(known.TIFF_Compression, checked.TIFF_Compression);
    }

    TIOParams p;
    p.BitsPerSample = 4;
    p.SamplesPerPixel = 1;
    p.KnownGrey = true;
    std::vector<uint8_t> file;
    ASSERT_EQ(WritePage(file, MakeRGBPage(21, 7), p), 1);
    const auto dirs = ParseDirectories(file);
    ASSERT_EQ(dirs.size(), 1u);
    EXPECT_EQ(dirs[0].Find(TiffTag::PhotometricInterpretation)->value, 1u) << "the word was not taken";
    EXPECT_EQ(dirs[0].Find(TiffTag::ColorMap), nullptr);
}

TEST(TIFFWriterLayout, PaletteOfAManyColourPage)
{
    QuietLibtiff();
    TempDir dir;
    const TIEBitmap page = MakeRGBPage(120, 90, false); // thousands of colours
    TIOParams p;
    p.BitsPerSample = 32;
    p.SamplesPerPixel = 1;
    p.TIFF_Compression = ioTIFF_JPEG; // the export's colour + JPEG request
    std::vector<uint8_t> file;
    ASSERT_EQ(WritePage(file, page, p), 1);
    WriteBytes(dir.File("pal.tif"), file);
    const DecodedPage d = ReadPage(dir.File("pal.tif"));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.photometric, PHOTOMETRIC_PALETTE);
    EXPECT_EQ(d.compression, COMPRESSION_NONE);
    ASSERT_EQ(d.red.size(), 256u);
    // 8-bit values are stored as v * 257.
    for (std::size_t i = 0; i < 256; ++i)
        for (uint16_t v : {d.red[i], d.green[i], d.blue[i]}) ASSERT_EQ(v % 257, 0) << "entry " << i;
    double err = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) {
            const uint32_t a = d.Color(uint32_t(x), uint32_t(y)), b = page.GetRGB(x, y);
            for (int sh = 0; sh < 24; sh += 8) err += std::abs(int((a >> sh) & 255) - int((b >> sh) & 255));
        }
    EXPECT_LT(err / (120.0 * 90 * 3), 6.0) << "a 256-entry palette of smooth gradients is close";
}

TEST(TIFFWriterLayout, CMYKRequestStoresInkAmounts)
{
    QuietLibtiff();
    TempDir dir;
    const TIEBitmap page = MakeFewColorsPage(16, 4, 40);
    TIOParams p;
    p.TIFF_PhotometInterpret = ioTIFF_CMYK;
    p.TIFF_Compression = ioTIFF_LZW;
    std::vector<uint8_t> file;
    ASSERT_EQ(WritePage(file, page, p), 1);
    WriteBytes(dir.File("cmyk.tif"), file);
    const DecodedPage d = ReadPage(dir.File("cmyk.tif"));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.photometric, PHOTOMETRIC_SEPARATED);
    ASSERT_EQ(d.spp, 4);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            const uint32_t want = page.GetRGB(int(x), int(y)), k = d.Sample(x, y, 3);
            for (uint32_t c = 0; c < 3; ++c) {
                const int back = int((255 - d.Sample(x, y, c)) * (255 - k) / 255);
                EXPECT_NEAR(back, int((want >> (16 - 8 * c)) & 255), 2) << x << "," << y << " channel " << c;
            }
        }
}

TEST(TIFFWriterLayout, BilevelConversionThresholdsLuminanceAt128)
{
    QuietLibtiff();
    TempDir dir;
    TIEBitmap page(4, 1, TIEPixelFormat::ie24RGB);
    page.SetRGB(0, 0, 0x7F7F7F);
    page.SetRGB(1, 0, 0x808080);
    page.SetRGB(2, 0, 0x0000FF); // blue: dark
    page.SetRGB(3, 0, 0x00FF00); // green: light
    TIOParams p;
    p.BitsPerSample = 1;
    p.SamplesPerPixel = 1;
    std::vector<uint8_t> file;
    ASSERT_EQ(WritePage(file, page, p), 1);
    WriteBytes(dir.File("bw.tif"), file);
    const DecodedPage d = ReadPage(dir.File("bw.tif"));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.bps, 1);
    const uint32_t want[] = {0, 0xFFFFFF, 0, 0xFFFFFF};
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(d.Color(x, 0), want[x]) << x;
}

TEST(TIFFWriterLayout, StripCounts)
{
    struct Case {
        const char* name;
        int width, height;
        TIEPixelFormat format;
        int stripCount; // requested
        std::vector<uint32_t> rows; // rows of each strip
    };
    auto strips = [](int n, uint32_t rows, uint32_t last) {
        std::vector<uint32_t> v(std::size_t(n - 1), rows);
        v.push_back(last);
        return v;
    };
    const Case cases[] = {
        {"a4_bilevel_two_strips", 2480, 3508, TIEPixelFormat::ie1g, 0, strips(2, 1754, 1754)},
        {"a4_colour_fifty_strips", 2480, 3508, TIEPixelFormat::ie24RGB, 0, strips(50, 71, 29)},
        {"small_page_one_strip", 30, 20, TIEPixelFormat::ie24RGB, 0, strips(1, 20, 20)},
        {"requested_three_of_ten_rows", 8, 10, TIEPixelFormat::ie1g, 3, strips(4, 3, 1)},
        // 11 rows in 4 strips is 2 rows each: six strips so that no row is lost.
        {"requested_four_of_eleven_rows", 8, 11, TIEPixelFormat::ie1g, 4, strips(6, 2, 1)},
        {"more_strips_than_rows", 8, 3, TIEPixelFormat::ie1g, 10, strips(3, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIEBitmap page(c.width, c.height, c.format);
        TIOParams p;
        if (c.format == TIEPixelFormat::ie1g) p.BitsPerSample = p.SamplesPerPixel = 1;
        p.TIFF_StripCount = c.stripCount;
        std::vector<uint8_t> file;
        ASSERT_EQ(WritePage(file, page, p), 1);
        const RawDirectory d = ParseDirectories(file).at(0);
        const RawEntry* offsets = d.Find(TiffTag::StripOffsets);
        const RawEntry* counts = d.Find(TiffTag::StripByteCounts);
        ASSERT_EQ(offsets->count, c.rows.size());
        ASSERT_EQ(counts->count, c.rows.size());
        EXPECT_EQ(d.Find(TiffTag::RowsPerStrip)->value, c.rows[0]);
        const uint32_t rowBytes = uint32_t(c.format == TIEPixelFormat::ie1g ? (c.width + 7) / 8 : c.width * 3);
        uint32_t expectAt = offsets->count == 1 ? offsets->value : U32(file, offsets->value);
        for (std::size_t k = 0; k < c.rows.size(); ++k) {
            const uint32_t at = offsets->count == 1 ? offsets->value : U32(file, offsets->value + 4 * k);
            const uint32_t n = counts->count == 1 ? counts->value : U32(file, counts->value + 4 * k);
            EXPECT_EQ(n, c.rows[k] * rowBytes) << "strip " << k;
            EXPECT_EQ(at, expectAt) << "strips follow one another without gaps";
            expectAt = at + n;
        }
    }
}

TEST(TIFFWriterLayout, TwoPageGroupFourFile)
{
    QuietLibtiff();
    TempDir dir;
    const TIEBitmap page = MakeBilevelPage(2480, 3508);
    std::vector<uint8_t> file;
    for (int i = 0; i < 2; ++i) {
        TIOParams p;
        p.BitsPerSample = p.SamplesPerPixel = 1;
        p.TIFF_Compression = ioTIFF_G4FAX;
        p.TIFF_ImageIndex = i;
        p.DpiX = p.DpiY = i == 0 ? 300 : 200;
        ASSERT_EQ(WritePage(file, page, p), i + 1);
    }
    const auto dirs = ParseDirectories(file);
    ASSERT_EQ(dirs.size(), 2u);
    const RawDirectory& d = dirs[0];
    struct Expect {
        uint16_t tag, type;
        uint32_t count;
        int64_t value; // -1: an offset, checked below
    };
    const Expect want[] = {
        {TiffTag::NewSubfileType, 4, 1, 0}, {TiffTag::ImageWidth, 4, 1, 2480}, {TiffTag::ImageLength, 4, 1, 3508},
        {TiffTag::BitsPerSample, 3, 1, 1}, {TiffTag::Compression, 3, 1, 4}, {TiffTag::PhotometricInterpretation, 3, 1, 0},
        {TiffTag::FillOrder, 3, 1, 1}, {TiffTag::StripOffsets, 4, 2, -1}, {TiffTag::SamplesPerPixel, 3, 1, 1},
        {TiffTag::RowsPerStrip, 4, 1, 1754}, {TiffTag::StripByteCounts, 4, 2, -1}, {TiffTag::XResolution, 5, 1, 8},
        {TiffTag::YResolution, 5, 1, 16}, {TiffTag::PlanarConfiguration, 3, 1, 1}, {TiffTag::T4Options, 4, 1, 0},
        {TiffTag::T6Options, 4, 1, 0}, {TiffTag::ResolutionUnit, 3, 1, 2}, {TiffTag::CleanFaxData, 3, 1, 0},
    };
    ASSERT_EQ(d.entries.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(want[i].tag);
        EXPECT_EQ(d.entries[i].tag, want[i].tag);
        EXPECT_EQ(d.entries[i].type, want[i].type);
        EXPECT_EQ(d.entries[i].count, want[i].count);
        if (want[i].value >= 0) {
            EXPECT_EQ(d.entries[i].value, uint32_t(want[i].value));
        }
    }
    // Header, rationals 300/1, the strips back to back, the strip arrays, the directory.
    EXPECT_EQ(U32(file, 8), 300u);
    EXPECT_EQ(U32(file, 12), 1u);
    EXPECT_EQ(U32(file, 16), 300u);
    EXPECT_EQ(U32(file, 20), 1u);
    const uint32_t offs = d.Find(TiffTag::StripOffsets)->value, cnts = d.Find(TiffTag::StripByteCounts)->value;
    EXPECT_EQ(U32(file, offs), 24u);
    EXPECT_EQ(U32(file, offs + 4), 24 + U32(file, cnts));
    EXPECT_GE(offs, U32(file, offs + 4) + U32(file, cnts + 4));
    EXPECT_EQ(offs % 2, 0u);
    EXPECT_GT(d.offset, cnts);
    EXPECT_EQ(d.offset % 2, 0u);
    // Page 2 follows page 1's directory and carries its own resolution.
    EXPECT_EQ(d.next, dirs[1].offset);
    EXPECT_EQ(dirs[1].next, 0u);
    const uint32_t xres2 = dirs[1].Find(TiffTag::XResolution)->value;
    EXPECT_GT(xres2, d.offset);
    EXPECT_EQ(U32(file, xres2), 200u);
    EXPECT_EQ(U32(file, xres2 + 4), 1u);

    // An independent reader lists both pages with the same story.
    const std::string path = dir.File("two.tif");
    WriteBytes(path, file);
    const std::string listing = dir.File("two.txt");
    if (std::system("command -v tiffinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "tiffinfo is not on the PATH";
    ASSERT_EQ(std::system(("tiffinfo " + path + " > " + listing + " 2>&1").c_str()), 0);
    const std::vector<uint8_t> text = ReadBytes(listing);
    const std::string out(text.begin(), text.end());
    auto count = [&](const std::string& s) {
        int n = 0;
        for (std::size_t at = out.find(s); at != std::string::npos; at = out.find(s, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("TIFF Directory at offset"), 2) << out;
    EXPECT_EQ(count("Compression Scheme: CCITT Group 4"), 2) << out;
    EXPECT_EQ(count("Photometric Interpretation: min-is-white"), 2) << out;
    EXPECT_EQ(count("Resolution: 300, 300 pixels/inch"), 1) << out;
    EXPECT_EQ(count("Resolution: 200, 200 pixels/inch"), 1) << out;
    EXPECT_EQ(count("Software"), 0) << out;
    EXPECT_EQ(count("DateTime"), 0) << out;
    for (int i = 0; i < 2; ++i) {
        const DecodedPage p = ReadPage(path, i);
        ASSERT_TRUE(p.ok) << "page " << i;
        int diff = 0;
        for (int y = 0; y < 3508; y += 7)
            for (int x = 0; x < 2480; ++x) diff += p.Color(uint32_t(x), uint32_t(y)) != page.GetRGB(x, y);
        EXPECT_EQ(diff, 0) << "page " << i;
    }
}

TEST(TIFFWriterLayout, OptionalTextAndPositionTags)
{
    QuietLibtiff();
    TempDir dir;
    TIOParams p;
    p.TIFF_ImageDescription = "Scan of a letter";
    p.TIFF_DocumentName = "doc";  // short: kept in the entry
    p.TIFF_PageName = "Page one";
    p.TIFF_XPos = 0.5;
    p.TIFF_PageNumber = 0;
    p.TIFF_PageCount = 3;
    p.TIFF_NewSubfileType = 2;
    p.DpiX = 150;
    p.DpiY = 75;
    std::vector<uint8_t> file;
    ASSERT_EQ(WritePage(file, MakeRGBPage(9, 5), p), 1);
    EXPECT_EQ(ParseDirectories(file).at(0).Find(TiffTag::YPosition), nullptr) << "zero positions are not written";
    const std::string path = dir.File("tags.tif");
    WriteBytes(path, file);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    char* text = nullptr;
    ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_IMAGEDESCRIPTION, &text));
    EXPECT_STREQ(text, "Scan of a letter");
    ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_DOCUMENTNAME, &text));
    EXPECT_STREQ(text, "doc");
    ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_PAGENAME, &text));
    EXPECT_STREQ(text, "Page one");
    float xpos = 0, xres = 0, yres = 0;
    EXPECT_TRUE(TIFFGetField(tif, TIFFTAG_XPOSITION, &xpos));
    EXPECT_FLOAT_EQ(xpos, 0.5f);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres);
    EXPECT_FLOAT_EQ(xres, 150);
    EXPECT_FLOAT_EQ(yres, 75);
    uint16_t page = 9, pages = 9;
    ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_PAGENUMBER, &page, &pages));
    EXPECT_EQ(page, 0);
    EXPECT_EQ(pages, 3);
    uint32_t subfile = 0;
    TIFFGetField(tif, TIFFTAG_SUBFILETYPE, &subfile);
    EXPECT_EQ(subfile, 2u);
    TIFFClose(tif);
}

// Settings a reader cannot take as they are: a resolution below zero (it
// would wrap round to 4294967xxx) is written as 0, the unknown resolution;
// a text with a zero byte inside is cut there, as every reader would cut it.
TEST(TIFFWriterLayout, NegativeResolutionsAndTextsWithZeroBytes)
{
    QuietLibtiff();
    TempDir dir;
    const struct {
        int dpiX, dpiY;
        float expectX, expectY;
        std::string text, expectText;
    } cases[] = {
        {-300, 200, 0, 200, std::string("Letter\0hidden", 13), "Letter"},
        {72, -1, 72, 0, std::string("ab\0cdefgh", 9), "ab"},
        {INT_MIN, INT_MAX, 0, float(INT_MAX), "plain name", "plain name"},
    };
    for (const auto& c : cases) {
        TIOParams p;
        p.DpiX = c.dpiX;
        p.DpiY = c.dpiY;
        p.TIFF_DocumentName = p.TIFF_ImageDescription = p.TIFF_PageName = c.text;
        std::vector<uint8_t> file;
        ASSERT_EQ(WritePage(file, MakeBilevelPage(16, 4), p), 1);
        const std::string path = dir.File("tags.tif");
        WriteBytes(path, file);
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(tif, nullptr);
        float xres = -1, yres = -1;
        TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres);
        TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres);
        EXPECT_FLOAT_EQ(xres, c.expectX) << c.dpiX;
        EXPECT_FLOAT_EQ(yres, c.expectY) << c.dpiY;
        for (const ttag_t tag : {TIFFTAG_DOCUMENTNAME, TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_PAGENAME}) {
            char* text = nullptr;
            ASSERT_TRUE(TIFFGetField(tif, tag, &text)) << tag;
            EXPECT_EQ(std::string(text), c.expectText) << tag;
        }
        TIFFClose(tif);
        // The stored count ends at the cut: nothing after the zero is kept.
        const auto directories = ParseDirectories(file);
        const RawEntry* name = directories.at(0).Find(TiffTag::DocumentName);
        ASSERT_NE(name, nullptr);
        EXPECT_LE(name->count, c.expectText.size() + 1);
    }
}

} // namespace
