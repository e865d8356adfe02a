// Searchable PDF through velmaro-cli: drawn pages converted with --ocr, read
// back by Poppler and qpdf; bad pages keep their image and are named on
// standard error; language mistakes are usage errors; scanned pages come
// out in order.
#include "../pdf/PdfTestSupport.h"
#include "OcrFixture.h"
#include "OcrPdfText.h"
#include "QImageBridge.h"
#include "VelmaroFeatures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>

using namespace ocrtest;
using pdftest::RunCommand;

namespace {

std::string SavePng(const TIEBitmap& bitmap, const std::string& path)
{
    QImage image = QImageFromBitmap(bitmap);
    image.setDotsPerMeterX(int(std::lround(300 / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(300 / 0.0254)));
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG")) << path;
    return path;
}

std::string Cli(const std::string& arguments) { return std::string(VELMARO_CLI) + " " + arguments; }

} // namespace

TEST(OcrCli, ConvertWritesTheWordsOnTheirBoxesInEveryColourMode)
{
    REQUIRE_FIXTURE_FONT();
    REQUIRE_TOOL("pdftotext");
    REQUIRE_TOOL("pdffonts");
    REQUIRE_TOOL("qpdf");
    const std::vector<std::string> lines = {"Twelve boxing wizards judge", "the quick brown fox"};
    const TFixturePage fixture = RenderPage(lines);
    TempDir dir;
    const std::string png = SavePng(fixture.Bitmap, dir / "page.png");
    for (const char* mode : {"--color bw --compression g4", "--color grey --compression jpeg",
                             "--color color --compression lzw --per-page"}) {
        SCOPED_TRACE(mode);
        const std::string sidecar = dir / "text.txt";
        std::string out;
        ASSERT_EQ(RunCommand(Cli("convert --ocr eng --sidecar " + sidecar + " " + mode + " --paper auto " + png +
                                 " --output-folder " + dir.Path() + " --name doc")),
                  0);
        std::string pdf;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            if (e.path().extension() == ".pdf") pdf = e.path();
        ASSERT_FALSE(pdf.empty());
        ASSERT_EQ(RunCommand("pdftotext -enc UTF-8 " + pdf + " -", &out), 0) << out;
        EXPECT_EQ(NonEmptyLines(out), lines);
        EXPECT_EQ(NonEmptyLines(pdftest::ReadAll(sidecar)), lines);
        ExpectLayerOnDrawnWords(pdf, 1, fixture, dir.Path());
        std::filesystem::remove(pdf);
    }
}

TEST(OcrCli, BadPagesKeepTheirImageAndAreNamed)
{
    REQUIRE_FIXTURE_FONT();
    REQUIRE_TOOL("pdfinfo");
    TempDir dir;
    TIEBitmap blank(800, 600, TIEPixelFormat::ie24RGB), thin(900, 1, TIEPixelFormat::ie24RGB);
    for (TIEBitmap* b : {&blank, &thin})
        for (int y = 0; y < b->Height(); ++y)
            for (int x = 0; x < b->Width(); ++x) b->SetRGB(x, y, 0xFFFFFF);
    const std::string text = SavePng(RenderPage({"seven green hills"}).Bitmap, dir / "a.png");
    const std::string args = SavePng(blank, dir / "b.png") + " " + SavePng(thin, dir / "c.png") + " " + text;
    std::string out;
    ASSERT_EQ(RunCommand(Cli("convert --ocr eng " + args + " --output-folder " + dir.Path() + " --name doc"),
                         &out),
              0)
        << out;
    EXPECT_NE(out.find("page 1"), std::string::npos) << out;
    EXPECT_NE(out.find("page 2"), std::string::npos) << out;
    EXPECT_EQ(out.find("page 3"), std::string::npos) << out;
    ASSERT_EQ(RunCommand("pdfinfo " + (dir / "doc.pdf"), &out), 0) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("Pages: +3\n"))) << out;
}

// The page readers and the engine are modules loaded on first use: an
// installed program finds them in lib/.../velmaro beside its bin folder, and
// a program without one says which and exits 1, writing nothing.
TEST(OcrCli, TheModulesAreFoundBesideTheInstalledProgramAndAMissingOneIsAnError)
{
    REQUIRE_FIXTURE_FONT();
    REQUIRE_TOOL("pdftotext");
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string png = SavePng(RenderPage({"seven green hills"}).Bitmap, dir / "page.png");
    fs::create_directories(dir / "usr/bin");
    const fs::path cli = dir / "usr/bin/velmaro-cli";
    fs::copy_file(VELMARO_CLI, cli);
    const fs::path modules = (fs::path(dir / "usr/bin") / VELMARO_MODULE_FROM_BIN).lexically_normal();
    fs::create_directories(modules);
    const auto install = [&](const fs::path& module) { fs::copy_file(module, modules / module.filename()); };
    const std::string convert = cli.string() + " convert --ocr eng " + png + " --output-folder " + dir.Path();

    std::string out;
    EXPECT_EQ(RunCommand(convert + " --name none", &out), 1) << out;
    EXPECT_NE(out.find("the page reading module cannot be loaded"), std::string::npos) << out;
    install(VELMARO_PAGEFILES_MODULE);
    EXPECT_EQ(RunCommand(convert + " --name readers", &out), 1) << out;
    EXPECT_NE(out.find("the text recognition module cannot be loaded"), std::string::npos) << out;
    for (const char* name : {"none.pdf", "readers.pdf"}) EXPECT_FALSE(fs::exists(dir / name)) << name;

    install(VELMARO_TESSERACT_MODULE);
    ASSERT_EQ(RunCommand(convert + " --name both", &out), 0) << out;
    ASSERT_EQ(RunCommand("pdftotext -enc UTF-8 " + (dir / "both.pdf") + " -", &out), 0) << out;
    EXPECT_EQ(NonEmptyLines(out), std::vector<std::string>{"seven green hills"});
}

TEST(OcrCli, LanguageMistakesAreUsageErrors)
{
    TempDir dir;
    const std::string tail = " in.png --output-folder " + dir.Path() + " --name doc";
    struct TCase {
        std::string Args;
        std::string Says;
    };
    for (const TCase& c : {TCase{"--ocr xqz" + tail, "tesseract-ocr-xqz"},
                           TCase{"--ocr eng+chi_sim_x" + tail, "tesseract-ocr-chi-sim-x"},
                           TCase{"--ocr ''" + tail, "--ocr"},
                           TCase{"--sidecar t.txt" + tail, "--sidecar needs --ocr"}}) {
        SCOPED_TRACE(c.Args);
        std::string out;
        EXPECT_EQ(RunCommand(Cli("convert " + c.Args), &out), 2) << out;
        EXPECT_NE(out.find(c.Says), std::string::npos) << out;
    }
    std::string out;
    ASSERT_EQ(RunCommand(Cli("convert --ocr-list") + " 2>/dev/null", &out), 0);
    EXPECT_NE(("\n" + out).find("\neng\n"), std::string::npos) << out;
}

TEST(OcrCli, ScannedPagesAreReadOnEveryEngineAndWrittenInOrder)
{
    REQUIRE_FIXTURE_FONT();
    REQUIRE_TOOL("pdftotext");
    if (!VELMARO_WITH_SANE) GTEST_SKIP() << "velmaro-cli was built without scanning";
    // SANE's pnm backend scans a picture file, through a private
    // configuration the command inherits. The first page holds far more
    // text than the others, so the pages after it are read first and must
    // wait to be written.
    TempDir dir;
    std::ofstream(dir / "dll.conf") << "pnm\n";
    ::setenv("SANE_CONFIG_DIR", dir.Path().c_str(), 1);
    std::string out;
    ASSERT_EQ(RunCommand(Cli("devices"), &out), 0) << out;
    if (out.find("pnm:0") == std::string::npos) GTEST_SKIP() << "SANE's pnm backend is not installed: " << out;

    const std::vector<std::string> first = {"Twelve boxing wizards judge", "the quick brown fox jumps over",
                                            "the lazy dog near seven green hills", "while five quiet rivers run",
                                            "behind the old mill and the barn", "where nine brown owls sleep"};
    const std::vector<std::string> later = {"seven green hills"};
    const auto pgm = [&](const std::vector<std::string>& lines, const std::string& name) {
        QImage image = QImageFromBitmap(RenderPage(lines).Bitmap).convertToFormat(QImage::Format_Grayscale8);
        EXPECT_TRUE(image.save(QString::fromStdString(dir / name), "PGM"));
        return dir / name;
    };
    const std::string a = pgm(first, "a.pgm"), b = pgm(later, "b.pgm");
    ASSERT_EQ(RunCommand(Cli("scan --device pnm:0 --resolution 300 --option filename=" + a +
                             " --set-after 1:filename=" + b +
                             " --repeat 4 --ocr eng --color bw --output-folder " + dir.Path() +
                             " --name doc </dev/null"),
                         &out),
              0)
        << out;
    for (int page = 1; page <= 4; ++page) {
        const std::string n = std::to_string(page);
        ASSERT_EQ(RunCommand("pdftotext -f " + n + " -l " + n + " -enc UTF-8 " + (dir / "doc.pdf") + " -", &out), 0)
            << out;
        EXPECT_EQ(NonEmptyLines(out), page == 1 ? first : later) << "page " << n;
    }
    ASSERT_EQ(RunCommand("pdfinfo " + (dir / "doc.pdf"), &out), 0) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("Pages: +4\n"))) << out;
}
