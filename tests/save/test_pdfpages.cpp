// PDF pages opened at their own resolution: a page that is one scanned image
// gives that image's pixels, size and resolution; other pages are rendered at
// 144 dpi, or 300 dpi when one of their images is finer.
//
// Small PDFs are written here by hand (one image, a content stream of our
// choosing), so each case shows one rule; corpus pages are made into PDFs
// with tiff2pdf and img2pdf and must come back exactly as the originals.
#include "PageThumbnail.h"
#include "QImageBridge.h"
#include "TPageLimits.h"
#include "TPageLoader.h"
#include "TPdfFile.h"
#include "TestSupport.h"
#include "VelmaroError.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

bool Tool(const QString& name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

bool RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A test image: 20 x 10 pixels, stored 1-bit grey, 8-bit grey or RGB.
enum class TKind { Bilevel, Grey, Rgb };
constexpr int ImgW = 20, ImgH = 10;

bool Black(int x, int y) { return (x * 7 + y * 3) % 5 < 2 || x == 0; }
uint8_t Level(int x, int y) { return uint8_t(x * 13 + y * 29); }

std::string Samples(TKind kind)
{
    std::string s;
    for (int y = 0; y < ImgH; ++y) {
        if (kind == TKind::Bilevel) {
            for (int b = 0; b < (ImgW + 7) / 8; ++b) {
                uint8_t byte = 0;
                for (int i = 0; i < 8; ++i) {
                    const int x = b * 8 + i;
                    if (x < ImgW && !Black(x, y)) byte |= uint8_t(0x80 >> i);
                }
                s += char(byte);
            }
        } else {
            for (int x = 0; x < ImgW; ++x) {
                s += char(Level(x, y));
                if (kind == TKind::Rgb) {
                    s += char(255 - Level(x, y));
                    s += char(x * 10);
                }
            }
        }
    }
    return s;
}

// The image as stored, as a page bitmap (row 0 on top).
TIEBitmap Stored(TKind kind, bool inverted = false)
{
    TIEBitmap b(ImgW, ImgH, kind == TKind::Bilevel ? TIEPixelFormat::ie1g : TIEPixelFormat::ie24RGB);
    for (int y = 0; y < ImgH; ++y)
        for (int x = 0; x < ImgW; ++x) {
            if (kind == TKind::Bilevel) {
                b.SetBit(x, y, Black(x, y) == inverted);
            } else {
                const uint32_t l = Level(x, y);
                b.SetRGB(x, y, kind == TKind::Grey ? l * 0x010101u : (l << 16) | ((255 - l) << 8) | uint32_t(x * 10));
            }
        }
    return b;
}

// The bitmap turned a quarter clockwise, mirrored left to right, or upside down.
TIEBitmap Remap(const TIEBitmap& s, char how)
{
    const bool quarter = how == 'q';
    TIEBitmap o(quarter ? s.Height() : s.Width(), quarter ? s.Width() : s.Height(), s.PixelFormat());
    for (int y = 0; y < o.Height(); ++y)
        for (int x = 0; x < o.Width(); ++x) {
            const int sx = quarter ? y : how == 'm' ? s.Width() - 1 - x : x;
            const int sy = quarter ? s.Height() - 1 - x : how == 'f' ? s.Height() - 1 - y : y;
            if (s.PixelFormat() == TIEPixelFormat::ie1g)
                o.SetBit(x, y, s.GetBit(sx, sy));
            else
                o.SetRGB(x, y, s.GetRGB(sx, sy));
        }
    return o;
}

struct TPdfCase {
    const char* Name;
    TKind Kind;
    double PageW, PageH;    // points
    std::string Content;    // the page's content stream
    int Rotate = 0;
    bool Inverted = false;  // Decode [1 0]
    bool SecondImage = false;
};

// Writes a one-page PDF with the image as /Im0 (and /Im1 when asked), a
// Helvetica font as /F1, and a correct cross-reference table.
void WritePdf(const std::string& path, const TPdfCase& c)
{
    const std::string samples = Samples(c.Kind);
    std::ostringstream image;
    image << "<< /Type /XObject /Subtype /Image /Width " << ImgW << " /Height " << ImgH << " /ColorSpace "
          << (c.Kind == TKind::Rgb ? "/DeviceRGB" : "/DeviceGray") << " /BitsPerComponent "
          << (c.Kind == TKind::Bilevel ? 1 : 8) << (c.Inverted ? " /Decode [1 0]" : "") << " /Length "
          << samples.size() << " >>\nstream\n"
          << samples << "\nendstream";
    std::ostringstream page;
    page << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " << c.PageW << " " << c.PageH << "] /Rotate " << c.Rotate
         << " /Resources << /XObject << /Im0 4 0 R " << (c.SecondImage ? "/Im1 4 0 R " : "")
         << ">> /Font << /F1 6 0 R >> >> /Contents 5 0 R >>";
    std::ostringstream content;
    content << "<< /Length " << c.Content.size() << " >>\nstream\n" << c.Content << "\nendstream";
    const std::string objects[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                   page.str(), image.str(), content.str(),
                                   "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < std::size(objects); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t o : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    std::ofstream(path, std::ios::binary) << out;
}

class PdfPages : public ::testing::Test {
protected:
    TempDir FDir;
    std::string Write(const TPdfCase& c)
    {
        const std::string path = FDir / (std::string(c.Name) + ".pdf");
        WritePdf(path, c);
        return path;
    }
};

// 10 x 5 points holding the 20 x 10 image: 144 dpi.
const char* Upright = "q 10 0 0 5 0 0 cm /Im0 Do Q";

struct TImageCase {
    TPdfCase Pdf;
    char Turn;   // '-' as stored, 'q' quarter clockwise, 'm' mirrored, 'f' upside down
    int DpiX, DpiY;
};

TEST_F(PdfPages, OneImagePageGivesTheImagesOwnPixelsAndResolution)
{
    const TImageCase cases[] = {
        {{"bilevel", TKind::Bilevel, 10, 5, Upright}, '-', 144, 144},
        {{"grey", TKind::Grey, 10, 5, Upright}, '-', 144, 144},
        {{"rgb", TKind::Rgb, 10, 5, Upright}, '-', 144, 144},
        {{"decode-inverted", TKind::Bilevel, 10, 5, Upright, 0, true}, '-', 144, 144},
        {{"invisible-text-layer", TKind::Bilevel, 10, 5,
          std::string(Upright) + " BT 3 Tr /F1 4 Tf 1 1 Td (scan) Tj ET"},
         '-', 144, 144},
        {{"upside-down", TKind::Bilevel, 10, 5, "q 10 0 0 -5 0 5 cm /Im0 Do Q"}, 'f', 144, 144},
        {{"mirrored", TKind::Grey, 10, 5, "q -10 0 0 5 10 0 cm /Im0 Do Q"}, 'm', 144, 144},
        {{"page-turned", TKind::Bilevel, 10, 5, Upright, 90}, 'q', 144, 144},
        {{"page-turned-grey", TKind::Grey, 10, 5, Upright, 90}, 'q', 144, 144},
        {{"unequal-resolution", TKind::Bilevel, 10, 10, "q 10 0 0 10 0 0 cm /Im0 Do Q"}, '-', 144, 72},
        {{"image-past-the-edge-by-a-pixel", TKind::Bilevel, 10, 5, "q 10.4 0 0 5 -0.2 0 cm /Im0 Do Q"}, '-', 138,
         144},
    };
    for (const TImageCase& c : cases) {
        SCOPED_TRACE(c.Pdf.Name);
        TPdfFile pdf(Q(Write(c.Pdf)));
        const TPdfPageLayout layout = pdf.Layout(0);
        ASSERT_TRUE(layout.ImagePage);
        const TIEBitmap page = pdf.RenderPage(0);
        const TIEBitmap stored = Stored(c.Pdf.Kind, c.Pdf.Inverted);
        const TIEBitmap expected = c.Turn == '-' ? stored : Remap(stored, c.Turn);
        EXPECT_EQ(page.PixelFormat(), expected.PixelFormat());
        EXPECT_TRUE(page == expected);
        EXPECT_EQ(page.DpiX, c.DpiX);
        EXPECT_EQ(page.DpiY, c.DpiY);
        // What the caption and the crop frame are told is the page as loaded.
        EXPECT_EQ(layout.Width, page.Width());
        EXPECT_EQ(layout.Height, page.Height());
        EXPECT_EQ(layout.DpiX, c.DpiX);
    }
}

struct TRenderCase {
    TPdfCase Pdf;
    int Dpi;
};

TEST_F(PdfPages, PagesWithMoreThanOneImageAreRenderedAt144Or300Dpi)
{
    const TRenderCase cases[] = {
        {{"visible-text", TKind::Bilevel, 10, 5, std::string(Upright) + " BT /F1 4 Tf 1 1 Td (x) Tj ET"}, 144},
        {{"rectangle", TKind::Grey, 10, 5, std::string(Upright) + " 0 0 2 2 re f"}, 144},
        {{"half-the-page", TKind::Bilevel, 20, 5, Upright}, 144},
        {{"clipped", TKind::Bilevel, 10, 5, "0 0 5 5 re W n " + std::string(Upright)}, 144},
        {{"two-images", TKind::Bilevel, 20, 5, "q 10 0 0 5 0 0 cm /Im0 Do Q q 10 0 0 5 10 0 cm /Im1 Do Q", 0, false,
          true},
         144},
        // 20 pixels in 4.8 points: 300 dpi, finer than 144.
        {{"fine-image-and-text", TKind::Bilevel, 9.6, 4.8,
          "q 4.8 0 0 2.4 0 0 cm /Im0 Do Q BT /F1 2 Tf 6 1 Td (x) Tj ET"},
         300},
        // Turned a little: 130 and 118 dpi along its sides.
        {{"skewed-image", TKind::Grey, 20, 10, "q 11 1 -1 6 2 2 cm /Im0 Do Q"}, 144},
    };
    for (const TRenderCase& c : cases) {
        SCOPED_TRACE(c.Pdf.Name);
        TPdfFile pdf(Q(Write(c.Pdf)));
        const TPdfPageLayout layout = pdf.Layout(0);
        EXPECT_FALSE(layout.ImagePage);
        EXPECT_EQ(layout.RenderDpi, c.Dpi);
        const TIEBitmap page = pdf.RenderPage(0);
        EXPECT_EQ(page.PixelFormat(), TIEPixelFormat::ie24RGB);
        EXPECT_EQ(page.DpiX, c.Dpi);
        EXPECT_EQ(page.Width(), layout.Width);
        EXPECT_EQ(page.Height(), layout.Height);
        EXPECT_EQ(page.Width(), int(std::lround(c.Pdf.PageW * c.Dpi / 72)));
    }
}

TEST_F(PdfPages, ThumbnailComesFromTheSamePixels)
{
    const std::string path = Write({"thumb", TKind::Grey, 10, 5, Upright});
    TPdfFile pdf(Q(path));
    TPdfPageLayout layout;
    const QImage thumb = pdf.Thumbnail(0, 150, 170, layout);
    EXPECT_TRUE(layout.ImagePage);
    EXPECT_EQ(QSize(layout.Width, layout.Height), QSize(ImgW, ImgH));
    // A page smaller than the box is its own thumbnail.
    EXPECT_EQ(thumb, QImageFromBitmap(pdf.RenderPage(0)).convertToFormat(thumb.format()));
}

TEST(PageThumbnailTest, BlockAveragesKeepTheAspectAndTheGreyLevel)
{
    // Left half black, right half a one-pixel checkerboard, 1-bit: the
    // thumbnail fits the box, keeps the page's aspect, and shows the
    // checkerboard as mid grey (picking single pixels would give black or
    // white).
    TIEBitmap page(1600, 400, TIEPixelFormat::ie1g);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 1600; ++x) page.SetBit(x, y, x >= 800 && (x + y) % 2 == 0);
    const QImage t = PageThumbnail(page, 150, 170);
    EXPECT_EQ(t.size(), QSize(150, 37));
    EXPECT_LT(qGray(t.pixel(10, 18)), 10);
    EXPECT_NEAR(qGray(t.pixel(140, 18)), 128, 8);
}

TEST_F(PdfPages, ErrorsNameTheFileAndThePage)
{
    const std::string path = Write({"one-page", TKind::Bilevel, 10, 5, Upright});
    TPdfFile pdf(Q(path));
    try {
        pdf.RenderPage(3);
        ADD_FAILURE() << "page 4 loaded";
    } catch (const EVelmaroError& e) {
        EXPECT_NE(std::string(e.what()).find("page 4"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("one-page.pdf"), std::string::npos) << e.what();
    }
    std::ofstream(FDir / "text.pdf") << "%PDF-1.4\nnothing else\n";
    EXPECT_THROW(TPdfFile(Q(FDir / "text.pdf")), EVelmaroError);

    // The page size limits hold for image pages and rendered pages alike.
    const TPageLimits saved = TPageLimits::Current();
    TPageLimits small = saved;
    small.MaxPixels = 150;
    TPageLimits::SetCurrent(small);
    TPdfFile rendered(Q(Write({"rendered", TKind::Grey, 10, 5, std::string(Upright) + " 0 0 1 1 re f"})));
    EXPECT_THROW(pdf.RenderPage(0), EVelmaroError);
    EXPECT_THROW(rendered.RenderPage(0), EVelmaroError);
    TPageLimits::SetCurrent(saved);
    EXPECT_NO_THROW(pdf.RenderPage(0));
}

// ---------------------------------------------------------------------------
// Corpus pages through independent PDF makers.

struct TCorpusCase {
    const char* Source;     // corpus file made into a PDF
    const char* Reference;  // corpus file holding the same pixels
    const char* Tool;       // tiff2pdf or img2pdf
    TIEPixelFormat Format;
};

TEST(CorpusPdfPages, ScannedPagesComeBackExactly)
{
    REQUIRE_CORPUS();
    if (!Tool("tiff2pdf") || !Tool("img2pdf"))
        GTEST_SKIP() << "tiff2pdf or img2pdf is not installed";
    const TCorpusCase cases[] = {
        {"text/original/feyn.tif", "text/original/feyn.tif", "tiff2pdf", TIEPixelFormat::ie1g},
        {"text/original/8071_093.3B.tif", "text/original/8071_093.3B.tif", "tiff2pdf", TIEPixelFormat::ie1g},
        {"text/original/boismort.1.tif", "text/original/boismort.1.tif", "img2pdf", TIEPixelFormat::ie1g},
        {"text/png/patent.norm.png", "text/png/patent.norm.png", "img2pdf", TIEPixelFormat::ie1g},
        {"text/png/hebrew-nikud-genesis-1-2.norm.png", "text/png/hebrew-nikud-genesis-1-2.norm.png", "img2pdf",
         TIEPixelFormat::ie24RGB},
        {"text/original/notesB2-lzw.tif", "text/original/notesB2-lzw.tif", "tiff2pdf", TIEPixelFormat::ie24RGB},
    };
    TempDir dir;
    for (const TCorpusCase& c : cases) {
        SCOPED_TRACE(c.Source);
        const QString pdf = Q(dir / "page.pdf");
        QFile::remove(pdf);
        ASSERT_TRUE(RunTool(c.Tool, {"-o", pdf, Q(Corpus(c.Source))}));
        const TIEBitmap original = LoadPage(Q(Corpus(c.Reference)), 0);
        TPageLoader loader;
        const TIEBitmap page = loader.Load(pdf, 0);
        EXPECT_EQ(page.PixelFormat(), c.Format);
        EXPECT_EQ(page.Width(), original.Width());
        EXPECT_EQ(page.Height(), original.Height());
        EXPECT_EQ(page.DpiX, original.DpiX);
        EXPECT_EQ(page.DpiY, original.DpiY);
        EXPECT_TRUE(page == original);
    }
}

// Mean darkness of 24 x 24 cells over the page: orientation, not detail.
std::vector<int> Cells(const QImage& grey)
{
    const QImage g = grey.convertToFormat(QImage::Format_Grayscale8);
    std::vector<int> cells;
    for (int cy = 0; cy < 24; ++cy)
        for (int cx = 0; cx < 24; ++cx) {
            long sum = 0, n = 0;
            for (int y = cy * g.height() / 24; y < (cy + 1) * g.height() / 24; y += 2)
                for (int x = cx * g.width() / 24; x < (cx + 1) * g.width() / 24; x += 2, ++n)
                    sum += g.constScanLine(y)[x];
            cells.push_back(int(sum / std::max(1L, n)));
        }
    return cells;
}

int LargestDifference(const std::vector<int>& a, const std::vector<int>& b)
{
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

TEST(CorpusPdfPages, Jbig2PagesInFourOrientations)
{
    REQUIRE_CORPUS();
    if (!Tool("pdftoppm") || !Tool("pdfimages"))
        GTEST_SKIP() << "pdftoppm or pdfimages is not installed";
    // One JBIG2 scan drawn in four orientations. The image's own pixels are
    // what pdfimages extracts; the orientation is checked against Poppler's
    // rendering at the same resolution, cell by cell (its rendering smooths
    // the image, so single pixels differ).
    const QString pdf = Q(Corpus("documents/cardinal.pdf"));
    TempDir dir;
    ASSERT_TRUE(RunTool("pdfimages", {"-f", "1", "-l", "1", pdf, Q(dir / "img")}));
    ASSERT_TRUE(RunTool("pdftoppm", {"-r", "300", "-gray", pdf, Q(dir / "p")}));
    TPdfFile file(pdf);
    const QImage stored(Q(dir / "img-000.pbm"));
    ASSERT_FALSE(stored.isNull());
    EXPECT_TRUE(file.RenderPage(0) == BitmapFromQImage(stored));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TIEBitmap page = file.RenderPage(i);
        EXPECT_EQ(page.PixelFormat(), TIEPixelFormat::ie1g);
        EXPECT_EQ(page.DpiX, 300);
        const QImage ref(Q(dir / ("p-" + std::to_string(i + 1) + ".pgm")));
        ASSERT_EQ(QSize(page.Width(), page.Height()), ref.size());
        const QImage mine = QImageFromBitmap(page);
        EXPECT_LE(LargestDifference(Cells(mine), Cells(ref)), 24);
        // The check tells orientations apart: the page upside down fails it.
        EXPECT_GT(LargestDifference(Cells(mine.mirrored(true, true)), Cells(ref)), 60);
    }
}


// ---------------------------------------------------------------------------
// Saved again: a scanned PDF through the export (velmaro-cli runs the same
// page steps and writers as the Save command).

#ifdef VELMARO_CLI
std::string Convert(const TempDir& dir, const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(VELMARO_CLI),
            QStringList{"convert"} + args + QStringList{"--output-folder", Q(dir.Path()), "--name", "out"});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return "velmaro-cli failed: " + p.readAllStandardError().toStdString();
    return {};
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ScannedPdfSavedAgain, G4TiffAndPngHoldTheOriginalPixelsAndACropCutsTheSameRegion)
{
    REQUIRE_CORPUS();
    if (!Tool("tiff2pdf"))
        GTEST_SKIP() << "tiff2pdf is not installed";
    TempDir dir;
    const QString pdf = Q(dir / "feyn.pdf");
    ASSERT_TRUE(RunTool("tiff2pdf", {"-o", pdf, Q(Corpus("text/original/feyn.tif"))}));
    const TIEBitmap original = LoadPage(Q(Corpus("text/original/feyn.tif")), 0);

    ASSERT_EQ(Convert(dir, {"--format", "tiff", "--color", "bw", "--compression", "g4", pdf}), "");
    EXPECT_TRUE(LoadPage(Q(dir / "out.tif"), 0) == original);
    ASSERT_EQ(Convert(dir, {"--format", "png", "--color", "bw", pdf}), "");
    const TIEBitmap png = LoadPage(Q(dir / "out.png"), 0);
    EXPECT_EQ(png.PixelFormat(), TIEPixelFormat::ie1g);
    EXPECT_TRUE(png == original);

    // The crop frame is in the page's own pixels: 640 x 480 from (100, 200).
    std::filesystem::remove(dir / "out.png");
    ASSERT_EQ(Convert(dir, {"--format", "png", "--color", "bw", "--crop", "100,200,640,480", pdf}), "");
    TIEBitmap expected(640, 480, TIEPixelFormat::ie1g);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) expected.SetBit(x, y, original.GetBit(100 + x, 200 + y));
    EXPECT_TRUE(LoadPage(Q(dir / "out.png"), 0) == expected);
}

TEST(ScannedPdfSavedAgain, GreyPageStaysGrey)
{
    REQUIRE_CORPUS();
    if (!Tool("img2pdf"))
        GTEST_SKIP() << "img2pdf is not installed";
    TempDir dir;
    const QString pdf = Q(dir / "grey.pdf");
    const QString source = Q(Corpus("text/png/hebrew-nikud-genesis-1-2.norm.png"));
    ASSERT_TRUE(RunTool("img2pdf", {"-o", pdf, source}));
    ASSERT_EQ(Convert(dir, {"--format", "png", "--color", "grey", pdf}), "");
    EXPECT_TRUE(LoadPage(Q(dir / "out.png"), 0) == LoadPage(source, 0));
}

TEST(ScannedPdfSavedAgain, AutoPaperIsThePageTheImageWasScannedOn)
{
    REQUIRE_CORPUS();
    struct {
        const char* Input;
        const char* MediaBox;
    } cases[] = {
        {"documents/bois-2-5-g4.tif:1", "/MediaBox [0 0 612 792 ]"},      // US Letter, 300 dpi
        {"text/png/lucasta.047.png", "/MediaBox [0 0 697 1230 ]"},       // no resolution: 110 ppi
        {"text/original/8071_093.3B.tif", "/MediaBox [0 0 795 612 ]"},  // landscape, 300 dpi
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Input);
        TempDir dir;
        ASSERT_EQ(Convert(dir, {"--format", "pdf", "--color", "bw", "--paper", "Auto", Q(Corpus(c.Input))}), "");
        EXPECT_NE(ReadBytes(dir / "out.pdf").find(c.MediaBox), std::string::npos);
    }
}
#endif

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
