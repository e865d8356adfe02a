// Page sources: file kinds, image files, TIFF frames, PDF pages, BMP page
// files, against fixtures written here by libtiff and against the corpus.
#include "BmpPageFile.h"
#include "EPageDamaged.h"
#include "FileKind.h"
#include "ImageFile.h"
#include "HostileFiles.h"
#include "QImageBridge.h"
#include "TLoadCancel.h"
#include "TPageLimits.h"
#include "TPageLoader.h"
#include "TTiffFile.h"
#include "TestSupport.h"
#include "VelmaroError.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include <png.h>
#include <sys/resource.h>
#include <tiffio.h>

namespace fs = std::filesystem;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

TIEBitmap RandomMono(int w, int h, unsigned seed)
{
    TIEBitmap b(w, h, TIEPixelFormat::ie1g);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetBit(x, y, rng() % 3 != 0);
    return b;
}

// Writes bilevel frames with libtiff, as other programs would: photometric,
// fill order and compression chosen by the caller; bits given in our sense
// (1 = white) and stored in the file's sense.
void WriteBilevelTiff(const std::string& path, const std::vector<TIEBitmap>& frames, uint16_t photometric,
                      uint16_t fillOrder, uint16_t compression, float xres = 300, uint16_t unit = RESUNIT_INCH)
{
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_TRUE(t);
    for (const TIEBitmap& f : frames) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(f.Width()));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(f.Height()));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
        TIFFSetField(t, TIFFTAG_FILLORDER, fillOrder);
        TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 3u); // several strips, the last one short
        TIFFSetField(t, TIFFTAG_XRESOLUTION, xres);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, xres / 2);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, unit);
        std::vector<uint8_t> row(f.RowBytes());
        for (int y = 0; y < f.Height(); ++y) {
            for (std::size_t i = 0; i < row.size(); ++i)
                row[i] = photometric == PHOTOMETRIC_MINISWHITE ? uint8_t(~f.Scanline(y)[i]) : f.Scanline(y)[i];
            ASSERT_EQ(TIFFWriteScanline(t, row.data(), uint32_t(y), 0), 1);
        }
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
}

void WriteRgbTiff(const std::string& path, int w, int h, uint16_t spp, uint16_t compression, bool tiled)
{
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_TRUE(t);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, spp == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    if (compression == COMPRESSION_LZW) TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    std::vector<uint8_t> img(std::size_t(w) * h * spp);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < spp; ++c) img[(std::size_t(y) * w + x) * spp + c] = uint8_t(x * 7 + y * 3 + c * 50);
    if (tiled) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, 16u);
        TIFFSetField(t, TIFFTAG_TILELENGTH, 16u);
        std::vector<uint8_t> tile(16 * 16 * spp);
        for (int ty = 0; ty < h; ty += 16)
            for (int tx = 0; tx < w; tx += 16) {
                std::fill(tile.begin(), tile.end(), 0);
                for (int y = 0; y < 16 && ty + y < h; ++y)
                    for (int x = 0; x < 16 && tx + x < w; ++x)
                        for (int c = 0; c < spp; ++c)
                            tile[(y * 16 + x) * spp + c] = img[(std::size_t(ty + y) * w + tx + x) * spp + c];
                TIFFWriteTile(t, tile.data(), uint32_t(tx), uint32_t(ty), 0, 0);
            }
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 4u);
        for (int y = 0; y < h; ++y) TIFFWriteScanline(t, img.data() + std::size_t(y) * w * spp, uint32_t(y), 0);
    }
    TIFFClose(t);
}

uint32_t ExpectedRgb(int x, int y, int spp)
{
    auto v = [&](int c) { return uint32_t(uint8_t(x * 7 + y * 3 + c * 50)); };
    if (spp == 1) return v(0) * 0x010101u;
    return v(0) << 16 | v(1) << 8 | v(2);
}

// Compares a loaded page with the corpus's lossless PNG copy, pixel by pixel
// (1-bit pages exactly).
void ExpectSamePixels(const TIEBitmap& page, const std::string& pngCopy, int tolerance = 0)
{
    QImage ref(Q(pngCopy));
    ASSERT_FALSE(ref.isNull()) << pngCopy;
    ASSERT_EQ(page.Width(), ref.width());
    ASSERT_EQ(page.Height(), ref.height());
    const QImage rgb = ref.convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int y = 0; y < page.Height(); y += 7)
        for (int x = 0; x < page.Width(); ++x) {
            const uint32_t a = page.GetRGB(x, y);
            const QRgb b = rgb.pixel(x, y);
            worst = std::max({worst, std::abs(int(a >> 16 & 255) - qRed(b)), std::abs(int(a >> 8 & 255) - qGreen(b)),
                              std::abs(int(a & 255) - qBlue(b))});
        }
    EXPECT_LE(worst, tolerance) << pngCopy;
}

} // namespace

TEST(FileKind, ByExtensionWithoutRegardToCase)
{
    const std::pair<const char*, TFileKind> cases[] = {
        {"scan.TIF", TFileKind::Tiff}, {"a.tiff", TFileKind::Tiff}, {"f.Fax", TFileKind::Tiff},
        {"f.g3n", TFileKind::Tiff},    {"f.G3F", TFileKind::Tiff},  {"f.xif", TFileKind::Tiff},
        {"scan.pdf", TFileKind::Pdf},  {"S.PDF", TFileKind::Pdf},   {"scan.jpeg", TFileKind::Image},
        {"page.bmp", TFileKind::Image}, {"noext", TFileKind::Image}, {"dir.pdf/page.png", TFileKind::Image},
    };
    for (const auto& [path, kind] : cases) EXPECT_EQ(FileKindOf(path), kind) << path;
}

TEST(BmpPageFile, RoundTripKeepsDepthPixelsAndResolution)
{
    TempDir dir;
    TIEBitmap mono = RandomMono(37, 5, 1);
    mono.DpiX = mono.DpiY = 300;
    TIEBitmap colour(5, 3, TIEPixelFormat::ie24RGB);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) colour.SetRGB(x, y, uint32_t(x * 40) << 16 | uint32_t(y * 90) << 8 | 7);
    colour.DpiX = colour.DpiY = 600;
    for (const TIEBitmap* page : {&mono, &colour}) {
        const std::string path = dir / "0.bmp";
        SaveBmpPageFile(*page, Q(path));
        // The header says what an independent reader will see.
        std::ifstream f(path, std::ios::binary);
        std::vector<char> head(54);
        f.read(head.data(), 54);
        ASSERT_EQ(std::string(head.data(), 2), "BM");
        EXPECT_EQ(uint8_t(head[28]), page->PixelFormat() == TIEPixelFormat::ie1g ? 1 : 24);
        const int32_t ppm = int32_t(uint8_t(head[38]) | uint8_t(head[39]) << 8 | uint8_t(head[40]) << 16);
        EXPECT_EQ(ppm, DpiToDotsPerMeter(page->DpiX));
        const TIEBitmap back = LoadBmpPageFile(Q(path));
        EXPECT_EQ(back, *page);
        EXPECT_EQ(back.DpiX, page->DpiX);
    }
}

TEST(QImageBridge, MonoColourTableDecidesWhichBitIsWhite)
{
    QImage img(10, 1, QImage::Format_Mono);
    img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)}); // 0 = white, as 1-bit PNG files often say
    img.fill(0);
    img.setPixel(3, 0, 1);
    const TIEBitmap b = BitmapFromQImage(img);
    ASSERT_EQ(b.PixelFormat(), TIEPixelFormat::ie1g);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(b.GetBit(x, 0), x != 3) << x;
    // and back: WrapBitmap says 0 = black
    const QImage w = WrapBitmap(b);
    EXPECT_EQ(w.pixel(3, 0), qRgb(0, 0, 0));
    EXPECT_EQ(w.pixel(4, 0), qRgb(255, 255, 255));
}

TEST(QImageBridge, TransparencyIsLaidOntoWhite)
{
    QImage img(2, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(0, 0, 0, 0));
    img.setPixel(1, 0, qRgba(200, 100, 0, 255));
    const TIEBitmap b = BitmapFromQImage(img);
    EXPECT_EQ(b.GetRGB(0, 0), 0xFFFFFFu);
    EXPECT_EQ(b.GetRGB(1, 0), 0xC86400u);
}

TEST(PngFiles, PalettesGreyDepthsAndTransparencyBecomeTheSamePixelsAsQtSees)
{
    TempDir dir;
    QImage rgb(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) rgb.setPixel(x, y, qRgb(x * 30, y * 50, 200 - x * 20));
    QImage palette = rgb.convertToFormat(QImage::Format_Indexed8);
    QImage grey16 = rgb.convertToFormat(QImage::Format_Grayscale16);
    QImage alpha(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) alpha.setPixel(x, y, qRgba(0, 0, 0, x * 40)); // black fading in over white
    const std::pair<const char*, QImage*> cases[] = {
        {"rgb.png", &rgb}, {"palette.png", &palette}, {"grey16.png", &grey16}, {"alpha.png", &alpha}};
    for (const auto& [name, img] : cases) {
        img->setDotsPerMeterX(DpiToDotsPerMeter(150));
        img->setDotsPerMeterY(DpiToDotsPerMeter(150));
        ASSERT_TRUE(img->save(Q(dir / name), "PNG"));
        const TIEBitmap page = LoadPage(Q(dir / name), 0);
        ASSERT_EQ(page.PixelFormat(), TIEPixelFormat::ie24RGB) << name;
        EXPECT_EQ(page.DpiX, 150) << name;
        const TIEBitmap expected = BitmapFromQImage(*img);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                const uint32_t a = page.GetRGB(x, y), b = expected.GetRGB(x, y);
                for (int shift : {0, 8, 16}) // compositing may round differently by one level
                    EXPECT_NEAR(int(a >> shift & 255), int(b >> shift & 255), 1) << name << " " << x << "," << y;
            }
    }
}

// Writes a grey PNG with libpng: samples of `depth` bits, packed as the
// format wants them, optionally interlaced.
void WriteGreyPng(const std::string& path, int w, int h, int depth, bool interlaced,
                  const std::vector<std::vector<uint16_t>>& samples)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ASSERT_FALSE(setjmp(png_jmpbuf(png)));
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, PNG_COLOR_TYPE_GRAY,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<std::vector<uint8_t>> rows(std::size_t(h), std::vector<uint8_t>(std::size_t(w) * 2 + 8, 0));
    std::vector<png_bytep> ptrs;
    for (int y = 0; y < h; ++y) {
        uint8_t* r = rows[std::size_t(y)].data();
        for (int x = 0; x < w; ++x) {
            const uint16_t v = samples[std::size_t(y)][std::size_t(x)];
            if (depth == 16) {
                r[2 * x] = uint8_t(v >> 8), r[2 * x + 1] = uint8_t(v);
            } else {
                const int bit = x * depth;
                r[bit / 8] |= uint8_t(v << (8 - depth - bit % 8));
            }
        }
        ptrs.push_back(r);
    }
    png_write_image(png, ptrs.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// Grey PNG files of every depth become 24-bit pages of equal channels: the
// low depths scaled to 0..255, 16 bits by their high byte. Widths around the
// blocks of sixteen pixels the rows are spread in, and an interlaced file.
TEST(PngFiles, GreyFilesOfEveryDepthBecomeEqualChannels)
{
    TempDir dir;
    struct {
        int depth, width;
        bool interlaced;
    } cases[] = {{2, 37, false}, {4, 16, false}, {8, 1, false}, {8, 15, false},
                 {8, 33, false}, {8, 37, true},  {16, 37, false}};
    std::mt19937 rng(11);
    for (const auto& c : cases) {
        const int h = 4, top = (1 << c.depth) - 1;
        std::vector<std::vector<uint16_t>> samples(h, std::vector<uint16_t>(std::size_t(c.width)));
        for (auto& row : samples)
            for (auto& v : row) v = uint16_t(rng() % (top + 1));
        const std::string name =
            "grey" + std::to_string(c.depth) + "-w" + std::to_string(c.width) + (c.interlaced ? "-adam7" : "") + ".png";
        WriteGreyPng(dir / name, c.width, h, c.depth, c.interlaced, samples);
        const TIEBitmap page = LoadPage(Q(dir / name), 0);
        ASSERT_EQ(page.PixelFormat(), TIEPixelFormat::ie24RGB) << name;
        ASSERT_EQ(page.Width(), c.width) << name;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < c.width; ++x) {
                const uint16_t v = samples[std::size_t(y)][std::size_t(x)];
                const uint32_t level = c.depth == 16 ? v >> 8 : v * 255u / uint32_t(top);
                EXPECT_EQ(page.GetRGB(x, y), level * 0x010101u) << name << " " << x << "," << y;
            }
    }
}

TEST(TiffFrames, BilevelFramesStayOneBitWhateverPhotometricAndFillOrder)
{
    TempDir dir;
    const std::vector<TIEBitmap> frames = {RandomMono(29, 10, 1), RandomMono(8, 7, 2), RandomMono(64, 3, 3),
                                           RandomMono(203, 4, 4)};
    struct {
        const char* name;
        uint16_t photometric, fillOrder, compression;
    } cases[] = {
        {"miniswhite-g4-lsb2msb.tif", PHOTOMETRIC_MINISWHITE, FILLORDER_LSB2MSB, COMPRESSION_CCITTFAX4},
        {"miniswhite-g3-msb2lsb.tif", PHOTOMETRIC_MINISWHITE, FILLORDER_MSB2LSB, COMPRESSION_CCITTFAX3},
        {"minisblack-raw-lsb2msb.tif", PHOTOMETRIC_MINISBLACK, FILLORDER_LSB2MSB, COMPRESSION_NONE},
        {"minisblack-packbits.tif", PHOTOMETRIC_MINISBLACK, FILLORDER_MSB2LSB, COMPRESSION_PACKBITS},
    };
    for (const auto& c : cases) {
        const std::string path = dir / c.name;
        WriteBilevelTiff(path, frames, c.photometric, c.fillOrder, c.compression);
        TPageLoader loader;
        ASSERT_EQ(loader.PageCount(Q(path)), int(frames.size())) << c.name;
        for (int i = int(frames.size()) - 1; i >= 0; --i) { // out of order on purpose
            const TIEBitmap page = loader.Load(Q(path), i);
            ASSERT_EQ(page.PixelFormat(), TIEPixelFormat::ie1g) << c.name;
            EXPECT_EQ(page, frames[i]) << c.name << " frame " << i;
            EXPECT_EQ(page.DpiX, 300);
            EXPECT_EQ(page.DpiY, 150);
        }
        EXPECT_THROW(loader.Load(Q(path), int(frames.size())), EVelmaroError);
    }
}

TEST(TiffFrames, ColourAndGreyFramesInStripsOrTiles)
{
    TempDir dir;
    struct {
        const char* name;
        uint16_t spp, compression;
        bool tiled;
    } cases[] = {
        {"rgb-lzw-predictor.tif", 3, COMPRESSION_LZW, false},
        {"grey-raw.tif", 1, COMPRESSION_NONE, false},
        {"rgb-tiled-deflate.tif", 3, COMPRESSION_ADOBE_DEFLATE, true},
    };
    for (const auto& c : cases) {
        const std::string path = dir / c.name;
        WriteRgbTiff(path, 21, 18, c.spp, c.compression, c.tiled);
        const TIEBitmap page = LoadPage(Q(path), 0);
        ASSERT_EQ(page.PixelFormat(), TIEPixelFormat::ie24RGB);
        ASSERT_EQ(page.Width(), 21);
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 21; ++x) ASSERT_EQ(page.GetRGB(x, y), ExpectedRgb(x, y, c.spp)) << c.name;
        EXPECT_EQ(page.DpiX, 0) << "no resolution stored";
    }
}

TEST(TiffFrames, ResolutionInCentimetresBecomesDotsPerInch)
{
    TempDir dir;
    const std::string path = dir / "cm.tif";
    WriteBilevelTiff(path, {RandomMono(8, 2, 4)}, PHOTOMETRIC_MINISBLACK, FILLORDER_MSB2LSB, COMPRESSION_NONE, 118.11f,
                     RESUNIT_CENTIMETER);
    const TIEBitmap page = LoadPage(Q(path), 0);
    EXPECT_EQ(page.DpiX, 300);
}

// An LZW strip of literal codes only, nine bits each, most significant bit
// first: the clear code, one code per byte, then the end code if asked.
std::vector<uint8_t> LzwLiterals(const std::vector<uint8_t>& bytes, bool endCode)
{
    std::vector<int> codes = {256};
    codes.insert(codes.end(), bytes.begin(), bytes.end());
    if (endCode) codes.push_back(257);
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    for (const int c : codes) {
        acc = (acc << 9) | uint32_t(c);
        for (bits += 9; bits >= 8; bits -= 8) out.push_back(uint8_t(acc >> (bits - 8)));
    }
    if (bits > 0) out.push_back(uint8_t(acc << (8 - bits)));
    return out;
}

TEST(TiffFrames, LzwStripWithoutItsEndCodeIsWholeButOneCutShortIsDamaged)
{
    TempDir dir;
    std::vector<uint8_t> grey(16);
    for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i * 16);
    const std::vector<uint8_t> cut(grey.begin(), grey.begin() + 10);
    const struct {
        const char* name;
        std::vector<uint8_t> strip;
        bool loads;
    } cases[] = {{"with-end-code.tif", LzwLiterals(grey, true), true},
                 // Some writers leave the end code out: every row is there.
                 // (libtiff 4.5 stops at the last row without looking for
                 // the end code, so its warning about it does not come up
                 // here.)
                 {"without-end-code.tif", LzwLiterals(grey, false), true},
                 {"cut-short.tif", LzwLiterals(cut, false), false}};
    for (const auto& c : cases) {
        const std::string path = dir / c.name;
        TIFF* t = TIFFOpen(path.c_str(), "w");
        ASSERT_TRUE(t);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 8u);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2u);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 2u);
        ASSERT_GT(TIFFWriteRawStrip(t, 0, const_cast<uint8_t*>(c.strip.data()), tmsize_t(c.strip.size())), 0);
        TIFFClose(t);
        try {
            const TIEBitmap page = LoadPage(Q(path), 0);
            ASSERT_TRUE(c.loads) << c.name << " loaded";
            ASSERT_EQ(page.Width(), 8);
            ASSERT_EQ(page.Height(), 2);
            for (int i = 0; i < 16; ++i) EXPECT_EQ(page.GetRGB(i % 8, i / 8), grey[std::size_t(i)] * 0x010101u) << c.name;
        } catch (const EVelmaroError& e) {
            EXPECT_FALSE(c.loads) << c.name << ": " << e.what();
            EXPECT_EQ(e.Path(), path);
        }
    }
}

TEST(PageSourceErrors, NameTheFileAndTheReason)
{
    TempDir dir;
    const std::string junk = dir / "junk.png";
    std::ofstream(junk) << "this is not an image";
    const std::string fakeTiff = dir / "fake.tif";
    std::ofstream(fakeTiff) << "II*\0 not really";
    const std::string fakePdf = dir / "fake.pdf";
    std::ofstream(fakePdf) << "%PDF-1.4 nothing";
    const std::string missing = dir / "missing.jpg";
    for (const std::string& path : {junk, fakeTiff, fakePdf, missing}) {
        try {
            LoadPage(Q(path), 0);
            ADD_FAILURE() << path << " loaded";
        } catch (const EVelmaroError& e) {
            EXPECT_EQ(e.Path(), path);
            EXPECT_GT(std::string(e.what()).size(), path.size() + 5) << "no reason in: " << e.what();
        }
    }
}

TEST(CorpusPages, BilevelTiffsMatchTheirPngCopiesExactly)
{
    REQUIRE_CORPUS();
    // feyn: G4 big-endian; pport_g4: FillOrder tag; boismort: A4 music
    for (const char* name : {"feyn", "pport_g4", "boismort.1"}) {
        const TIEBitmap page = LoadPage(Q(Corpus(std::string("text/original/") + name + ".tif")), 0);
        ASSERT_EQ(page.PixelFormat(), TIEPixelFormat::ie1g) << name;
        ExpectSamePixels(page, Corpus(std::string("text/png/") + name + ".png"));
    }
}

TEST(CorpusPages, ColourGreyAndTiledPagesMatchTheirPngCopies)
{
    REQUIRE_CORPUS();
    struct {
        const char* source;
        const char* png;
        int tolerance; // JPEG decoders may differ by a level or two
        int dpi;
    } cases[] = {
        {"text/original/notesB2-lzw.tif", "text/png/notesB2.png", 0, 300},
        {"mixed/original/wet-day-tiled-jpeg.tif", "mixed/png/wet-day.png", 40, 189},
        {"text/original/hebrew-nikud-genesis-1-2.png", "text/png/hebrew-nikud-genesis-1-2.norm.png", 0, 300},
        {"text/original/lucasta.047.jpg", "text/png/lucasta.047.png", 2, 0},
        {"text/original/notesB2.jpg", "text/png/notesB2.png", 2, 300},
    };
    for (const auto& c : cases) {
        const TIEBitmap page = LoadPage(Q(Corpus(c.source)), 0);
        EXPECT_EQ(page.PixelFormat(), TIEPixelFormat::ie24RGB) << c.source;
        EXPECT_EQ(page.DpiX, c.dpi) << c.source;
        ExpectSamePixels(page, Corpus(c.png), c.tolerance);
    }
    const TIEBitmap patent = LoadPage(Q(Corpus("text/original/patent.png")), 0);
    EXPECT_EQ(patent.PixelFormat(), TIEPixelFormat::ie1g);
    ExpectSamePixels(patent, Corpus("text/png/patent.norm.png"));
}

TEST(CorpusPages, MultiPageDocuments)
{
    REQUIRE_CORPUS();
    TPageLoader loader;
    EXPECT_EQ(loader.PageCount(Q(Corpus("documents/bois-2-5-g4.tif"))), 4);
    const QString fax = Q(Corpus("documents/total-pages-zero.tif"));
    EXPECT_EQ(loader.PageCount(fax), 3);
    const TIEBitmap p3 = loader.Load(fax, 2);
    EXPECT_EQ(p3.PixelFormat(), TIEPixelFormat::ie1g);
    EXPECT_EQ(p3.Width(), 1728);
    EXPECT_EQ(p3.DpiX, 204);
    EXPECT_EQ(p3.DpiY, 196);

    const QString pdf = Q(Corpus("documents/scans-4p-mixed.pdf"));
    EXPECT_EQ(loader.PageCount(pdf), 4);
    const TIEBitmap first = loader.Load(pdf, 0); // one 1-bit image, 2528 x 3300 at 300 dpi
    EXPECT_EQ(first.PixelFormat(), TIEPixelFormat::ie1g);
    EXPECT_EQ(first.Width(), 2528);
    EXPECT_EQ(first.Height(), 3300);
    EXPECT_EQ(first.DpiX, 300);
    EXPECT_THROW(loader.Load(pdf, 4), EVelmaroError);
}

TEST(CorpusPages, DamagedFilesRaiseErrorsNamingThem)
{
    REQUIRE_CORPUS();
    const char* names[] = {"damaged/patent-truncated-half.png", "damaged/notesB2-truncated-half.jpg",
                           "damaged/scans-4p-mixed-truncated-half.pdf", "damaged/feyn-header-bitflipped.tif",
                           "damaged/feyn-byteorder-swapped.tif"};
    for (const char* name : names) {
        const std::string path = Corpus(name);
        try {
            TPageLoader loader;
            loader.PageCount(Q(path));
            loader.Load(Q(path), 0);
            ADD_FAILURE() << name << " loaded";
        } catch (const EVelmaroError& e) {
            EXPECT_EQ(e.Path(), path) << e.what();
        }
    }
    // The truncated multi-page TIFF: its first pages are whole, the rest is
    // an error, and counting its pages says so rather than losing pages.
    TPageLoader loader;
    const QString cut = Q(Corpus("damaged/bois-2-5-g4-truncated-half.tif"));
    EXPECT_THROW(loader.PageCount(cut), EVelmaroError);
    std::string damage;
    EXPECT_EQ(loader.ReadablePageCount(cut, damage), 2);
    EXPECT_NE(damage.find("damaged after frame 2"), std::string::npos) << damage;
    EXPECT_EQ(loader.ReadablePageCount(Q(Corpus("documents/bois-2-5-g4.tif")), damage), 4);
    EXPECT_TRUE(damage.empty());
    TTiffFile tiff(cut.toStdString());
    EXPECT_EQ(tiff.ReadableFrameCount(), 2);
    EXPECT_NO_THROW(tiff.ReadFrame(1));
    EXPECT_THROW(tiff.ReadFrame(3), EVelmaroError);
}

TEST(HostileFiles, RefusedOrReportedNamingTheFileWithoutBigAllocations)
{
    TempDir dir;
    for (const THostileFile& f : WriteHostileFiles(dir.Path())) {
        try {
            TPageLoader loader;
            loader.PageCount(Q(f.Path));
            loader.Load(Q(f.Path), 0);
            ADD_FAILURE() << f.Name << " loaded";
        } catch (const EVelmaroError& e) {
            EXPECT_EQ(e.Path(), f.Path) << f.Name;
            EXPECT_NE(std::string(e.what()).find(f.Expect), std::string::npos) << f.Name << ": " << e.what();
        }
    }
    // Each test runs in its own process: this is the peak of this one.
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    EXPECT_LT(ru.ru_maxrss, 300 * 1024) << "kilobytes at the peak";
}

TEST(HostileFiles, LimitsComeFromTheSettingsForEveryFormat)
{
    TempDir dir;
    struct TRestore {
        TPageLimits old = TPageLimits::Current();
        ~TRestore() { TPageLimits::SetCurrent(old); }
    } restore;
    TPageLimits limits;
    limits.MaxSide = 64;
    limits.MaxPixels = 64 * 32;
    TPageLimits::SetCurrent(limits);
    const struct {
        int w, h;
        const char* expect; // empty: loads
    } sizes[] = {{64, 32, ""}, {64, 33, "limit of 2048 pixels"}, {65, 1, "limit of 64 pixels a side"}};
    for (const auto& sz : sizes)
        for (const char* ext : {"png", "jpg", "bmp", "tif"}) {
            const std::string path = dir / (std::to_string(sz.w) + "x" + std::to_string(sz.h) + "." + ext);
            if (std::string(ext) == "tif") {
                WriteRgbTiff(path, sz.w, sz.h, 3, COMPRESSION_LZW, false);
            } else {
                QImage img(sz.w, sz.h, QImage::Format_RGB32);
                img.fill(qRgb(10, 200, 30));
                ASSERT_TRUE(img.save(Q(path), ext == std::string("jpg") ? "JPEG" : nullptr)) << path;
            }
            try {
                const TIEBitmap page = LoadPage(Q(path), 0);
                EXPECT_STREQ(sz.expect, "") << path << " loaded";
                EXPECT_EQ(page.Width(), sz.w);
            } catch (const EVelmaroError& e) {
                EXPECT_NE(std::string(e.what()).find(sz.expect), std::string::npos) << path << ": " << e.what();
                EXPECT_NE(std::string(sz.expect), "") << e.what();
            }
        }
}

TEST(DamagedPages, CarryWhatWasDecodedBeforeTheDamage)
{
    TempDir dir;
    std::vector<THostileFile> files = WriteHostileFiles(dir.Path());
    // The JPEG cut in its scan: the rows before the cut are the file's, the
    // rest is white, not libjpeg's grey.
    const std::string whole = dir / "whole.jpg";
    hostile_detail::Save(whole, hostile_detail::NoisyJpeg(256, 256));
    const TIEBitmap good = LoadPage(Q(whole), 0);
    for (const char* name :
         {"cut-before-eoi-with-eoi.jpg", "g4-strip-zeroed.tif", "zeroed-image-data.pdf", "cut-jpeg-image.pdf"}) {
        const auto f = std::find_if(files.begin(), files.end(), [&](const THostileFile& h) { return h.Name == name; });
        ASSERT_NE(f, files.end());
        try {
            LoadPage(Q(f->Path), 0);
            ADD_FAILURE() << name << " loaded";
        } catch (const EPageDamaged& e) {
            EXPECT_EQ(e.Path(), f->Path);
            EXPECT_EQ(e.Page(), 1);
            EXPECT_NE(std::string(e.what()).find("page 1 is damaged"), std::string::npos) << e.what();
            if (std::string(name).ends_with(".jpg")) {
                const TIEBitmap& part = e.Partial();
                ASSERT_EQ(part.Width(), 256);
                ASSERT_EQ(part.Height(), 256);
                EXPECT_EQ(std::memcmp(part.Scanline(0), good.Scanline(0), part.RowBytes()), 0);
                EXPECT_EQ(part.GetRGB(10, 255), 0xFFFFFFu);
            }
            if (std::string(name).ends_with(".pdf")) {
                // The blue square drawn beside the damaged image, at the
                // bottom left of the page.
                const TIEBitmap& part = e.Partial();
                ASSERT_FALSE(part.IsEmpty());
                EXPECT_EQ(part.GetRGB(5, part.Height() - 5), 0x0000FFu) << name;
            }
        }
    }
}

TEST(DamagedPages, PdfJpegImagesAreCheckedWhetherThePageIsTakenAsItsImageOrRendered)
{
    using namespace hostile_detail;
    TempDir dir;
    const std::vector<uint8_t> whole = NoisyJpeg(128, 128);
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2));
    cut.push_back(0xFF);
    cut.push_back(0xD9);
    const struct {
        const char* name;
        const char* content; // full page: the page is its image
        bool cutData;
    } cases[] = {{"whole-image-page.pdf", "q 100 0 0 100 0 0 cm /Im0 Do Q", false},
                 {"whole-drawn.pdf", "0 0 1 rg 0 0 10 10 re f q 50 0 0 50 20 20 cm /Im0 Do Q", false},
                 {"cut-image-page.pdf", "q 100 0 0 100 0 0 cm /Im0 Do Q", true},
                 {"cut-drawn.pdf", "0 0 1 rg 0 0 10 10 re f q 50 0 0 50 20 20 cm /Im0 Do Q", true}};
    for (const auto& c : cases) {
        const std::string path = dir / c.name;
        Save(path, OnePagePdf(c.content, "0 0 100 100", RgbImageDict(128, 128, "DCTDecode"), c.cutData ? cut : whole));
        try {
            EXPECT_FALSE(LoadPage(Q(path), 0).IsEmpty());
            EXPECT_FALSE(c.cutData) << c.name << " loaded";
        } catch (const EPageDamaged& e) {
            EXPECT_TRUE(c.cutData) << e.what();
            EXPECT_NE(std::string(e.what()).find("page 1 is damaged: image 1: the JPEG data"), std::string::npos)
                << e.what();
        }
    }
}

TEST(PdfPages, RenderingStopsWhenTheLoadIsCancelled)
{
    using namespace hostile_detail;
    TempDir dir;
    const std::string path = dir / "drawn.pdf";
    Save(path, OnePagePdf("0 0 1 rg 10 10 50 50 re f", "0 0 100 100"));
    std::atomic<bool> cancel{true};
    {
        TLoadCancel::TScope watching(cancel);
        try {
            LoadPage(Q(path), 0);
            ADD_FAILURE() << "rendered although cancelled";
        } catch (const EVelmaroError& e) {
            EXPECT_EQ(e.Path(), path);
            EXPECT_NE(std::string(e.what()).find("cancelled while rendering page 1"), std::string::npos) << e.what();
        }
        cancel = false;
        EXPECT_FALSE(LoadPage(Q(path), 0).IsEmpty());
        cancel = true;
    }
    // The scope is over: the flag is no longer watched.
    EXPECT_FALSE(LoadPage(Q(path), 0).IsEmpty());
}

TEST(DamagedPages, PdfPageWithErrorsWhileDrawnIsDamagedAndARebuiltTableIsNot)
{
    // Neither file has a cross-reference table: Poppler rebuilds one when it
    // opens them, which is no damage. Operators it cannot read in the page's
    // content are.
    TempDir dir;
    auto write = [&](const std::string& name, const std::string& content) {
        const std::string path = dir / name;
        std::ofstream(path) << "%PDF-1.4\n1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n"
                               "2 0 obj <</Type/Pages/Kids[3 0 R]/Count 1>> endobj\n"
                               "3 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 100 100]/Contents 4 0 R>> endobj\n"
                               "4 0 obj <</Length "
                            << content.size() + 1 << ">> stream\n"
                            << content << "\nendstream endobj\ntrailer <</Root 1 0 R>>\n%%EOF\n";
        return path;
    };
    const std::string sound = write("sound.pdf", "0 0 1 rg 10 10 50 50 re f");
    const std::string garbled = write("garbled.pdf", "0 0 1 rg 10 10 50 50 re f zz yy xx");
    EXPECT_FALSE(LoadPage(Q(sound), 0).IsEmpty());
    try {
        LoadPage(Q(garbled), 0);
        ADD_FAILURE() << "a page with unreadable operators loaded";
    } catch (const EPageDamaged& e) {
        EXPECT_EQ(e.Path(), garbled);
        EXPECT_EQ(e.Page(), 1);
        EXPECT_NE(std::string(e.what()).find("zz"), std::string::npos) << e.what();
        EXPECT_FALSE(e.Partial().IsEmpty()) << "the page as far as it was drawn";
    }
}
