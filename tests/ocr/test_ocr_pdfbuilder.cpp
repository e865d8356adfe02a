// The PDF builder's text layer: recognised words laid over page images of
// every kind, read back by Poppler and qpdf; a page without words leaves
// the document's bytes as they were.
#include "../pdf/PdfFixtures.h"
#include "../pdf/PdfTestSupport.h"
#include "OcrFixture.h"
#include "OcrPdfText.h"
#include "TIEPDFBuilder.h"
#include "TOcrEngine.h"
#include "TOcrTextLayer.h"
#include "TStream.h"
#include "VelmaroError.h"

#include <gtest/gtest.h>


using namespace ocrtest;
using pdftest::RunCommand;

namespace {

std::string Written(TIEPDFBuilder& b)
{
    TMemoryStream out;
    b.SaveToStream(out);
    return std::string(reinterpret_cast<const char*>(out.Data().data()), out.Data().size());
}

// A page sized from the image at its own resolution, so PDF points are the
// fixture's pixels at 300 dpi.
TIOParams OwnSizeParams(TIOPDFCompression compression)
{
    TIOParams p;
    p.PDF_PaperWidth = 0;
    p.PDF_PaperHeight = 0;
    p.PDF_Compression = compression;
    return p;
}

} // namespace

TEST(OcrPdfBuilder, PageWithoutWordsWritesTheSameBytesAsNoLayer)
{
    TOcrPage none;
    none.Message = "page 1: no text found";
    for (const TIOPDFCompression compression : {ioPDF_G4FAX, ioPDF_JPEG, ioPDF_LZW}) {
        SCOPED_TRACE(int(compression));
        TIEBitmap bitmap = compression == ioPDF_G4FAX ? pdftest::MakeBilevelPage(64, 40) : pdftest::MakeColourPage(64, 40);
        TIEPDFBuilder plain, layered;
        pdftest::FixSeams(plain);
        pdftest::FixSeams(layered);
        TIOParams p1 = OwnSizeParams(compression), p2 = p1;
        plain.AddPageWithImage(bitmap, p1);
        layered.AddPageWithImage(bitmap, p2);
        layered.AddTextLayer(none);
        EXPECT_EQ(Written(plain), Written(layered));
    }
    TIEPDFBuilder empty;
    empty.AddPage(100, 100);
    EXPECT_THROW(empty.AddTextLayer(none), EVelmaroError);
}

TEST(OcrPdfBuilder, TextLayerLiesOnTheWordsInEveryColourModeAndCompression)
{
    REQUIRE_FIXTURE_FONT();
    REQUIRE_TOOL("pdftotext");
    REQUIRE_TOOL("pdffonts");
    REQUIRE_TOOL("qpdf");
    const std::vector<std::string> lines = {"Seven green hills stand", "behind the quiet river"};
    const TFixturePage grey = RenderPage(lines);
    const TOcrPage page = TOcrEngine("eng").Recognise(grey.Bitmap, 1);
    ASSERT_EQ(page.Words.size(), grey.Words.size()) << page.Text();

    struct TCase {
        TPageKind Kind;
        TIOPDFCompression Compression;
    };
    for (const TCase& c : {TCase{TPageKind::OneBit, ioPDF_G4FAX}, TCase{TPageKind::Grey, ioPDF_JPEG},
                           TCase{TPageKind::Colour, ioPDF_LZW}, TCase{TPageKind::OneBit, ioPDF_RLE}}) {
        SCOPED_TRACE(int(c.Compression));
        const TFixturePage fixture = RenderPage(lines, c.Kind);
        TIEPDFBuilder b;
        // Two pages with text and one without: the font is there once.
        for (int i = 0; i < 3; ++i) {
            TIOParams p = OwnSizeParams(c.Compression);
            b.AddPageWithImage(fixture.Bitmap, p);
            b.AddTextLayer(i == 1 ? TOcrPage{} : page);
        }
        TempDir dir;
        const std::string pdf = dir / "doc.pdf";
        b.SaveToFile(pdf);

        std::string out;
        ASSERT_EQ(RunCommand("pdftotext -f 1 -l 1 -enc UTF-8 " + pdf + " -", &out), 0) << out;
        EXPECT_EQ(NonEmptyLines(out), lines);
        ASSERT_EQ(RunCommand("pdftotext -f 2 -l 2 -enc UTF-8 " + pdf + " -", &out), 0) << out;
        EXPECT_TRUE(NonEmptyLines(out).empty()) << out;
        ExpectLayerOnDrawnWords(pdf, 3, fixture, dir.Path());
    }
}

TEST(OcrPdfBuilder, WordsOfEveryPageAreReadBackWhateverTheirScript)
{
    REQUIRE_TOOL("pdftotext");
    REQUIRE_TOOL("qpdf");
    // The font's map of codes to characters is made for the whole document:
    // the second page's Greek and Cyrillic words must come back as well as
    // the first page's Latin ones.
    const auto page = [](std::vector<std::string> words) {
        TOcrPage p;
        p.Width = 600;
        p.Height = 200;
        TOcrLine line;
        line.Box = {20, 60, 580, 110};
        p.Lines = {line};
        int x = 20;
        for (const std::string& w : words) {
            p.Words.push_back({w, {x, 60, x + 160, 110}, 90, 0});
            x += 190;
        }
        return p;
    };
    const std::vector<std::vector<std::string>> pages = {{"plain", "Latin", "text"},
                                                         {"Καλημέρα", "мир", "naïve"}};
    TIEPDFBuilder b;
    for (const auto& words : pages) {
        TIOParams p = OwnSizeParams(ioPDF_G4FAX);
        b.AddPageWithImage(pdftest::MakeBilevelPage(600, 200), p);
        b.AddTextLayer(page(words));
        // The layer closes the page's content.
        EXPECT_THROW(b.AddTextLayer(page(words)), EVelmaroError);
        TIOParams again = OwnSizeParams(ioPDF_G4FAX);
        EXPECT_THROW(b.AddImage(0, 0, 0, 0, pdftest::MakeBilevelPage(60, 20), 0, 1, again), EVelmaroError);
    }
    TempDir dir;
    const std::string pdf = dir / "doc.pdf";
    b.SaveToFile(pdf);
    std::string out;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        ASSERT_EQ(RunCommand("pdftotext -f " + n + " -l " + n + " -enc UTF-8 " + pdf + " -", &out), 0) << out;
        EXPECT_EQ(NonEmptyLines(out), std::vector<std::string>{pages[i][0] + " " + pages[i][1] + " " + pages[i][2]});
    }
    EXPECT_EQ(RunCommand("qpdf --check " + pdf, &out), 0) << out;
    EXPECT_NE(out.find("No syntax or stream encoding errors"), std::string::npos) << out;
}
