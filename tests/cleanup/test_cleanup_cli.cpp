// Clean-up through velmaro-cli convert: pages drawn with a known skew, turn,
// blankness or shading go in as PNG files and the files that come out are
// measured. With no clean-up option the file is the one the export always
// wrote.
#include "CleanupFixture.h"
#include "ColorConversion.h"
#include "PngFileWriter.h"
#include "TDeskew.h"
#include "TPageLoader.h"
#include "SaneTestSupport.h"
#include "TempDir.h"
#include "VelmaroFeatures.h"

#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

using namespace cleanuptest;
namespace fs = std::filesystem;

namespace {

// The whole file as bytes, used both for byte-for-byte comparison of outputs and for reading the
// captured stderr.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Single-quotes an argument for the shell; each quote inside becomes '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s'.
std::string Quoted(const std::string& arg)
{
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Status stays -1 when the process did not exit normally (for example killed by a signal).
struct TCliRun {
    int Status = -1;
    std::string Err;
    std::vector<std::string> Files; // the output folder's files, sorted
};

// Runs `velmaro-cli ARGS --output-folder DIR/outN --name p01` with a fresh
// output folder.
TCliRun RunCli(const TempDir& dir, const std::vector<std::string>& args)
{
    // The counter is shared by every call in the test process, so each run gets a new folder
    // (out0, out1, ...) and files from an earlier run in the same TempDir are never counted.
    static int run = 0;
    const std::string out = dir / ("out" + std::to_string(run++));
    fs::create_directory(out);
    std::string command = Quoted(VELMARO_CLI);
    for (const std::string& a : args) command += " " + Quoted(a);
    command += " --output-folder " + Quoted(out) + " --name p01";
    // stderr of each run goes to the same file, overwritten by the shell redirection, so Err holds
    // only this run's messages; stdout is discarded.
    const std::string err = dir / "stderr.txt";
    command += " >/dev/null 2>" + Quoted(err);
    // std::system returns a wait status, decoded with WIFEXITED and WEXITSTATUS into the program's
    // exit code.
    const int status = std::system(command.c_str());
    TCliRun r;
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.Err = ReadFile(err);
    // Files are sorted by name; the tests index them as if sorted names follow the input order.
    for (const auto& e : fs::directory_iterator(out)) r.Files.push_back(e.path().string());
    std::sort(r.Files.begin(), r.Files.end());
    return r;
}

// `velmaro-cli convert INPUTS --dpi 300 OPTIONS`.
TCliRun Convert(const TempDir& dir, const std::vector<std::string>& inputs, const std::vector<std::string>& options)
{
    // Argument order is the subcommand, the inputs, then --dpi 300, then the caller's options.
    std::vector<std::string> args = {"convert"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    args.insert(args.end(), {"--dpi", "300"});
    args.insert(args.end(), options.begin(), options.end());
    return RunCli(dir, args);
}

std::string SavePage(const TempDir& dir, const std::string& name, QImage image)
{
    // 11811 dots per metre is 300 dpi (11811 x 0.0254 = 300.0), so the saved PNG carries the same
    // resolution as the pages drawn.
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    const std::string path = dir / name;
    // EXPECT rather than ASSERT, so the path is still returned and the test goes on to report what
    // the CLI does.
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG")) << path;
    return path;
}

QImage Read(const std::string& path) { return QImage(QString::fromStdString(path)); }

// A 1-bit page of a black-and-white PNG.
TIEBitmap OneBit(const QImage& image)
{
    // Set bits are white, as in the fixture's TextKept and LargestBlackBlock: grey 128 or more
    // becomes 1.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    TIEBitmap bw(grey.width(), grey.height(), TIEPixelFormat::ie1g);
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) bw.SetBit(x, y, grey.constScanLine(y)[x] >= 128);
    return bw;
}

// Searching resumes one character after each hit, so overlapping matches count: "aa" occurs twice
// in "aaa".
int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

} // namespace

TEST(CleanupCli, WithoutStepsTheFileIsUnchangedAndDeskewLeavesAStraightPageStraight)
{
    REQUIRE_FIXTURE_FONT();
    TempDir dir;
    const std::string straight = SavePage(dir, "straight.png", TextPageImage(0));

    // What the export has always written: the page at the fixed threshold.
    TPageLoader loader;
    TIEBitmap page = loader.Load(QString::fromStdString(straight), 0);
    // The expected file is built in-process from the same loader, threshold level and PNG writer,
    // so the comparison below needs the CLI to reproduce it exactly.
    ConvertToBlackWhite(page, 172);
    const std::string expected = dir / "expected.png";
    SaveToFilePNG(page, 300, expected);

    const TCliRun plain = Convert(dir, {straight}, {"--format", "png", "--color", "bw"});
    ASSERT_EQ(plain.Status, 0) << plain.Err;
    ASSERT_EQ(plain.Files.size(), 1u);
    // Compared byte for byte, so any change to the plain path's threshold or PNG encoding shows up
    // here.
    EXPECT_TRUE(ReadFile(plain.Files[0]) == ReadFile(expected)) << "the file differs from the export's own";
    EXPECT_EQ(plain.Err, "");

    const TCliRun deskewed = Convert(dir, {straight}, {"--format", "png", "--color", "bw", "--deskew"});
    ASSERT_EQ(deskewed.Status, 0) << deskewed.Err;
    ASSERT_EQ(deskewed.Files.size(), 1u);
    // The output is measured with TDeskew itself: a straight page must stay judged Straight and
    // within 0.1 degree.
    const TDeskewResult skew = TDeskew::Find(OneBit(Read(deskewed.Files[0])));
    EXPECT_EQ(skew.Verdict, TDeskewVerdict::Straight);
    EXPECT_LE(std::fabs(skew.Angle), 0.1);
    EXPECT_EQ(deskewed.Err, "");
}

TEST(CleanupCli, DeskewStraightensPagesTurnedByKnownAngles)
{
    REQUIRE_FIXTURE_FONT();
    TempDir dir;
    // One angle of each sign, so both turning directions are checked.
    const double angles[] = {-6.5, 2.3};
    const std::vector<std::string> pages = {SavePage(dir, "a.png", TextPageImage(angles[0])),
                                            SavePage(dir, "b.png", TextPageImage(angles[1]))};
    // Grey pages are turned as grey; black-and-white ones after they are
    // made black and white, as 1 bit.
    for (const char* colour : {"grey", "bw"}) {
        const TCliRun r = Convert(dir, pages, {"--format", "png", "--color", colour, "--deskew"});
        ASSERT_EQ(r.Status, 0) << r.Err;
        ASSERT_EQ(r.Files.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            const QImage out = Read(r.Files[i]);
            // Black-and-white output must come back as a 1-bit PNG and grey output must not.
            EXPECT_EQ(out.depth() == 1, std::string(colour) == "bw") << colour;
            const TDeskewResult left = TDeskew::Find(out.depth() == 1 ? OneBit(out) : ToBitmap(out));
            EXPECT_LE(std::fabs(left.Angle), 0.1) << colour << " page turned by " << angles[i] << " degrees";
            // A TooLittleText verdict would make the measured angle meaningless, so it fails the
            // check.
            EXPECT_NE(left.Verdict, TDeskewVerdict::TooLittleText) << colour;
        }
    }
}

TEST(CleanupCli, UprightGivesBackEveryQuarterTurnedPageAsDrawn)
{
    REQUIRE_FIXTURE_FONT();
    TempDir dir;
    const QImage original = TextPageImage(0);
    std::vector<std::string> inputs;
    // QTransform::rotate turns clockwise on screen, so -turn gives each page a counter-clockwise
    // quarter turn; quarter turns lose no pixels, which is why the result can be compared exactly.
    for (int turn : {90, 180, 270})
        inputs.push_back(SavePage(dir, "turned" + std::to_string(turn) + ".png",
                                  original.transformed(QTransform().rotate(-turn))));
    const TCliRun r = Convert(dir, inputs, {"--format", "png", "--color", "color", "--upright"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    ASSERT_EQ(r.Files.size(), 3u);
    const QImage want = original.convertToFormat(QImage::Format_RGB32);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(Read(r.Files[i]).convertToFormat(QImage::Format_RGB32) == want) << inputs[i];
}

TEST(CleanupCli, BlankPagesAreLeftOutWithSkipAndKeptWithFlagAndNamedEitherWay)
{
    REQUIRE_FIXTURE_FONT();
    TempDir dir;
    const std::vector<std::string> inputs = {SavePage(dir, "text.png", TextPageImage(0)),
                                             SavePage(dir, "blank.png", Sheet(kNoise | kHoles | kDarkEdge)),
                                             SavePage(dir, "number.png", Sheet(kNoise | kPageNumber))};
    // The name the CLI reports for the blank input: its path followed by the page within it and
    // the verdict.
    const std::string named = dir / "blank.png page 1: blank page";

    const TCliRun skip = Convert(dir, inputs, {"--format", "png", "--color", "bw", "--blank", "skip"});
    ASSERT_EQ(skip.Status, 0) << skip.Err;
    // Of the three inputs only the sheet with nothing but clutter is blank; skip writes the other
    // two, flag below writes all three.
    EXPECT_EQ(skip.Files.size(), 2u);
    EXPECT_EQ(skip.Err, "velmaro-cli: " + named + ", left out\n");

    const TCliRun flag = Convert(dir, inputs, {"--format", "png", "--color", "bw", "--blank", "flag"});
    ASSERT_EQ(flag.Status, 0) << flag.Err;
    EXPECT_EQ(flag.Files.size(), 3u);
    EXPECT_EQ(flag.Err, "velmaro-cli: " + named + ", flagged and kept\n");

    // A one-file document is the one of the pages kept, named by their count.
    const std::vector<std::string> tiff = {"--format", "tiff", "--color", "bw", "--page-count"};
    std::vector<std::string> skipping = tiff;
    // The next page is judged on a second thread while one is written.
    skipping.insert(skipping.end(), {"--blank", "skip", "--threads", "2"});
    // With skip and two threads the multi-page TIFF must match, name and bytes, the one made from
    // just the two non-blank pages; the name depends on the page count.
    const TCliRun one = Convert(dir, inputs, skipping);
    const TCliRun kept = Convert(dir, {inputs[0], inputs[2]}, tiff);
    ASSERT_EQ(one.Status, 0) << one.Err;
    ASSERT_EQ(kept.Status, 0) << kept.Err;
    ASSERT_EQ(one.Files.size(), 1u);
    ASSERT_EQ(kept.Files.size(), 1u);
    EXPECT_EQ(fs::path(one.Files[0]).filename(), fs::path(kept.Files[0]).filename());
    EXPECT_TRUE(ReadFile(one.Files[0]) == ReadFile(kept.Files[0]));
    // The blank page is reported exactly once even with two threads.
    EXPECT_EQ(Count(one.Err, "left out"), 1);
}

// Recognition reads only the pages kept: the text file holds one page of
// text for each page written, none for the blank ones.
TEST(CleanupCli, BlankPagesLeftOutAreNotReadForTheSearchableText)
{
    REQUIRE_FIXTURE_FONT();
    TempDir dir;
    const std::string text = SavePage(dir, "text.png", TextPageImage(0));
    const std::string blank = SavePage(dir, "blank.png", Sheet(kNoise | kHoles));
    const std::string sidecar = dir / "text.txt";
    // No --format is given, and the expected single output file shows the kept pages land in one
    // document.
    const TCliRun r = Convert(dir, {blank, text, blank, text},
                              {"--color", "bw", "--ocr", "eng", "--sidecar", sidecar, "--blank", "skip"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Files.size(), 1u);
    EXPECT_EQ(Count(r.Err, ": blank page, left out"), 2) << r.Err;
    const std::string words = ReadFile(sidecar);
    const std::size_t feed = words.find('\f');
    ASSERT_NE(feed, std::string::npos) << words;
    // Pages in the sidecar are separated by form feeds, so one form feed means exactly two pages
    // of text, and each side must hold words from the text page.
    EXPECT_EQ(Count(words, "\f"), 1) << "two pages of text, one form feed between them";
    EXPECT_NE(words.substr(0, feed).find("quarterly report"), std::string::npos) << words;
    EXPECT_NE(words.substr(feed).find("quarterly report"), std::string::npos) << words;
}

TEST(CleanupCli, AdaptiveBlackAndWhiteKeepsTextOnShadedPaperWithoutBlackBlocks)
{
    REQUIRE_FIXTURE_FONT();
    TempDir dir;
    const std::string shaded = SavePage(dir, "shaded.png", ShadedPage(true));
    const std::vector<bool> mask = TextMask();
    // An ASSERT failing inside the lambda only returns from it; the starting values (1 for
    // adaptive, 0 for fixed) then make the checks below fail rather than pass.
    const auto measure = [&](const std::vector<std::string>& options, double& lost, double& block) {
        std::vector<std::string> all = {"--format", "png", "--color", "bw"};
        all.insert(all.end(), options.begin(), options.end());
        const TCliRun r = Convert(dir, {shaded}, all);
        ASSERT_EQ(r.Status, 0) << r.Err;
        ASSERT_EQ(r.Files.size(), 1u);
        const TIEBitmap bw = OneBit(Read(r.Files[0]));
        const TTextKept kept = TextKept(bw, mask);
        // Lost is the fraction of the mask's text pixels that came out white; block is the largest
        // 8-connected black group as a fraction of the page.
        lost = double(kept.Lost) / double(kept.Text);
        block = double(LargestBlackBlock(bw)) / (double(bw.Width()) * bw.Height());
    };
    double lost = 1, block = 1;
    measure({"--bw", "adaptive"}, lost, block);
    EXPECT_LE(lost, 0.02);
    EXPECT_LE(block, 0.01);
    // The fixed threshold on the same page loses the text in the shade or
    // blackens the photo: the option is what made the difference.
    double fixedLost = 0, fixedBlock = 0;
    measure({"--bw", "threshold"}, fixedLost, fixedBlock);
    // Either failure of the fixed threshold is enough, since which one happens depends on the
    // level the CLI uses.
    EXPECT_TRUE(fixedLost > 0.02 || fixedBlock > 0.01) << fixedLost << " " << fixedBlock;
}

TEST(CleanupCli, UnknownValuesAreUsageErrorsNamingTheChoices)
{
    TempDir dir;
    const struct {
        std::vector<std::string> Options;
        std::string Message;
    } cases[] = {
        {{"--blank", "drop"}, "--blank must be keep, flag or skip, not \"drop\""},
        {{"--bw", "otsu"}, "--bw must be threshold or adaptive, not \"otsu\""},
        {{"--deskew=yes"}, "--deskew takes no value"},
    };
    for (const auto& c : cases) {
        // none.png is never created; each case must end with exit status 2, the message naming the
        // choices and no output file.
        const TCliRun r = Convert(dir, {dir / "none.png"}, c.Options);
        EXPECT_EQ(r.Status, 2) << c.Message;
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        EXPECT_TRUE(r.Files.empty());
    }
}

// Scanning applies the steps to each page as it arrives: the test
// backend's empty pages are named as they come and left out or kept.
TEST(CleanupCli, ScannedBlankPagesAreNamedAsTheyArriveAndLeftOutOrKept)
{
    UsePrivateSaneConfig();
    // The scanning test needs the CLI built with SANE support; otherwise it is skipped rather than
    // failed.
    if (!VELMARO_WITH_SANE) GTEST_SKIP() << "velmaro-cli was built without scanning";
    TempDir dir;
    const std::vector<std::string> white = {"scan", "--device", "test:0", "--option", "test-picture=Solid white",
                                            "--format", "png"};
    std::vector<std::string> feeder = white;
    feeder.insert(feeder.end(), {"--source", "adf", "--blank", "skip"});
    // With the feeder as source the test backend delivers ten solid-white pages here; each is
    // named as it arrives and all are left out, so no file is written.
    const TCliRun skip = RunCli(dir, feeder);
    ASSERT_EQ(skip.Status, 0) << skip.Err;
    EXPECT_TRUE(skip.Files.empty());
    std::string named;
    for (int page = 1; page <= 10; ++page)
        named += "velmaro-cli: scanned page " + std::to_string(page) + ": blank page, left out\n";
    EXPECT_EQ(skip.Err, named);

    // Without the feeder one page is scanned; flag keeps it and names it once.
    std::vector<std::string> one = white;
    one.insert(one.end(), {"--blank", "flag"});
    const TCliRun flag = RunCli(dir, one);
    ASSERT_EQ(flag.Status, 0) << flag.Err;
    EXPECT_EQ(flag.Files.size(), 1u);
    EXPECT_EQ(flag.Err, "velmaro-cli: scanned page 1: blank page, flagged and kept\n");
}
