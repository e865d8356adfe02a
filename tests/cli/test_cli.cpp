// velmaro-cli end to end: every format and colour mode on real pages, output
// checked with independent readers (qpdf, pdfimages, tiffinfo, libtiff,
// libjpeg, libpng); damaged inputs; usage errors.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>
#include "JpegDecode.h"
#include "PngDecode.h"
#include "SaneTestSupport.h"
#include "TempDir.h"
#include "VelmaroFeatures.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {


std::string Corpus(const std::string& rel) { return std::string(VELMARO_CORPUS_DIR) + "/" + rel; }

#define REQUIRE_CORPUS() \
    if (!fs::exists(Corpus("README.md"))) GTEST_SKIP() << "scan corpus not found at " VELMARO_CORPUS_DIR

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TRun {
    int status = -1;
    std::string out, err;
};

// Runs a program with its output in files; no shell, so arguments with
// blanks and colons pass unchanged.
TRun Exec(const std::vector<std::string>& argv)
{
    static int n = 0;
    const std::string base = fs::temp_directory_path().string() + "/velmaro-cli-run-" + std::to_string(getpid()) +
                             "-" + std::to_string(n++);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, (base + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, (base + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    TRun r;
    if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) == 0) {
        int st = 0;
        waitpid(pid, &st, 0);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = ReadText(base + ".out");
    r.err = ReadText(base + ".err");
    fs::remove(base + ".out");
    fs::remove(base + ".err");
    return r;
}

TRun Cli(std::vector<std::string> args)
{
    args.insert(args.begin(), VELMARO_CLI);
    return Exec(args);
}

bool HaveTool(const char* tool) { return Exec({"sh", "-c", std::string("command -v ") + tool}).status == 0; }

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string l; std::getline(s, l);)
        if (!l.empty()) lines.push_back(l);
    return lines;
}

std::vector<std::string> FilesIn(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// pdfimages -list rows: type of encoding, colour, bits per component.
struct TPdfImage {
    std::string enc, color;
    int width = 0, height = 0, bpc = 0;
};

std::vector<TPdfImage> PdfImages(const std::string& pdf)
{
    const TRun r = Exec({"pdfimages", "-list", pdf});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<TPdfImage> images;
    const auto lines = Lines(r.out);
    for (std::size_t i = 2; i < lines.size(); ++i) {
        std::stringstream s(lines[i]);
        std::string page, num, type, comp, interp;
        TPdfImage im;
        s >> page >> num >> type >> im.width >> im.height >> im.color >> comp >> im.bpc >> im.enc;
        images.push_back(im);
    }
    return images;
}

void ExpectQpdfClean(const std::string& pdf)
{
    const TRun r = Exec({"qpdf", "--check", pdf});
    EXPECT_EQ(r.status, 0) << pdf << "\n" << r.out << r.err;
}

struct TTiffPage {
    uint16_t compression = 0, photometric = 0, bps = 0, spp = 0, predictor = 1;
    float xres = 0;
    uint32_t width = 0, height = 0;
    bool decodes = false;
};

std::vector<TTiffPage> TiffPages(const std::string& path)
{
    std::vector<TTiffPage> pages;
    TIFFSetWarningHandler(nullptr);
    TIFF* t = TIFFOpen(path.c_str(), "r");
    EXPECT_TRUE(t) << path;
    if (!t) return pages;
    do {
        TTiffPage p;
        TIFFGetField(t, TIFFTAG_COMPRESSION, &p.compression);
        TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &p.photometric);
        TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &p.bps);
        TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &p.spp);
        TIFFGetField(t, TIFFTAG_PREDICTOR, &p.predictor);
        TIFFGetField(t, TIFFTAG_XRESOLUTION, &p.xres);
        TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &p.width);
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &p.height);
        std::vector<uint32_t> raster(std::size_t(p.width) * p.height);
        p.decodes = TIFFReadRGBAImage(t, p.width, p.height, raster.data(), 0) == 1;
        pages.push_back(p);
    } while (TIFFReadDirectory(t));
    TIFFClose(t);
    return pages;
}

// Three small pages from three kinds of source: page 2 of a PDF (grey),
// frames 1 and 3 of a G4 TIFF, and a colour JPEG, each cut to 640 x 480.
std::vector<std::string> MixedInputs()
{
    return {Corpus("documents/scans-4p-mixed.pdf") + ":2", Corpus("documents/bois-2-5-g4.tif") + ":1,3",
            Corpus("text/original/notesB2.jpg"), "--crop", "100,200,640,480"};
}

TRun Convert(const TempDir& out, const std::string& name, std::vector<std::string> options)
{
    std::vector<std::string> args = {"convert"};
    for (auto& a : MixedInputs()) args.push_back(a);
    for (auto& a : options) args.push_back(a);
    args.insert(args.end(), {"--output-folder", out.Path(), "--name", name});
    return Cli(args);
}

} // namespace

TEST(CliPdf, EveryColourModeAndCompressionReadsBackCleanly)
{
    REQUIRE_CORPUS();
    if (!HaveTool("qpdf") || !HaveTool("pdfimages")) GTEST_SKIP() << "qpdf or pdfimages missing";
    // pdfimages names CCITT and JPEG data; raw and LZW images are both
    // "image", so the filter is read from the file as well.
    struct {
        std::vector<std::string> options;
        const char *enc, *filter;
        bool bilevel; // every page 1-bit grey; else 8-bit RGB, except that
                      // colour mode keeps 1-bit sources (the G4 frames) 1-bit
    } cases[] = {
        {{"--color", "bw"}, "ccitt", "/CCITTFaxDecode", true}, // defaults: g4
        {{"--color", "bw", "--compression", "g3", "--threshold", "100"}, "ccitt", "/CCITTFaxDecode", true},
        {{"--color", "BW", "--compression", "LZW"}, "image", "/LZWDecode", true},
        {{"--color", "bw", "--compression", "none"}, "image", nullptr, true},
        {{"--color", "bw", "--compression", "jbig2"}, "jbig2", "/JBIG2Decode", true},
        {{}, "jpeg", "/DCTDecode", false}, // defaults: grey, jpeg
        {{"--color", "grey", "--compression", "lzw"}, "image", "/LZWDecode", false},
        {{"--color", "color", "--compression", "none", "--paper", "a4"}, "image", nullptr, false},
    };
    TempDir out;
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "doc" + std::to_string(n++);
        const TRun r = Convert(out, name, c.options);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string pdf = out / (name + ".pdf");
        EXPECT_EQ(Lines(r.out), std::vector<std::string>{pdf});
        ExpectQpdfClean(pdf);
        const auto images = PdfImages(pdf);
        ASSERT_EQ(images.size(), 4u) << name;
        const bool colourMode = c.options.size() >= 2 && c.options[1] == "color";
        for (std::size_t i = 0; i < images.size(); ++i) {
            const auto& im = images[i];
            const bool oneBit = c.bilevel || (colourMode && (i == 1 || i == 2));
            EXPECT_EQ(im.enc, oneBit && !c.bilevel ? "image" : c.enc) << name << " page " << i + 1;
            EXPECT_EQ(im.color, oneBit ? "gray" : "rgb") << name << " page " << i + 1;
            EXPECT_EQ(im.bpc, oneBit ? 1 : 8) << name << " page " << i + 1;
            EXPECT_EQ(im.width, 640);
            EXPECT_EQ(im.height, 480);
        }
        const std::string bytes = ReadText(pdf);
        if (c.filter)
            EXPECT_NE(bytes.find(std::string("/Filter ") + c.filter), std::string::npos) << name;
        else
            EXPECT_EQ(bytes.find("/Filter"), std::string::npos) << name;
    }
}

TEST(CliPdf, GroupFourPagesDecodeToTheSourcePixels)
{
    REQUIRE_CORPUS();
    if (!HaveTool("pdfimages")) GTEST_SKIP() << "pdfimages missing";
    TempDir out;
    const TRun r = Cli({"convert", Corpus("text/original/feyn.tif"), "--color", "bw", "--output-folder", out.Path(),
                        "--name", "feyn"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Poppler decodes our CCITT stream; compare with the corpus's PNG copy.
    ASSERT_EQ(Exec({"pdfimages", "-png", out / "feyn.pdf", out / "img"}).status, 0);
    const TPNGInfo decoded = DecodePNGFile(out / "img-000.png", true);
    const TPNGInfo source = DecodePNGFile(Corpus("text/png/feyn.png"), true);
    ASSERT_TRUE(decoded.ok);
    ASSERT_TRUE(source.ok);
    EXPECT_EQ(decoded.colorType, PNG_COLOR_TYPE_GRAY);
    EXPECT_EQ(source.colorType, PNG_COLOR_TYPE_GRAY);
    ASSERT_FALSE(source.rows.empty());
    EXPECT_TRUE(decoded.Joined() == source.Joined()) << "decoded pixels differ from the source page";
}

TEST(CliPdf, PerPageFilesAreNamedByTheCounter)
{
    REQUIRE_CORPUS();
    TempDir out;
    const TRun r = Convert(out, "scan09", {"--per-page", "--color", "bw"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> expected = {out / "scan09.pdf", out / "scan10.pdf", out / "scan11.pdf",
                                               out / "scan12.pdf"};
    EXPECT_EQ(Lines(r.out), expected);
    for (const auto& f : expected) ExpectQpdfClean(f);
}

TEST(CliTiff, CompressionTableAndSampleLayouts)
{
    REQUIRE_CORPUS();
    struct {
        std::vector<std::string> options;
        uint16_t compression, photometric, bps, spp, predictor;
    } cases[] = {
        {{"--color", "bw", "--compression", "g4"}, COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, 1, 1},
        {{"--color", "bw", "--compression", "g3"}, COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISWHITE, 1, 1, 1},
        {{"--color", "bw", "--compression", "lzw"}, COMPRESSION_LZW, PHOTOMETRIC_MINISBLACK, 1, 1, 1},
        {{"--color", "grey", "--compression", "lzw"}, COMPRESSION_LZW, PHOTOMETRIC_MINISBLACK, 4, 1, 1},
        {{"--color", "grey", "--compression", "none"}, COMPRESSION_NONE, PHOTOMETRIC_MINISBLACK, 4, 1, 1},
        {{"--color", "grey", "--compression", "jpeg"}, COMPRESSION_JPEG, PHOTOMETRIC_YCBCR, 8, 3, 1},
        {{"--color", "color", "--compression", "lzw"}, COMPRESSION_LZW, PHOTOMETRIC_RGB, 8, 3, 2},
        // Colour with JPEG: a colourful page becomes an uncompressed palette
        // image; pages whose pixels are all grey (pages 1 to 3 here) stay a
        // YCbCr JPEG strip, as grey pages do.
        {{"--color", "color", "--compression", "jpeg"}, COMPRESSION_JPEG, PHOTOMETRIC_YCBCR, 8, 3, 1},
    };
    TempDir out;
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "t" + std::to_string(n++);
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--format", "tiff", "--dpi", "300"});
        const TRun r = Convert(out, name, options);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto pages = TiffPages(out / (name + ".tif"));
        ASSERT_EQ(pages.size(), 4u) << name;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const auto& p = pages[i];
            const bool palette = c.compression == COMPRESSION_JPEG && c.spp == 3 && options[1] == "color" && i == 3;
            EXPECT_EQ(p.compression, palette ? COMPRESSION_NONE : c.compression) << name;
            EXPECT_EQ(p.photometric, palette ? PHOTOMETRIC_PALETTE : c.photometric) << name;
            EXPECT_EQ(p.bps, c.bps) << name;
            EXPECT_EQ(p.spp, palette ? 1 : c.spp) << name;
            EXPECT_EQ(p.predictor, c.predictor) << name;
            EXPECT_EQ(p.xres, 300.0f) << name;
            EXPECT_EQ(p.width, 640u);
            EXPECT_TRUE(p.decodes) << name;
        }
    }
    if (HaveTool("tiffinfo")) {
        const TRun info = Exec({"tiffinfo", out / "t0.tif"});
        EXPECT_EQ(info.status, 0) << info.err;
    }
}

TEST(CliTiff, MultiPageBilevelTiffSurvivesBitForBit)
{
    REQUIRE_CORPUS();
    TempDir out;
    const std::string src = Corpus("documents/bois-2-5-g4.tif");
    const TRun r = Cli({"convert", src, "--format", "tiff", "--color", "bw", "--output-folder", out.Path(), "--name",
                        "bois"});
    ASSERT_EQ(r.status, 0) << r.err;
    if (!HaveTool("tiffcmp")) GTEST_SKIP() << "tiffcmp missing";
    // tiffcmp compares the decoded pixels of every page (and the tags that matter).
    const TRun cmp = Exec({"sh", "-c", "tiffcp -c none '" + src + "' '" + out / "a.tif" + "' && tiffcp -c none '" +
                                           out / "bois.tif" + "' '" + out / "b.tif" + "' && tiffcmp -t '" +
                                           out / "a.tif" + "' '" + out / "b.tif" + "'"});
    EXPECT_EQ(cmp.status, 0) << cmp.out << cmp.err;
}

TEST(CliTiff, PreparingPagesAheadChangesNothingInTheFile)
{
    REQUIRE_CORPUS();
    TempDir out;
    for (const char* threads : {"1", "2"}) {
        const TRun r = Convert(out, std::string("threads") + threads,
                               {"--format", "tiff", "--color", "grey", "--compression", "lzw", "--threads", threads});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const std::string a = ReadText(out / "threads1.tif"), b = ReadText(out / "threads2.tif");
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "the files differ";
}

TEST(CliImages, JpegAndPngHeadersFollowThePageAndTheResolution)
{
    REQUIRE_CORPUS();
    TempDir out;
    struct {
        const char* format;
        const char* color;
    } cases[] = {{"jpeg", "bw"}, {"jpeg", "grey"}, {"jpeg", "color"}, {"png", "bw"}, {"png", "grey"},
                 {"png", "color"}};
    for (const auto& c : cases) {
        const std::string name = std::string(c.format) + "-" + c.color;
        const TRun r = Convert(out, name, {"--format", c.format, "--color", c.color, "--dpi", "300", "--one-file"});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(Lines(r.out).size(), 4u) << "one file per page whatever --one-file says";
        const std::string first = Lines(r.out)[0];
        const bool bw = std::string(c.color) == "bw";
        if (std::string(c.format) == "jpeg") {
            const TJPEGInfo h = DecodeJPEGFile(first);
            ASSERT_TRUE(h.ok) << first;
            EXPECT_EQ(h.components, bw ? 1 : 3) << name;
            EXPECT_EQ(h.densityUnit, 1);
            EXPECT_EQ(h.densityX, 300);
            EXPECT_EQ(h.width, 640);
        } else {
            const TPNGInfo h = DecodePNGFile(first);
            ASSERT_TRUE(h.ok) << first;
            EXPECT_EQ(h.depth, bw ? 1 : 8) << name;
            EXPECT_EQ(h.colorType, bw ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB) << name;
            EXPECT_EQ(h.ppmX, 11811u);
            EXPECT_EQ(h.width, 640);
        }
    }
}

TEST(CliInputs, PathsWithColonsAndPageEditsOnSmallFixtures)
{
    REQUIRE_CORPUS();
    TempDir in, out;
    // A file whose own name ends like a page selection.
    fs::copy_file(Corpus("text/original/patent.png"), in / "scan:1");
    TRun r = Cli({"convert", in / "scan:1", "--format", "png", "--color", "bw", "--rotate", "90", "--output-folder",
                  out.Path(), "--name", "colon"});
    ASSERT_EQ(r.status, 0) << r.err;
    const TPNGInfo h = DecodePNGFile(out / "colon.png");
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(h.width, 3408); // turned: 2320 x 3408 became 3408 x 2320
    EXPECT_EQ(h.height, 2320);
    // ... and the same file with a page selection after it.
    r = Cli({"convert", in / "scan:1:1", "--format", "png", "--output-folder", out.Path(), "--name", "colon2"});
    ASSERT_EQ(r.status, 0) << r.err;
    // A page that is not there.
    r = Cli({"convert", in / "scan:1:2", "--output-folder", out.Path(), "--name", "none"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("scan:1"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out / "none.pdf"));
}

TEST(CliErrors, DamagedInputsNameTheFileAndWriteNothing)
{
    REQUIRE_CORPUS();
    TempDir out;
    std::ofstream(out / "out.pdf") << "earlier";
    for (const char* name : {"bois-2-5-g4-truncated-half.tif", "feyn-byteorder-swapped.tif", "feyn-header-bitflipped.tif",
                             "notesB2-truncated-half.jpg", "patent-truncated-half.png",
                             "scans-4p-mixed-truncated-half.pdf"}) {
        const std::string damaged = Corpus(std::string("damaged/") + name);
        // The good page first, so that an unguarded writer would have started the file.
        const TRun r = Cli({"convert", Corpus("text/original/patent.png"), damaged, "--color", "bw",
                            "--output-folder", out.Path(), "--name", "out"});
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_NE(r.err.find(damaged), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_EQ(FilesIn(out.Path()), std::vector<std::string>{"out.pdf"}) << name;
        EXPECT_EQ(ReadText(out / "out.pdf"), "earlier");
    }
}

TEST(CliErrors, UsageErrorsExitTwoAndRuntimeErrorsOne)
{
    TempDir out;
    const std::string img = out / "page.bmp";
    {
        std::ofstream f(img, std::ios::binary); // a valid 1 x 1 BMP
        const unsigned char bmp[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0,
                                     1,   0,   0,  0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0,   0,   0,  0, 0, 0, 0,  0, 0, 0, 0, 0, 255, 255, 255, 0};
        f.write(reinterpret_cast<const char*>(bmp), sizeof bmp);
    }
    const std::vector<std::string> base = {img, "--output-folder", out.Path(), "--name", "x"};
    const std::vector<std::vector<std::string>> usage = {
        {"--format", "bmp"},
        {"--color", "red"},
        {"--dpi", "150"},
        {"--threshold", "256"},
        {"--quality", "5"},
        {"--rotate", "45"},
        {"--crop", "1,2,3"},
        {"--crop", "0,0,0,5"},
        {"--brightness", "513"},
        {"--contrast", "-101"},
        {"--compression", "g4"},                  // grey has no g4
        {"--color", "bw", "--compression", "jpeg"}, // bw has no jpeg
        {"--paper", "A7"},
        {"--frobnicate"},
        {"--one-file=yes"},
        {"--name", "a/b"},
        {"--page-count", "--page-word", "x:y"},
        {"--threads", "3"},
    };
    for (const auto& extra : usage) {
        std::vector<std::string> args = {"convert"};
        args.insert(args.end(), base.begin(), base.end());
        args.insert(args.end(), extra.begin(), extra.end());
        const TRun r = Cli(args);
        std::string joined;
        for (const auto& a : extra) joined += a + " ";
        EXPECT_EQ(r.status, 2) << joined << r.err;
        EXPECT_FALSE(r.err.empty());
    }
    EXPECT_EQ(Cli({}).status, 2);
    EXPECT_EQ(Cli({"export"}).status, 2);
    EXPECT_EQ(Cli({"convert", "--output-folder", out.Path(), "--name", "x"}).status, 2); // no input
    EXPECT_EQ(Cli({"convert", img + ":x", "--output-folder", out.Path(), "--name", "x"}).status, 2);
    // Ranges that together select more pages than any selection may: refused
    // as they are read, not after holding 200 million page numbers.
    std::string ranges = "1-1000000";
    for (int i = 0; i < 199; ++i) ranges += ",1-1000000";
    EXPECT_EQ(Cli({"convert", img + ":" + ranges, "--output-folder", out.Path(), "--name", "x"}).status, 2);
    EXPECT_EQ(Cli({"convert", img, "--name", "x"}).status, 2);

    const TRun help = Cli({"convert", "--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* opt : {"--format", "--color", "--threshold", "--compression", "--paper", "--dpi", "--quality",
                            "--one-file", "--per-page", "--date-time", "--page-count", "--page-word", "--rotate",
                            "--crop", "--brightness", "--contrast", "--output-folder", "--name"})
        EXPECT_NE(help.out.find(opt), std::string::npos) << opt;

    // Runtime errors: missing input, missing folder.
    EXPECT_EQ(Cli({"convert", out / "nope.png", "--output-folder", out.Path(), "--name", "x"}).status, 1);
    EXPECT_EQ(Cli({"convert", img, "--output-folder", out / "nofolder", "--name", "x"}).status, 1);
    // The accepted case writes one file, values matched without regard to case.
    const TRun ok = Cli({"convert", img, "--format", "PNG", "--color", "Color",
                         "--output-folder", out.Path(), "--name", "x"});
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_TRUE(fs::exists(out / "x.png"));
}

// Scanning through SANE's test backend: the CLI inherits the private
// SANE_CONFIG_DIR from this process's environment.
namespace {

#define REQUIRE_SCAN()                                                                                \
    UsePrivateSaneConfig();                                                                           \
    if (!VELMARO_WITH_SANE) GTEST_SKIP() << "velmaro-cli was built without scanning"

std::vector<std::string> ScanArgs(const TempDir& out, const std::string& name, std::vector<std::string> options)
{
    std::vector<std::string> args = {"scan", "--device", "test:0"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"--output-folder", out.Path(), "--name", name});
    return args;
}

} // namespace

TEST(CliScan, DevicesListsTheTestScanners)
{
    REQUIRE_SCAN();
    const TRun r = Cli({"devices"});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto lines = Lines(r.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "test:0\tNoname\tfrontend-tester\tvirtual device"), lines.end())
        << r.out;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "test:1\tNoname\tfrontend-tester\tvirtual device"), lines.end())
        << r.out;
    EXPECT_EQ(Cli({"devices", "extra"}).status, 2);
}

TEST(CliScan, FeederToOneTiffGivesTenFramesAtTheScanResolution)
{
    REQUIRE_SCAN();
    TempDir out;
    const TRun r = Cli(ScanArgs(out, "feed", {"--source", "adf", "--resolution", "300", "--format", "tiff",
                                               "--option", "test-picture=Grid", "--page-count"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto files = FilesIn(out.Path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0].find("10 pages"), std::string::npos) << files[0]; // named once the count was known
    EXPECT_EQ(Lines(r.out), std::vector<std::string>{out / files[0]});
    const auto pages = TiffPages(out / files[0]);
    ASSERT_EQ(pages.size(), 10u);
    for (const TTiffPage& p : pages) {
        EXPECT_EQ(p.xres, 300.0f);
        EXPECT_EQ(p.width, 944u); // 80 mm at 300 dpi, the backend's default width
        EXPECT_EQ(p.height, 1181u);
        EXPECT_TRUE(p.decodes);
    }
    // Written on the scanning thread instead of a second one: the same file.
    TempDir one;
    const TRun single = Cli(ScanArgs(one, "feed", {"--source", "adf", "--resolution", "300", "--format", "tiff",
                                                    "--option", "test-picture=Grid", "--page-count", "--threads", "1"}));
    ASSERT_EQ(single.status, 0) << single.err;
    ASSERT_EQ(FilesIn(one.Path()), files);
    EXPECT_TRUE(ReadText(one / files[0]) == ReadText(out / files[0])) << "the files differ";
}

TEST(CliScan, PerPagePngGivesTenFilesAndTheAreaItsSize)
{
    REQUIRE_SCAN();
    TempDir out;
    const TRun r = Cli(ScanArgs(out, "page1", {"--source", "ADF", "--resolution", "100", "--mode", "bw",
                                                "--format", "png", "--area", "10,20,50.8,25.4"}));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> expected;
    for (int i = 1; i <= 10; ++i) expected.push_back("page" + std::to_string(i) + ".png");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesIn(out.Path()), expected);
    EXPECT_EQ(Lines(r.out).size(), 10u);
    const TPNGInfo png = DecodePNGFile(out / "page7.png");
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 200); // 2 x 1 inches at 100 dpi
    EXPECT_EQ(png.height, 100);
    EXPECT_EQ(png.depth, 1); // black and white stays 1-bit
    EXPECT_EQ(png.ppmX, 3937u); // 100 dpi in pixels per metre
}

TEST(CliScan, FaultKeepsTheEarlierPagesAndExitsOne)
{
    REQUIRE_SCAN();
    TempDir out;
    // One document of the three pages before the jam (written on a second
    // thread while the scanner goes on).
    TRun r = Cli(ScanArgs(out, "doc", {"--source", "adf", "--resolution", "75", "--format", "tiff", "--threads", "2",
                                       "--set-after", "3:read-return-value=SANE_STATUS_JAMMED"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("The paper is jammed in the scanner."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Document feeder jammed"), std::string::npos) << r.err; // SANE's own text
    EXPECT_NE(r.err.find("3 pages"), std::string::npos) << r.err;
    ASSERT_EQ(FilesIn(out.Path()), std::vector<std::string>{"doc.tif"});
    EXPECT_EQ(TiffPages(out / "doc.tif").size(), 3u);

    // Per page, written on the scanning thread: their files.
    TempDir perPage;
    r = Cli(ScanArgs(perPage, "p1", {"--source", "adf", "--resolution", "75", "--format", "png", "--threads", "1",
                                     "--set-after", "2:read-return-value=SANE_STATUS_IO_ERROR"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("The scanner cannot be reached"), std::string::npos) << r.err;
    EXPECT_EQ(FilesIn(perPage.Path()), (std::vector<std::string>{"p1.png", "p2.png"}));

    // A fault before any page: nothing written.
    TempDir none;
    r = Cli(ScanArgs(none, "x", {"--option", "read-return-value=SANE_STATUS_COVER_OPEN"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("The scanner's cover is open."), std::string::npos) << r.err;
    EXPECT_TRUE(FilesIn(none.Path()).empty());
}

TEST(CliScan, RefusedSettingsExitTwoNamingTheOption)
{
    REQUIRE_SCAN();
    TempDir out;
    struct {
        std::vector<std::string> options;
        const char* mentions;
    } cases[] = {
        {{"--option", "resolution=5000"}, "\"resolution\""},
        {{"--option", "no-such-thing=1"}, "\"no-such-thing\""},
        {{"--option", "mode=Lineart"}, "\"mode\""},
        {{"--source", "duplex"}, "duplex"},
        {{"--option", "resolution"}, "NAME=VALUE"},
        {{"--mode", "sepia"}, "--mode"},
        {{"--area", "1,2,3"}, "--area"},
        {{"--format", "png", "--page-count"}, "--page-count"},
    };
    for (const auto& c : cases) {
        const TRun r = Cli(ScanArgs(out, "x", c.options));
        EXPECT_EQ(r.status, 2) << c.mentions << "\n" << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    }
    const TRun gone = Cli({"scan", "--device", "test:7", "--output-folder", out.Path(), "--name", "x"});
    EXPECT_EQ(gone.status, 1);
    EXPECT_NE(gone.err.find("test:7"), std::string::npos) << gone.err;
    EXPECT_TRUE(FilesIn(out.Path()).empty());
}

TEST(CliScan, TerminateCancelsTheScanAndKeepsThePagesSoFar)
{
    REQUIRE_SCAN();
    TempDir out;
    // Slow pages (the backend waits before each), one file per page.
    std::vector<std::string> argv = ScanArgs(out, "c1", {"--source", "adf", "--resolution", "100", "--format", "png",
                                                         "--option", "read-delay=yes", "--option",
                                                         "read-delay-duration=200000"});
    argv.insert(argv.begin(), VELMARO_CLI);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const std::string err = out / ".err";
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    // Stop it once the first page is written.
    for (int i = 0; i < 600 && !fs::exists(out / "c1.png"); ++i) usleep(10000);
    kill(pid, SIGTERM);
    int st = 0;
    waitpid(pid, &st, 0);
    ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << WTERMSIG(st);
    EXPECT_EQ(WEXITSTATUS(st), 1);
    EXPECT_NE(ReadText(err).find("cancelled"), std::string::npos) << ReadText(err);
    fs::remove(err);
    const auto files = FilesIn(out.Path());
    EXPECT_GE(files.size(), 1u);
    EXPECT_LT(files.size(), 10u);
    for (const std::string& f : files) EXPECT_TRUE(DecodePNGFile(out / f).ok) << f; // no partial file
}
