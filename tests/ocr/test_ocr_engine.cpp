// Recognition: words, boxes and lines of drawn pages; languages and their
// data; pages the engine cannot read; the parallel queue.
#include "OcrFixture.h"
#include "TempDir.h"
#include "TOcrEngine.h"
#include "TOcrLanguages.h"
#include "TOcrQueue.h"
#include "VelmaroError.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <fstream>
#include <thread>

using namespace ocrtest;

namespace {

const std::vector<std::string> kLines = {"The quick brown fox jumps over", "the lazy dog near seven green hills",
                                         "while twelve boxing wizards judge"};

std::string Folder() { return TOcrLanguages::DefaultFolder(); }

#define REQUIRE_LANGUAGE(code)                                                                              \
    do {                                                                                                    \
        if (!std::filesystem::exists(Folder() + "/" code ".traineddata"))                                   \
            GTEST_SKIP() << "no " code " language data (" << TOcrLanguages::DebianPackage(code) << ")";     \
    } while (0)

std::vector<std::string> Texts(const TOcrPage& page)
{
    std::vector<std::string> t;
    for (const TOcrWord& w : page.Words) t.push_back(w.Text);
    return t;
}

std::vector<std::string> Texts(const TFixturePage& page)
{
    std::vector<std::string> t;
    for (const TDrawnWord& w : page.Words) t.push_back(w.Text);
    return t;
}

TRect Rect(const TOcrBox& b) { return {double(b.Left), double(b.Top), double(b.Right), double(b.Bottom)}; }

} // namespace

TEST(OcrEngine, ReadsDrawnWordsInOrderOnTheirBoxesForEveryPixelFormat)
{
    REQUIRE_FIXTURE_FONT();
    REQUIRE_LANGUAGE("eng");
    TOcrEngine engine("eng");
    for (TPageKind kind : {TPageKind::Grey, TPageKind::OneBit, TPageKind::Colour}) {
        SCOPED_TRACE("page kind " + std::to_string(int(kind)));
        const TFixturePage fixture = RenderPage(kLines, kind);
        ASSERT_EQ(fixture.Bitmap.PixelFormat(), kind == TPageKind::OneBit ? TIEPixelFormat::ie1g : TIEPixelFormat::ie24RGB);
        const TOcrPage page = engine.Recognise(fixture.Bitmap, 3);
        EXPECT_EQ(page.Message, "");
        EXPECT_EQ(page.PageNumber, 3);
        EXPECT_EQ(page.DpiX, 300);
        ASSERT_EQ(Texts(page), Texts(fixture));
        ASSERT_EQ(page.Lines.size(), kLines.size());
        for (std::size_t i = 0; i < page.Words.size(); ++i) {
            const TOcrWord& w = page.Words[i];
            EXPECT_EQ(w.Line, fixture.Words[i].Line) << w.Text;
            EXPECT_GE(IoU(Rect(w.Box), fixture.Words[i].Ink), 0.7) << w.Text;
            EXPECT_GT(w.Confidence, 50) << w.Text;
        }
        for (const TOcrLine& line : page.Lines) {
            ASSERT_TRUE(line.Baseline.has_value());
            // The baseline runs through the lower part of the line's ink.
            const double y = line.Baseline->YAt(line.Box.Left);
            EXPECT_GT(y, line.Box.Top + 0.5 * line.Box.Height());
            EXPECT_LT(y, line.Box.Bottom);
            EXPECT_GT(line.RowHeight, 0.7 * line.Box.Height());
        }
        EXPECT_EQ(page.Text(), kLines[0] + "\n" + kLines[1] + "\n" + kLines[2] + "\n");
    }
}

// Groups of lines apart from each other by blank lines: every drawn line is
// one line of the result, holding its own words, and each group after a gap
// starts a new paragraph, in the order the groups stand on the page. (Lines
// of one group may be paragraphs of their own: a line that leaves room for
// the next one's first word reads as a paragraph's last.)
TEST(OcrEngine, GroupsWordsIntoLinesAndParagraphsInReadingOrder)
{
    REQUIRE_FIXTURE_FONT();
    REQUIRE_LANGUAGE("eng");
    const std::vector<std::string> drawn = {kLines[0], kLines[1], "", "", "", "", kLines[2], "pack my box with five dozen",
                                            "", "", "", "", "liquor jugs today"};
    std::vector<int> drawnLineOf; // drawn line index of each line of text
    for (std::size_t l = 0; l < drawn.size(); ++l)
        if (!drawn[l].empty()) drawnLineOf.push_back(int(l));
    const TFixturePage fixture = RenderPage(drawn, TPageKind::OneBit);
    TOcrEngine engine("eng");
    const TOcrPage page = engine.Recognise(fixture.Bitmap, 1);
    ASSERT_EQ(Texts(page), Texts(fixture));
    ASSERT_EQ(page.Lines.size(), drawnLineOf.size());
    for (std::size_t i = 0; i < page.Words.size(); ++i)
        EXPECT_EQ(drawnLineOf[std::size_t(page.Words[i].Line)], fixture.Words[i].Line) << page.Words[i].Text;
    const auto& lines = page.Lines;
    EXPECT_GT(lines[2].Paragraph, lines[1].Paragraph);
    EXPECT_GT(lines[4].Paragraph, lines[3].Paragraph);
    for (std::size_t l = 1; l < lines.size(); ++l) {
        EXPECT_GE(lines[l].Paragraph, lines[l - 1].Paragraph);
        EXPECT_GE(lines[l].Block, lines[l - 1].Block);
        EXPECT_GT(lines[l].Box.Top, lines[l - 1].Box.Top);
    }
}

TEST(OcrEngine, ReadsGermanWithTheGermanData)
{
    REQUIRE_FIXTURE_FONT();
    REQUIRE_LANGUAGE("deu");
    const TFixturePage fixture = RenderPage({"Größere Straßen führen über Brücken"});
    TOcrEngine engine("deu");
    EXPECT_EQ(Texts(engine.Recognise(fixture.Bitmap, 1)), Texts(fixture));
}

TEST(OcrEngine, PagesItCannotReadGiveAMessageNamingThePage)
{
    REQUIRE_FIXTURE_FONT();
    REQUIRE_LANGUAGE("eng");
    struct TCase {
        const char* Name;
        TIEBitmap Bitmap;
        bool MayHaveWords;
    };
    std::vector<TCase> cases;
    cases.push_back({"empty bitmap", TIEBitmap(), false});
    TIEBitmap blank(2480, 3508, TIEPixelFormat::ie1g);
    blank.DpiX = blank.DpiY = 300;
    cases.push_back({"blank A4 page", std::move(blank), false});
    cases.push_back({"one pixel high", TIEBitmap(2000, 1, TIEPixelFormat::ie24RGB), false});
    cases.push_back({"one pixel wide", TIEBitmap(1, 2000, TIEPixelFormat::ie1g), false});
    cases.push_back({"too wide for the engine", TIEBitmap(40000, 8, TIEPixelFormat::ie1g), false});
    // 20,000 pixels wide with words at both ends: read, or an honest message.
    cases.push_back({"20,000 pixels wide", RenderPage({"left words", "far right"}, TPageKind::OneBit, 14, 20000).Bitmap,
                     true});
    TOcrEngine engine("eng");
    for (TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TOcrPage page = engine.Recognise(c.Bitmap, 7);
        if (c.MayHaveWords && page.Message.empty()) {
            EXPECT_FALSE(page.Words.empty());
            continue;
        }
        EXPECT_TRUE(page.Words.empty());
        EXPECT_EQ(page.Message.rfind("page 7: ", 0), 0u) << page.Message;
    }
    // The engine still reads a good page after all of them.
    const TFixturePage fixture = RenderPage({"still reading"});
    EXPECT_EQ(Texts(engine.Recognise(fixture.Bitmap, 8)), Texts(fixture));
}

TEST(OcrLanguages, ListsInstalledDataAndNamesThePackageOfMissingData)
{
    TempDir dir;
    for (const char* name : {"eng.traineddata", "deu.traineddata", "osd.traineddata", "notes.txt"})
        std::ofstream(dir / name) << "x";
    EXPECT_EQ(TOcrLanguages::Installed(dir.Path()), (std::vector<std::string>{"deu", "eng"}));
    EXPECT_TRUE(TOcrLanguages::Installed(dir / "absent").empty());

    EXPECT_NO_THROW(TOcrLanguages::Require("eng+deu", dir.Path()));
    struct TCase {
        const char* Languages;
        const char* Expected;
    };
    for (const TCase& c : {TCase{"eng+fra", "install the package tesseract-ocr-fra"},
                           TCase{"chi_sim", "install the package tesseract-ocr-chi-sim"},
                           TCase{"eng+", "is not a list of text recognition languages"},
                           TCase{"../eng", "is not a list of text recognition languages"},
                           TCase{"", "is not a list of text recognition languages"}}) {
        SCOPED_TRACE(c.Languages);
        try {
            TOcrLanguages::Require(c.Languages, dir.Path());
            ADD_FAILURE() << "accepted";
        } catch (const EVelmaroError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << e.what();
        }
    }
    // The engine and the queue refuse the same way before loading anything.
    EXPECT_THROW(TOcrEngine("fra", dir.Path()), EVelmaroError);
    EXPECT_THROW(TOcrQueue("fra", 2, dir.Path()), EVelmaroError);
}

TEST(OcrLanguages, DamagedDataIsAnErrorNotACrash)
{
    REQUIRE_FIXTURE_FONT();
    REQUIRE_LANGUAGE("eng");
    std::ifstream in(Folder() + "/eng.traineddata", std::ios::binary);
    const std::string good{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GT(good.size(), 100000u);
    std::string flipped = good;
    for (std::size_t i = flipped.size() / 2; i < flipped.size() / 2 + 4000; ++i) flipped[i] ^= 0x5A;
    struct TCase {
        const char* Name;
        std::string Bytes;
    };
    const TFixturePage fixture = RenderPage({"damaged data"});
    for (const TCase& c : {TCase{"empty", ""}, TCase{"cut short", good.substr(0, 100000)},
                           TCase{"header overwritten", "\xff\xff\xff\x7f" + good.substr(4)},
                           TCase{"noise", std::string(5000, '\x5a')}, TCase{"flipped middle", flipped}}) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        std::ofstream(dir / "eng.traineddata", std::ios::binary) << c.Bytes;
        try {
            TOcrEngine engine("eng", dir.Path());
            // Data that loads may still read badly, but it reads.
            const TOcrPage page = engine.Recognise(fixture.Bitmap, 2);
            EXPECT_TRUE(!page.Words.empty() || page.Message.rfind("page 2: ", 0) == 0);
        } catch (const EVelmaroError& e) {
            EXPECT_NE(std::string(e.what()).find("reinstall tesseract-ocr-eng"), std::string::npos) << e.what();
        }
    }
    TempDir dir;
    std::ofstream(dir / "eng.traineddata", std::ios::binary) << good.substr(0, 100000);
    EXPECT_THROW(TOcrQueue("eng", 2, dir.Path()), EVelmaroError);
}

namespace {

int ThreadCount()
{
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
        ::closedir(d);
    }
    return n;
}

} // namespace

TEST(OcrQueue, HandsPagesBackInOrderHoldingAFewPagesAtATime)
{
    REQUIRE_FIXTURE_FONT();
    REQUIRE_LANGUAGE("eng");
    // Long and short pages alternate, so later pages finish first.
    const std::vector<std::vector<std::string>> pages = {
        kLines, {"second page"}, kLines, {"fourth page"}, {"fifth page here"}, {"sixth"}, kLines};
    TOcrQueue queue("eng", 2);
    ASSERT_EQ(queue.Workers(), 2);
    const int before = ThreadCount();
    std::atomic<int> maxThreads{0};
    std::atomic<bool> running{true};
    std::thread watch([&] {
        while (running) {
            maxThreads = std::max(maxThreads.load(), ThreadCount());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    int loaded = 0, done = 0, mostAhead = 0;
    std::vector<std::string> texts;
    queue.Run(
        int(pages.size()),
        [&](int i) {
            EXPECT_EQ(i, loaded);
            ++loaded;
            mostAhead = std::max(mostAhead, loaded - done);
            return std::make_shared<const TIEBitmap>(RenderPage(pages[i]).Bitmap);
        },
        [&](int i, const std::shared_ptr<const TIEBitmap>& page, TOcrPage result) {
            EXPECT_EQ(i, done);
            EXPECT_EQ(result.PageNumber, i + 1);
            EXPECT_EQ(result.Width, page->Width());
            EXPECT_EQ(result.Message, "");
            texts.push_back(result.Text());
            ++done;
        });
    running = false;
    watch.join();
    ASSERT_EQ(texts.size(), pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        std::string expected;
        for (const std::string& l : pages[i]) expected += l + "\n";
        EXPECT_EQ(texts[i], expected) << "page " << i + 1;
    }
    EXPECT_LE(mostAhead, queue.Capacity());
    // Each engine reads on its worker alone: no OpenMP team joins it (the
    // watcher thread is the one extra).
    EXPECT_LE(maxThreads.load(), before + 1);
    EXPECT_FALSE(queue.HasPending());
    EXPECT_THROW(queue.Next(), EVelmaroError);
}

TEST(OcrQueue, CancelEndsEveryPageStillQueued)
{
    REQUIRE_FIXTURE_FONT();
    REQUIRE_LANGUAGE("eng");
    auto page = std::make_shared<const TIEBitmap>(RenderPage(kLines).Bitmap);
    TOcrQueue queue("eng", 2);
    for (int i = 1; i <= 4; ++i) queue.Submit(page, i);
    queue.Cancel();
    for (int i = 1; i <= 4; ++i) {
        const TOcrPage result = queue.Next();
        EXPECT_EQ(result.PageNumber, i);
        EXPECT_TRUE(result.Cancelled);
        EXPECT_EQ(result.Message.rfind("page " + std::to_string(i) + ": text recognition was cancelled", 0), 0u)
            << result.Message;
    }
    // A queue left with pages in it stops cleanly.
    TOcrQueue left("eng", 1);
    left.Submit(page, 1);
    left.Submit(page, 2);
}
