// What independent readers make of the builder's files: qpdf checks the
// structure, pdfimages reports each image's encoding, and Poppler,
// Ghostscript and MuPDF render the pages back to the input pixels (one image
// pixel per point at 72 dpi; exact for lossless encodings, close for JPEG).
#include "PdfFixtures.h"
#include "PdfRenderers.h"
#include "PdfTestSupport.h"
#include "TIEPDFBuilder.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace pdftest;

namespace {

struct ReaderCase {
    const char* name;
    bool bilevel;
    TIOPDFCompression compression;
    const char* enc; // pdfimages' encoding column
    bool lossy;
};

std::ostream& operator<<(std::ostream& os, const ReaderCase& c) { return os << c.name; }

const ReaderCase kCases[] = {
    {"bilevel_raw", true, ioPDF_UNCOMPRESSED, "image", false},
    {"bilevel_rle", true, ioPDF_RLE, "image", false},
    {"bilevel_g4", true, ioPDF_G4FAX, "ccitt", false},
    {"bilevel_g3_2d", true, ioPDF_G3FAX2D, "ccitt", false},
    {"bilevel_lzw", true, ioPDF_LZW, "image", false},
    {"bilevel_jbig2", true, ioPDF_JBIG2, "jbig2", false},
    {"colour_raw", false, ioPDF_UNCOMPRESSED, "image", false},
    {"colour_lzw", false, ioPDF_LZW, "image", false},
    {"colour_jpeg", false, ioPDF_JPEG, "jpeg", true},
};

// One page per bitmap; a page the size of its bitmap keeps one pixel per point.
std::string WritePdf(const TempDir& dir, const std::string& name, const std::vector<const TIEBitmap*>& pages,
                     TIOPDFCompression compression, bool pageFitsImage)
{
    TIEPDFBuilder b;
    for (const TIEBitmap* page : pages) {
        TIOParams p = pageFitsImage ? ExportParams(compression, page->Width(), page->Height())
                                    : ExportParams(compression);
        b.AddPageWithImage(*page, p);
    }
    const std::string path = dir / name;
    b.SaveToFile(path);
    return path;
}

class PDFReaders : public ::testing::TestWithParam<ReaderCase> {};

} // namespace

TEST_P(PDFReaders, SmallFixtureRendersToItsPixels)
{
    const auto& c = GetParam();
    TempDir dir;
    // Odd sizes: rows end inside a byte and the page is not a multiple of 8.
    const TIEBitmap img = c.bilevel ? MakeBilevelPage(61, 37) : MakeColourPage(45, 31, 2, c.lossy);
    const std::string pdf = WritePdf(dir, "small.pdf", {&img}, c.compression, true);
    if (HaveTool("qpdf")) {
        std::string log;
        EXPECT_EQ(RunCommand("qpdf --check '" + pdf + "'", &log), 0) << log;
    }
    ExpectRenderedExactly(dir, pdf, img, c.lossy);
}

TEST_P(PDFReaders, RealPagesPassQpdfAndListTheirEncoding)
{
    const auto& c = GetParam();
    REQUIRE_CORPUS();
    REQUIRE_TOOL("qpdf");
    REQUIRE_TOOL("pdfimages");
    TempDir dir;
    // Two whole pages (one of them landscape) for bilevel; for colour a whole
    // picture page and the upper left quarter of a notes page, which keeps qpdf's
    // decoding of 24-bit LZW data to a few seconds.
    const std::vector<std::string> sources = c.bilevel
        ? std::vector<std::string>{"text/png/feyn.png", "text/png/8071_093.3B.png"}
        : std::vector<std::string>{"mixed/png/wet-day.png", "text/png/notesB2.png"};
    std::vector<TIEBitmap> pages;
    for (const auto& s : sources) {
        const bool half = !c.bilevel && pages.size() == 1;
        pages.push_back(half ? LoadCorpusPage(s, false, 0, 0, 1248, 1650) : LoadCorpusPage(s, c.bilevel));
        ASSERT_FALSE(pages.back().IsEmpty()) << s;
    }
    const std::string pdf = WritePdf(dir, "real.pdf", {&pages[0], &pages[1]}, c.compression, false);
    std::string log;
    EXPECT_EQ(RunCommand("qpdf --check '" + pdf + "'", &log), 0) << log;
    EXPECT_NE(log.find("No syntax or stream encoding errors found"), std::string::npos) << log;

    const auto rows = ListImages(pdf);
    ASSERT_EQ(rows.size(), 2u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::vector<std::string> expected = {"image", std::to_string(pages[i].Width()),
                                                   std::to_string(pages[i].Height()), c.bilevel ? "gray" : "rgb",
                                                   c.bilevel ? "1" : "3", c.bilevel ? "1" : "8", c.enc};
        EXPECT_EQ(rows[i], expected) << sources[i];
    }
}

TEST_P(PDFReaders, RealPageCropRendersToItsPixels)
{
    const auto& c = GetParam();
    REQUIRE_CORPUS();
    TempDir dir;
    const TIEBitmap crop = c.bilevel ? LoadCorpusPage("text/png/feyn.png", true, 900, 1200, 600, 800)
                                     : LoadCorpusPage("text/png/notesB2.png", false, 900, 1200, 600, 800);
    ASSERT_EQ(crop.Width(), 600);
    const std::string pdf = WritePdf(dir, "crop.pdf", {&crop}, c.compression, true);
    ExpectRenderedExactly(dir, pdf, crop, c.lossy);
}

INSTANTIATE_TEST_SUITE_P(Encodings, PDFReaders, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PDFReadersLayout, ShrunkCentredPageRendersInsideItsPlacement)
{
    // A 200 x 100 image shrunk onto a 100 x 100 page: 100 x 50 at (0, 25);
    // white bands above and below (a renderer may round the edge rows either
    // way when it scales).
    REQUIRE_TOOL("pdftoppm");
    TempDir dir;
    TIEBitmap img(200, 100, TIEPixelFormat::ie1g);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) img.SetBit(x, y, false);
    TIEPDFBuilder b;
    TIOParams p = ExportParams(ioPDF_RLE, 100, 100);
    b.AddPageWithImage(img, p);
    b.SaveToFile(dir / "fit.pdf");
    ASSERT_EQ(RunCommand("pdftoppm -r 72 -gray -aa no -singlefile '" + (dir / "fit.pdf") + "' '" + (dir / "fit") + "'"), 0);
    const Pnm r = ReadPnm(dir / "fit.pgm");
    ASSERT_EQ(r.width, 100);
    ASSERT_EQ(r.height, 100);
    for (int y : {0, 23, 76, 99}) EXPECT_EQ(*r.At(50, y), 255) << y;
    for (int y : {26, 50, 73}) EXPECT_EQ(*r.At(50, y), 0) << y;
}

TEST(PDFReadersJPEG, GreyAndFourComponentJPEGsAreDeclaredAsTheyAreStored)
{
    REQUIRE_TOOL("pdfimages");
    // Quadrants red, green / blue, white.
    TIEBitmap img(64, 64, TIEPixelFormat::ie24RGB);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            img.SetRGB(x, y, x < 32 ? (y < 32 ? 0xFF0000 : 0x00FF00) : (y < 32 ? 0x0000FF : 0xFFFFFF));
    struct Case {
        TIOJPEGColorSpace space;
        const char* color;
        const char* comp;
        const char* keys;
    } cases[] = {
        {ioJPEG_GRAYLEV, "gray", "1", "/ColorSpace /DeviceGray\n/BitsPerComponent 8\n/Width"},
        {ioJPEG_CMYK, "cmyk", "4", "/ColorSpace /DeviceCMYK\n/BitsPerComponent 8\n/Decode [1 0 1 0 1 0 1 0 ]\n/Width"},
        {ioJPEG_YCbCrK, "cmyk", "4", "/ColorSpace /DeviceCMYK\n/BitsPerComponent 8\n/Decode [1 0 1 0 1 0 1 0 ]\n/Width"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        TIEPDFBuilder b;
        TIOParams p = ExportParams(ioPDF_JPEG, 64, 64);
        p.JPEG_ColorSpace = c.space;
        b.AddPageWithImage(img, p);
        const std::string pdf = dir / "j.pdf";
        b.SaveToFile(pdf);
        EXPECT_NE(ReadAll(pdf).find(c.keys), std::string::npos) << c.color;
        const auto rows = ListImages(pdf);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][3], c.color);
        EXPECT_EQ(rows[0][4], c.comp);
        EXPECT_EQ(rows[0][6], "jpeg");
        if (c.space == ioJPEG_GRAYLEV || !HaveTool("mutool")) continue;
        // Inverted CMYK data read without Decode would come out nearly black.
        ASSERT_EQ(RunCommand("mutool draw -q -r 72 -c rgb -o '" + (dir / "j.ppm") + "' '" + pdf + "'"), 0);
        const Pnm r = ReadPnm(dir / "j.ppm");
        ASSERT_EQ(r.width, 64);
        const struct {
            int x, y, channel;
        } quadrants[] = {{10, 10, 0}, {10, 50, 1}, {50, 10, 2}};
        for (const auto& q : quadrants)
            for (int ch = 0; ch < 3; ++ch) {
                if (ch == q.channel) EXPECT_GT(r.At(q.x, q.y)[ch], 200) << c.color << " " << q.x << "," << q.y;
                else EXPECT_LT(r.At(q.x, q.y)[ch], 60) << c.color << " " << q.x << "," << q.y;
            }
        for (int ch = 0; ch < 3; ++ch) EXPECT_GT(r.At(50, 50)[ch], 230);
    }
}
