// JBIG2 pages in the builder's files, read back by decoders that share no
// code with ours: Poppler, Ghostscript and MuPDF draw every page as the
// bitmap it was made of, pdfimages names each image's encoding, and qpdf
// finds the structure sound. Batches share a globals stream; a page that
// JBIG2 would make larger than Group 4 is stored as Group 4 and logged.
#include "PdfFixtures.h"
#include "PdfRenderers.h"
#include "PdfTestSupport.h"
#include "TIEPDFBuilder.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <set>

using namespace pdftest;

namespace {

TIEBitmap Page(int width, int height, const std::function<bool(int x, int y)>& black)
{
    TIEBitmap b(width, height, TIEPixelFormat::ie1g);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) b.SetBit(x, y, !black(x, y));
    return b;
}

// Lines of text in a small pixel font: the same glyphs, pixel for pixel, many
// times over, as on a printed page. `seed` varies the order of the glyphs.
TIEBitmap TextPage(int width, int height, uint32_t seed)
{
    static const char* const kGlyphs[][9] = {
        {"..###..", ".#...#.", "#.....#", "#.....#", "#######", "#.....#", "#.....#", "#.....#", "#.....#"},
        {"######.", "#.....#", "#.....#", "######.", "#.....#", "#.....#", "#.....#", "#.....#", "######."},
        {".#####.", "#.....#", "#......", "#......", "#......", "#......", "#......", "#.....#", ".#####."},
        {"#.....#", "##...##", "#.#.#.#", "#..#..#", "#.....#", "#.....#", "#.....#", "#.....#", "#.....#"},
        {"#######", "#......", "#......", "#####..", "#......", "#......", "#......", "#......", "#######"},
        {"...#...", "..##...", ".#.#...", "...#...", "...#...", "...#...", "...#...", "...#...", ".#####."},
    };
    TIEBitmap b(width, height, TIEPixelFormat::ie1g);
    std::mt19937 rng(seed);
    for (int top = 4; top + 9 < height; top += 14) {
        for (int left = 5; left + 7 < width;) {
            if (rng() % 6 == 0) { // a space
                left += 6;
                continue;
            }
            const auto& g = kGlyphs[rng() % std::size(kGlyphs)];
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 7; ++x)
                    if (g[y][x] == '#') b.SetBit(left + x, top + y, false);
            left += 9;
        }
    }
    return b;
}

// The text page with ragged edges, as scanned: a bump of one pixel beside an
// eighth of the black pixels, so most instances of a glyph differ a little
// and are coded as refinements of one symbol.
TIEBitmap RaggedTextPage(int width, int height, uint32_t seed)
{
    const TIEBitmap clean = TextPage(width, height, seed);
    TIEBitmap b = clean;
    std::mt19937 rng(seed);
    for (int y = 1; y + 1 < height; ++y)
        for (int x = 1; x + 1 < width; ++x)
            if (!clean.GetBit(x, y) && rng() % 8 == 0) {
                const int d = int(rng() % 4);
                b.SetBit(x + (d == 0) - (d == 1), y + (d == 2) - (d == 3), false);
            }
    return b;
}

struct TJbig2Pdf {
    std::string path;
    std::vector<std::string> log;
};

// One page per bitmap, each page the size of its bitmap (one pixel a point).
TJbig2Pdf WriteJbig2Pdf(const TempDir& dir, const std::string& name, const std::vector<const TIEBitmap*>& pages,
                        int batchPages = 16)
{
    TJbig2Pdf pdf{dir / name, {}};
    TIEPDFBuilder b;
    b.Jbig2BatchPages = batchPages;
    b.Log = [&](const std::string& line) { pdf.log.push_back(line); };
    for (const TIEBitmap* page : pages) {
        TIOParams p = ExportParams(ioPDF_JBIG2, page->Width(), page->Height());
        b.AddPageWithImage(*page, p);
    }
    b.SaveToFile(pdf.path);
    return pdf;
}

void ExpectQpdfClean(const std::string& pdf)
{
    if (!HaveTool("qpdf")) {
        std::printf("[ SKIPPED  ] qpdf not installed\n");
        return;
    }
    std::string log;
    EXPECT_EQ(RunCommand("qpdf --check '" + pdf + "'", &log), 0) << log;
    EXPECT_NE(log.find("No syntax or stream encoding errors found"), std::string::npos) << log;
}

// The encoding column of pdfimages -list, one entry per image.
std::vector<std::string> Encodings(const std::string& pdf)
{
    std::vector<std::string> encodings;
    for (const auto& row : ListImages(pdf)) encodings.push_back(row.back());
    return encodings;
}

// The globals object each image names, in page order (0: none).
std::vector<int> GlobalsOfImages(const std::string& pdf)
{
    const std::string text = ReadAll(pdf);
    std::vector<int> refs;
    const std::regex image(R"(/Subtype /Image[^>]*?(?:/JBIG2Globals (\d+) 0 R|>>))");
    for (std::sregex_iterator it(text.begin(), text.end(), image), end; it != end; ++it)
        refs.push_back((*it)[1].matched ? std::stoi((*it)[1].str()) : 0);
    return refs;
}

} // namespace

// Each fixture alone on a page: decoded exactly, whichever coding the page
// got; where the choice is certain, the one expected.
TEST(Jbig2Pdf, FixturesRenderToTheirPixels)
{
    REQUIRE_TOOL("pdfimages");
    std::mt19937 rng(7);
    std::vector<bool> noise(256 * 128);
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = rng() & 1;
    struct TCase {
        const char* name;
        TIEBitmap page;
        const char* encoding; // empty: either
    };
    const TCase cases[] = {
        // Group 4 codes every white row in a bit; JBIG2's typical prediction
        // the whole page in a few bytes.
        {"all white", Page(1200, 900, [](int, int) { return false; }), "jbig2"},
        {"all black", Page(300, 200, [](int, int) { return true; }), ""},
        // JBIG2's fixed segments outweigh Group 4's few bytes.
        {"small white page", Page(64, 16, [](int, int) { return false; }), "ccitt"},
        {"one pixel wide", Page(1, 300, [](int, int y) { return y % 3 == 0; }), ""},
        {"one pixel high", Page(301, 1, [](int x, int) { return x % 5 < 2; }), ""},
        // A change at every pixel costs Group 4 a code each; JBIG2's
        // context predicts all of them.
        {"checkerboard", Page(203, 61, [](int x, int y) { return (x + y) % 2 == 1; }), "jbig2"},
        {"noise", Page(256, 128, [&](int x, int y) { return bool(noise[std::size_t(y * 256 + x)]); }), "jbig2"},
        {"text, width not a multiple of 8", TextPage(403, 301, 1), "jbig2"},
        {"text with ragged edges", RaggedTextPage(403, 301, 2), "jbig2"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const TJbig2Pdf pdf = WriteJbig2Pdf(dir, "f.pdf", {&c.page});
        ExpectQpdfClean(pdf.path);
        const auto encodings = Encodings(pdf.path);
        ASSERT_EQ(encodings.size(), 1u);
        if (*c.encoding) {
            EXPECT_EQ(encodings[0], c.encoding);
        }
        EXPECT_EQ(pdf.log.size(), encodings[0] == "ccitt" ? 1u : 0u) << "a Group 4 page is logged, a JBIG2 page not";
        ExpectRenderedExactly(dir, pdf.path, c.page, false);
    }
}

// Ten text pages in batches of four: three globals streams, each named by
// the pages of its batch only, and every page drawn exactly.
TEST(Jbig2Pdf, BatchesOfPagesShareAGlobalsStreamEach)
{
    TempDir dir;
    std::vector<TIEBitmap> pages;
    for (uint32_t i = 0; i < 10; ++i) pages.push_back(TextPage(i % 2 ? 331 : 400, 250, i + 1));
    std::vector<const TIEBitmap*> list;
    for (const TIEBitmap& p : pages) list.push_back(&p);
    const TJbig2Pdf pdf = WriteJbig2Pdf(dir, "batches.pdf", list, 4);
    EXPECT_TRUE(pdf.log.empty()) << pdf.log.front();
    ExpectQpdfClean(pdf.path);

    const std::vector<int> globals = GlobalsOfImages(pdf.path);
    ASSERT_EQ(globals.size(), pages.size());
    for (std::size_t i = 0; i < globals.size(); ++i) {
        EXPECT_NE(globals[i], 0) << "page " << i + 1 << " names no globals";
        EXPECT_EQ(globals[i], globals[i / 4 * 4]) << "page " << i + 1 << " and the first of its batch";
    }
    EXPECT_EQ(std::set<int>(globals.begin(), globals.end()).size(), 3u);
    if (HaveTool("pdfimages")) {
        EXPECT_EQ(Encodings(pdf.path), std::vector<std::string>(pages.size(), "jbig2"));
    }
    for (std::size_t i = 0; i < pages.size(); ++i) ExpectRenderedExactly(dir, pdf.path, pages[i], false, int(i) + 1);
}

// The Group 4 page keeps its place among JBIG2 pages, one log line names it,
// and the JBIG2 pages of the batch still share their globals.
TEST(Jbig2Pdf, APageSmallerAsGroup4IsStoredAsGroup4AndLogged)
{
    REQUIRE_TOOL("pdfimages");
    TempDir dir;
    const TIEBitmap text1 = TextPage(400, 250, 1), text2 = TextPage(400, 250, 2);
    const TIEBitmap narrow = Page(64, 16, [](int, int) { return false; });
    const TJbig2Pdf pdf = WriteJbig2Pdf(dir, "mixed.pdf", {&text1, &narrow, &text2});
    ASSERT_EQ(pdf.log.size(), 1u);
    EXPECT_NE(pdf.log[0].find("page 2:"), std::string::npos) << pdf.log[0];
    EXPECT_NE(pdf.log[0].find("Group 4"), std::string::npos) << pdf.log[0];
    EXPECT_EQ(Encodings(pdf.path), (std::vector<std::string>{"jbig2", "ccitt", "jbig2"}));
    const std::vector<int> globals = GlobalsOfImages(pdf.path);
    ASSERT_EQ(globals.size(), 3u);
    EXPECT_NE(globals[0], 0);
    EXPECT_EQ(globals[1], 0);
    EXPECT_EQ(globals[2], globals[0]);
    ExpectQpdfClean(pdf.path);
    ExpectRenderedExactly(dir, pdf.path, text1, false, 1);
    ExpectRenderedExactly(dir, pdf.path, narrow, false, 2);
    ExpectRenderedExactly(dir, pdf.path, text2, false, 3);
}

// Every bilevel page of the corpus in one document, drawn exactly, and the
// file smaller than the Group 4 file of the same pages.
TEST(Jbig2Pdf, CorpusBilevelPagesRenderToTheirPixels)
{
    REQUIRE_CORPUS();
    TempDir dir;
    std::vector<TIEBitmap> pages;
    for (const char* name : {"text/png/feyn.png", "text/png/8071_093.3B.png", "text/png/pport_g4.png",
                             "text/png/boismort.1.png", "text/png/patent.norm.png", "mixed/png/pageseg2.png"}) {
        TIEBitmap page = LoadCorpusPage(name, true);
        if (page.IsEmpty()) {
            std::printf("[ SKIPPED  ] %s not in the corpus\n", name);
            continue;
        }
        pages.push_back(std::move(page));
    }
    ASSERT_FALSE(pages.empty());
    std::vector<const TIEBitmap*> list;
    for (const TIEBitmap& p : pages) list.push_back(&p);
    const TJbig2Pdf pdf = WriteJbig2Pdf(dir, "corpus.pdf", list);
    ExpectQpdfClean(pdf.path);
    for (std::size_t i = 0; i < pages.size(); ++i) ExpectRenderedExactly(dir, pdf.path, pages[i], false, int(i) + 1);

    TIEPDFBuilder g4;
    for (const TIEBitmap* page : list) {
        TIOParams p = ExportParams(ioPDF_G4FAX, page->Width(), page->Height());
        g4.AddPageWithImage(*page, p);
    }
    g4.SaveToFile(dir / "g4.pdf");
    EXPECT_LT(fs::file_size(pdf.path), fs::file_size(dir / "g4.pdf"));
}
