// Real scanned pages from the shared corpus, written as the export writes
// them and decoded again by libtiff.
#include "TIETIFFPageList.h"
#include "writer_support.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

using namespace writertest;

namespace {

const std::string kCorpus = VELMARO_CORPUS_DIR;

// Bilevel corpus pages are 1-bit grey PNGs (0 = black); others are loaded as 24-bit.
TIEBitmap LoadPage(const std::string& path, bool bilevel)
{
    QImage img(QString::fromStdString(path));
    if (img.isNull()) return {};
    TIEBitmap b;
    if (bilevel) {
        const QImage g = img.convertToFormat(QImage::Format_Grayscale8);
        b.Allocate(g.width(), g.height(), TIEPixelFormat::ie1g);
        for (int y = 0; y < g.height(); ++y) {
            const uchar* s = g.constScanLine(y);
            for (int x = 0; x < g.width(); ++x) b.SetBit(x, y, s[x] >= 128);
        }
    } else {
        const QImage c = img.convertToFormat(QImage::Format_RGB888);
        b.Allocate(c.width(), c.height(), TIEPixelFormat::ie24RGB);
        for (int y = 0; y < c.height(); ++y) {
            const uchar* s = c.constScanLine(y);
            uint8_t* d = b.Scanline(y);
            for (int x = 0; x < c.width(); ++x) {
                d[3 * x] = s[3 * x + 2];
                d[3 * x + 1] = s[3 * x + 1];
                d[3 * x + 2] = s[3 * x];
            }
        }
    }
    return b;
}

enum class Mode { BW, Grey, Colour };

struct Case {
    const char* name;
    const char* file;
    Mode mode;
    TIOTIFFCompression compression;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class WriterCorpus : public ::testing::TestWithParam<Case> {};

TEST_P(WriterCorpus, PageSurvivesTheRoundTrip)
{
    const Case& c = GetParam();
    const std::string src = kCorpus + "/" + c.file;
    if (!std::filesystem::exists(src)) GTEST_SKIP() << "corpus page not found: " << src;
    QuietLibtiff();
    TIEBitmap page = LoadPage(src, c.mode == Mode::BW);
    ASSERT_FALSE(page.IsEmpty()) << src;
    if (c.mode == Mode::Grey) // the export's grey pages have equal channels
        for (int y = 0; y < page.Height(); ++y)
            for (int x = 0; x < page.Width(); ++x) {
                const uint32_t v = page.GetRGB(x, y) & 255;
                page.SetRGB(x, y, v << 16 | v << 8 | v);
            }
    // The sample layout the export asks for in each colour mode.
    TIETIFFPageList list;
    list.AppendImage(page);
    TIOParams& p = list.Params(0);
    p.BitsPerSample = c.mode == Mode::BW ? 1 : c.mode == Mode::Grey ? 4 : 32;
    p.SamplesPerPixel = 1;
    p.TIFF_Compression = c.compression;
    TempDir dir;
    const std::string path = dir.File("page.tif");
    ASSERT_TRUE(list.SaveToFileTIFF(path));
    const DecodedPage d = ReadPage(path);
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.width, uint32_t(page.Width()));
    ASSERT_EQ(d.height, uint32_t(page.Height()));
    long mismatches = 0;
    double diff = 0;
    for (int y = 0; y < page.Height(); ++y)
        for (int x = 0; x < page.Width(); ++x) {
            const uint32_t want = page.GetRGB(x, y);
            if (c.mode == Mode::Grey && d.compression != COMPRESSION_JPEG) {
                mismatches += d.Sample(uint32_t(x), uint32_t(y), 0) != (want & 255) / 16;
            } else if (d.compression == COMPRESSION_JPEG || d.photometric == PHOTOMETRIC_PALETTE) {
                const uint32_t got = d.Color(uint32_t(x), uint32_t(y));
                for (int sh = 0; sh < 24; sh += 8) diff += std::abs(int((got >> sh) & 255) - int((want >> sh) & 255));
            } else {
                mismatches += d.Color(uint32_t(x), uint32_t(y)) != want;
            }
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_LT(diff / (3.0 * page.Width() * page.Height()), 8.0) << "lossy layouts stay close to the page";
}

const Case kCases[] = {
    {"boismort_g4", "text/png/boismort.1.png", Mode::BW, ioTIFF_G4FAX},
    {"feyn_g3_1d", "text/png/feyn.png", Mode::BW, ioTIFF_G3FAX1D},
    {"patent_g3_2d", "text/png/patent.norm.png", Mode::BW, ioTIFF_G3FAX2D},
    {"pageseg2_g4", "mixed/png/pageseg2.png", Mode::BW, ioTIFF_G4FAX},
    {"pageseg2_lzw", "mixed/png/pageseg2.png", Mode::BW, ioTIFF_LZW},
    {"pport_packbits", "text/png/pport_g4.png", Mode::BW, ioTIFF_PACKBITS},
    {"hebrew_grey_lzw", "text/png/hebrew-nikud-genesis-1-2.norm.png", Mode::Grey, ioTIFF_LZW},
    {"lucasta_grey_jpeg", "text/png/lucasta.047.png", Mode::Grey, ioTIFF_JPEG},
    {"wetday_colour_lzw", "mixed/png/wet-day.png", Mode::Colour, ioTIFF_LZW},
    {"wetday_colour_palette", "mixed/png/wet-day.png", Mode::Colour, ioTIFF_JPEG},
};

INSTANTIATE_TEST_SUITE_P(Corpus, WriterCorpus, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
