// The text layer: its content stream as exact text, and whole PDF pages of
// recognised fixture pages read back by Poppler, qpdf, MuPDF and Ghostscript.
#include "../pdf/PdfTestSupport.h"
#include "OcrFixture.h"
#include "OcrPdfText.h"
#include "PdfSkeleton.h"
#include "TOcrEngine.h"
#include "TOcrFont.h"
#include "TOcrLanguages.h"
#include "TOcrTextLayer.h"

#include <gtest/gtest.h>

#include <regex>

using namespace ocrtest;
using pdftest::RunCommand;
using namespace std::string_literals;

namespace {

TOcrPage TwoLinePage()
{
    TOcrPage page;
    page.PageNumber = 1;
    page.Width = 1000;
    page.Height = 500;
    TOcrLine measured;
    measured.Box = {100, 100, 600, 160};
    measured.Baseline = TOcrBaseline{100, 146, 600, 148};  // a slight skew
    measured.RowHeight = 60;
    measured.Descenders = -14;
    measured.Ascenders = 15;
    TOcrLine unmeasured;  // no baseline: the layer falls back to the ink
    unmeasured.Box = {100, 300, 500, 350};
    unmeasured.Paragraph = 1;
    page.Lines = {measured, unmeasured};
    page.Words = {{"Hello", {100, 105, 300, 160}, 95, 0},
                  {"you", {320, 110, 400, 150}, 90, 0},
                  {"Größe", {100, 300, 400, 350}, 80, 1}};
    return page;
}

} // namespace

TEST(OcrTextLayer, PageContentPlacesEachWordOnItsBoxInPagePixels)
{
    // The bitmap fills 250 x 125 points, 10 points from the left edge and 20
    // from the top of a page 300 points high: a quarter point per pixel.
    const TOcrPlacement placement{300, 10, 20, 250, 125};
    EXPECT_EQ(TOcrTextLayer::PageContent(TwoLinePage(), placement),
              "q\n0.25 0 0 0.25 10 155 cm\nBT\n3 Tr\n"
              "/FOcr 60 Tf\n"
              "100 352 Td 133 Tz(\0H\0e\0l\0l\0o)Tj\n"
              "220 -1 Td 89 Tz(\0y\0o\0u)Tj\n"
              "/FOcr 50 Tf\n"
              "-220 -191 Td 240 Tz(\0G\0r\0\xF6\0\xDF\0e)Tj\n"
              "ET\nQ\n"s);
    // "you" sits higher than "Hello" but takes its line's letter height,
    // a pixel lower down the skewed baseline.
    EXPECT_EQ(TOcrTextLayer::LayerBox(TwoLinePage(), TwoLinePage().Words[1]), (TOcrBox{320, 101, 400, 161}));

    TOcrPage empty = TwoLinePage();
    empty.Words.clear();
    EXPECT_EQ(TOcrTextLayer::PageContent(empty, placement), "");
    empty.Words = {{"", {1, 1, 5, 5}, 0, 0}, {"gone", {5, 5, 5, 9}, 0, 0}};  // no text, no width
    EXPECT_EQ(TOcrTextLayer::PageContent(empty, placement), "");
}

TEST(OcrTextLayer, WordsBecomeTwoByteCodesOfTheirCharacters)
{
    struct TCase {
        const char* Utf8;
        std::string Codes;
        int Count;
    };
    for (const TCase& c : {TCase{"A1", "(\0A\0" "1)"s, 2}, TCase{"\xC3\x9F", "(\0\xDF)"s, 1},
                           TCase{"\xE2\x82\xAC", "( \xAC)", 1},
                           TCase{"\xF0\x9F\x98\x80", "(\xFF\xFD)", 1},  // beyond the Basic Multilingual Plane
                           TCase{"a\xC3", "(\0a\xFF\xFD)"s, 2},            // cut short
                           TCase{"\xC0\xAF", "(\xFF\xFD)", 1},             // overlong
                           TCase{"\xED\xA0\x80", "(\xFF\xFD)", 1},         // a surrogate
                           TCase{"\x80x", "(\xFF\xFD\0x)"s, 2},             // a stray continuation byte
                           // Parentheses and backslashes take a backslash, a
                           // carriage return byte is written \r (U+0D0A, U+5C28).
                           TCase{"(\\)", "(\0\\(\0\\\\\0\\))"s, 3},
                           TCase{"\xE0\xB4\x8A\xE5\xB0\xA8", "(\\r\n\\\\\\()", 2}}) {
        int count = 0;
        EXPECT_EQ(TOcrTextLayer::StringCodes(c.Utf8, &count), c.Codes) << c.Utf8;
        EXPECT_EQ(count, c.Count) << c.Utf8;
    }
}

namespace {

// A one-page PDF: the grey page image filling the page, the text layer over
// it, and the font; written here by hand so that the layer is checked on its
// own.
std::string OnePagePdf(const TIEBitmap& bitmap, const TOcrPage& page)
{
    const double w = bitmap.Width() * 72.0 / 300, h = bitmap.Height() * 72.0 / 300;
    std::string grey;
    grey.reserve(std::size_t(bitmap.Width()) * bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) grey += char(bitmap.GetRGB(x, y) & 0xFF);
    const std::string size = std::to_string(w) + " " + std::to_string(h);
    const std::string content = "q " + std::to_string(w) + " 0 0 " + std::to_string(h) + " 0 0 cm /Im0 Do Q\n" +
                                TOcrTextLayer::PageContent(page, {h, 0, 0, w, h});
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + size +
            "] /Resources << /XObject << /Im0 5 0 R >> /Font << /FOcr 6 0 R >> >> /Contents 4 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /XObject /Subtype /Image /Width " + std::to_string(bitmap.Width()) + " /Height " +
            std::to_string(bitmap.Height()) +
            " /ColorSpace /DeviceGray /BitsPerComponent 8 /Length " +
            std::to_string(grey.size()) + " >>\nstream\n" + grey + "\nendstream"};
    for (const TOcrFont::TObject& o : TOcrFont::Objects(TOcrFont::TNumbers::Consecutive(6)))
        objects.push_back(o.Body());
    return PdfWithObjects(objects);
}

// One character of MuPDF's XML: itself, or a reference "&#xHH;" in UTF-8.
std::string XmlChar(const std::string& c)
{
    if (c.rfind("&#x", 0) != 0) return c;
    const unsigned long u = std::stoul(c.substr(3), nullptr, 16);
    std::string s;
    if (u < 0x80) {
        s += char(u);
    } else if (u < 0x800) {
        s += char(0xC0 | (u >> 6)), s += char(0x80 | (u & 0x3F));
    } else {
        s += char(0xE0 | (u >> 12)), s += char(0x80 | ((u >> 6) & 0x3F)), s += char(0x80 | (u & 0x3F));
    }
    return s;
}

// MuPDF's structured text: characters with their quads, in lines; a word is
// a run of characters up to a space (MuPDF puts one where it sees a gap) or
// the end of a line.
std::vector<TBoxWord> MupdfWords(const std::string& xml)
{
    static const std::regex item(
        R"re(<line |<char quad="([-0-9.]+) ([-0-9.]+) [-0-9.]+ [-0-9.]+ [-0-9.]+ [-0-9.]+ ([-0-9.]+) ([-0-9.]+)"[^>]* c="([^"]*)"/>)re");
    std::vector<TBoxWord> words;
    bool open = false;
    const double px = 300.0 / 72;
    for (std::sregex_iterator it(xml.begin(), xml.end(), item), end; it != end; ++it) {
        const std::smatch& m = *it;
        if (!m[5].matched || m[5] == " ") {
            open = false;
            continue;
        }
        const TRect r{std::stod(m[1]) * px, std::stod(m[2]) * px, std::stod(m[3]) * px, std::stod(m[4]) * px};
        if (!open) words.push_back({"", r});
        TBoxWord& w = words.back();
        w.Text += XmlChar(m[5]);
        w.Box = {std::min(w.Box.Left, r.Left), std::min(w.Box.Top, r.Top), std::max(w.Box.Right, r.Right),
                 std::max(w.Box.Bottom, r.Bottom)};
        open = true;
    }
    return words;
}

} // namespace

TEST(OcrTextLayer, ReadersFindTheRecognisedWordsInOrderOnTheDrawnWords)
{
    REQUIRE_FIXTURE_FONT();
    for (const char* tool : {"pdftotext", "pdffonts", "qpdf", "mutool", "gs"})
        if (!pdftest::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed; this check needs it";
    struct TCase {
        const char* Language;
        std::vector<std::string> Lines;
    };
    for (const TCase& c : {TCase{"eng", {"The quick brown fox jumps over", "the lazy dog near seven green hills",
                                         "while twelve boxing wizards judge"}},
                           TCase{"deu", {"Größere Straßen führen über Brücken", "nach Köln und Düsseldorf"}}}) {
        SCOPED_TRACE(c.Language);
        if (!std::filesystem::exists(TOcrLanguages::DefaultFolder() + "/" + c.Language + ".traineddata")) {
            ADD_FAILURE() << "no language data; install " << TOcrLanguages::DebianPackage(c.Language);
            continue;
        }
        const TFixturePage fixture = RenderPage(c.Lines);
        TOcrEngine engine(c.Language);
        const TOcrPage page = engine.Recognise(fixture.Bitmap, 1);
        ASSERT_EQ(page.Words.size(), fixture.Words.size()) << page.Text();
        TempDir dir;
        const std::string pdf = dir / "page.pdf";
        pdftest::WriteAll(pdf, OnePagePdf(fixture.Bitmap, page));

        std::string out;
        ASSERT_EQ(RunCommand("pdftotext -enc UTF-8 " + pdf + " -", &out), 0) << out;
        EXPECT_EQ(NonEmptyLines(out), c.Lines) << out;

        // Poppler (pdftotext -bbox) and MuPDF (its structured text) both put
        // every word on the drawn word, and exactly where the layer meant it.
        ASSERT_EQ(RunCommand("pdftotext -enc UTF-8 -bbox " + pdf + " " + (dir / "bbox.html"), &out), 0) << out;
        ASSERT_EQ(RunCommand("mutool draw -q -F stext -o " + (dir / "stext.xml") + " " + pdf, &out), 0) << out;
        for (const auto& [reader, words] :
             {std::pair{"Poppler", BboxWords(pdftest::ReadAll(dir / "bbox.html"))},
              std::pair{"MuPDF", MupdfWords(pdftest::ReadAll(dir / "stext.xml"))}}) {
            SCOPED_TRACE(reader);
            ASSERT_EQ(words.size(), fixture.Words.size());
            for (std::size_t i = 0; i < words.size(); ++i) {
                const TDrawnWord& drawn = fixture.Words[i];
                EXPECT_EQ(words[i].Text, drawn.Text);
                EXPECT_GE(IoU(words[i].Box, drawn.Logical), 0.7) << drawn.Text;
                const TOcrBox meant = TOcrTextLayer::LayerBox(page, page.Words[i]);
                EXPECT_GE(IoU(words[i].Box, {double(meant.Left), double(meant.Top), double(meant.Right),
                                             double(meant.Bottom)}),
                          0.95)
                    << drawn.Text;
            }
        }

        EXPECT_EQ(RunCommand("qpdf --check " + pdf, &out), 0) << out;
        EXPECT_NE(out.find("No syntax or stream encoding errors"), std::string::npos) << out;

        ASSERT_EQ(RunCommand("pdffonts " + pdf, &out), 0) << out;
        const std::vector<std::string> fontLines = NonEmptyLines(out);
        ASSERT_EQ(fontLines.size(), 3u) << out;  // header, rule, our font
        EXPECT_TRUE(std::regex_search(fontLines[2], std::regex("^VelmaroOcrText +CID TrueType +Identity-H +yes ")))
            << out;

        ASSERT_EQ(RunCommand("mutool draw -q -F txt -o " + (dir / "mupdf.txt") + " " + pdf, &out), 0) << out;
        // Debian's MuPDF is built without colour management and says so.
        EXPECT_EQ(std::regex_replace(out, std::regex("warning: ICC support is not available\n"), ""), "");
        EXPECT_EQ(NonEmptyLines(pdftest::ReadAll(dir / "mupdf.txt")), c.Lines);

        EXPECT_EQ(RunCommand("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile=" + (dir / "gs.txt") +
                                 " " + pdf,
                             &out),
                  0);
        EXPECT_EQ(out, "");
    }
}
