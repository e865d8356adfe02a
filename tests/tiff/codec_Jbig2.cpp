// JBIG2 encoder: the arithmetic coder against the standard's test sequence,
// the segment layout PDF readers expect, and round trips through jbig2dec
// (an independent decoder) on fixtures, rendered text and the bilevel pages
// of the scan corpus, with symbols, without, and with a globals stream.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <tiffio.h>

#include "Jbig2ArithEncoder.h"
#include "Jbig2Bitmap.h"
#include "Jbig2Encoder.h"
#include "PdfSkeleton.h"
#include "TempDir.h"
#include "VelmaroError.h"
#include "codec_TestTiff.h"

namespace {

bool HaveJbig2dec()
{
    static const bool have = std::system("command -v jbig2dec >/dev/null 2>&1") == 0;
    return have;
}

#define REQUIRE_JBIG2DEC()                                                                                           \
    if (!HaveJbig2dec())                                                                                             \
    GTEST_SKIP() << "jbig2dec is not installed (scripts/install-deps.sh installs it); round trips skipped"

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string ReadText(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

struct TJbig2Decoded {
    bool ok = false;
    std::string log; // what jbig2dec printed
    TBilevel image;
};

// Runs jbig2dec on one page stream in the embedded organisation, with the
// globals stream first when there is one, and reads back its PBM.
TJbig2Decoded DecodeWithJbig2dec(const std::vector<uint8_t>& globals, const std::vector<uint8_t>& page)
{
    TempDir dir;
    WriteBytes(dir / "globals.jb2", globals);
    WriteBytes(dir / "page.jb2", page);
    std::string cmd = "jbig2dec -e -t pbm -o '" + (dir / "out.pbm") + "' ";
    if (!globals.empty())
        cmd += "'" + (dir / "globals.jb2") + "' ";
    cmd += "'" + (dir / "page.jb2") + "' >'" + (dir / "log") + "' 2>&1";
    TJbig2Decoded d;
    const int rc = std::system(cmd.c_str());
    d.log = ReadText(dir / "log");
    const std::string pbm = ReadText(dir / "out.pbm");
    std::istringstream in(pbm);
    std::string magic;
    int w = 0, h = 0;
    in >> magic >> w >> h;
    in.get();
    if (rc != 0 || magic != "P4" || w <= 0 || h <= 0)
        return d;
    d.image = MakeFilled(w, h, false);
    in.read(reinterpret_cast<char*>(d.image.bits.data()), std::streamsize(d.image.bits.size()));
    d.ok = bool(in);
    return d;
}

// A one-page PDF showing the page stream as a /JBIG2Decode image (with its
// globals when there are any), for decoders that read JBIG2 only from PDF.
std::string JBIG2Pdf(const std::vector<uint8_t>& globals, const std::vector<uint8_t>& page, int width, int height)
{
    const auto stream = [](const std::string& dict, const std::vector<uint8_t>& bytes) {
        return dict + "stream\n" + std::string(bytes.begin(), bytes.end()) + "\nendstream";
    };
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    const std::string content = "q " + w + " 0 0 " + h + " 0 0 cm /Im1 Do Q";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h +
            "] /Resources << /XObject << /Im1 4 0 R >> >> /Contents 5 0 R >>",
        stream("<< /Type /XObject /Subtype /Image /Width " + w + " /Height " + h +
                   " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode" +
                   (globals.empty() ? std::string() : " /DecodeParms << /JBIG2Globals 6 0 R >>") +
                   " /Length " + std::to_string(page.size()) + " >>\n",
               page),
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    if (!globals.empty())
        objects.push_back(stream("<< /Length " + std::to_string(globals.size()) + " >>\n", globals));
    return PdfWithObjects(objects);
}

// Poppler's own JBIG2 decoder (it shares no code with jbig2dec), through
// pdfimages, which writes the decoded 1-bit image as a PBM (1 = black).
TJbig2Decoded DecodeWithPoppler(const std::vector<uint8_t>& globals, const std::vector<uint8_t>& page, int width,
                                int height)
{
    TempDir dir;
    const std::string pdf = JBIG2Pdf(globals, page, width, height);
    WriteBytes(dir / "page.pdf", std::vector<uint8_t>(pdf.begin(), pdf.end()));
    const std::string cmd = "pdfimages '" + (dir / "page.pdf") + "' '" + (dir / "img") + "' >'" + (dir / "log") +
                            "' 2>&1";
    TJbig2Decoded d;
    const int rc = std::system(cmd.c_str());
    d.log = ReadText(dir / "log");
    std::istringstream in(ReadText(dir / "img-000.pbm"));
    std::string magic;
    int w = 0, h = 0;
    in >> magic >> w >> h;
    in.get();
    if (rc != 0 || magic != "P4" || w <= 0 || h <= 0)
        return d;
    d.image = MakeFilled(w, h, false);
    in.read(reinterpret_cast<char*>(d.image.bits.data()), std::streamsize(d.image.bits.size()));
    d.ok = bool(in);
    return d;
}

TJbig2Output Encode(const std::vector<TBilevel>& pages, const TJbig2Encoder::TOptions& options)
{
    TJbig2Encoder enc(options);
    for (const TBilevel& p : pages)
        enc.AddPage(p.width, p.height, p.bits.data(), p.RowBytes());
    return enc.Finish();
}

TJbig2Output Encode(const std::vector<TBilevel>& pages, bool symbols = true)
{
    TJbig2Encoder::TOptions options;
    options.symbols = symbols;
    return Encode(pages, options);
}

void ExpectDecodesToPages(const TJbig2Output& out, const std::vector<TBilevel>& pages)
{
    ASSERT_EQ(out.pages.size(), pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "page " << i + 1);
        const TJbig2Decoded d = DecodeWithJbig2dec(out.globals, out.pages[i]);
        ASSERT_TRUE(d.ok) << d.log;
        EXPECT_EQ(d.log, "") << "jbig2dec complained";
        ASSERT_EQ(d.image.width, pages[i].width);
        ASSERT_EQ(d.image.height, pages[i].height);
        EXPECT_TRUE(SameBilevel(pages[i], d.image.bits)) << "jbig2dec decodes other pixels";
    }
}

// The segments of a stream, in order (segment numbers below 256, page
// association in one byte: what the encoder writes).
struct TSegment {
    int type;
    std::vector<uint8_t> data;
};

std::vector<TSegment> Segments(const std::vector<uint8_t>& s)
{
    std::vector<TSegment> segments;
    std::size_t p = 0;
    while (p + 6 <= s.size()) {
        const int type = s[p + 4] & 0x3F;
        const std::size_t referred = s[p + 5] >> 5;
        p += 6 + referred + 1;
        const uint32_t length = uint32_t(s[p]) << 24 | uint32_t(s[p + 1]) << 16 | uint32_t(s[p + 2]) << 8 | s[p + 3];
        p += 4;
        if (p + length > s.size())
            break;
        segments.push_back({type, std::vector<uint8_t>(s.begin() + long(p), s.begin() + long(p + length))});
        p += length;
    }
    EXPECT_EQ(p, s.size()) << "segments do not fill the stream";
    return segments;
}

std::vector<int> SegmentTypes(const std::vector<uint8_t>& s)
{
    std::vector<int> types;
    for (const TSegment& segment : Segments(s))
        types.push_back(segment.type);
    return types;
}

// The flags of the stream's text region (after its 17 bytes of region
// information); -1 without one.
int TextRegionFlags(const std::vector<uint8_t>& s)
{
    for (const TSegment& segment : Segments(s))
        if (segment.type == 6 && segment.data.size() >= 19)
            return segment.data[17] << 8 | segment.data[18];
    return -1;
}

// How many instances the stream's text region places; -1 without one.
int TextRegionInstances(const std::vector<uint8_t>& s)
{
    for (const TSegment& segment : Segments(s)) {
        if (segment.type != 6 || segment.data.size() < 19)
            continue;
        const int flags = segment.data[17] << 8 | segment.data[18];
        // Four bytes of refinement adaptive pixels follow the flags with
        // refinement template 0.
        const std::size_t at = (flags & 0x0002) && !(flags & 0x8000) ? 23 : 19;
        if (segment.data.size() < at + 4)
            return -1;
        return int(uint32_t(segment.data[at]) << 24 | uint32_t(segment.data[at + 1]) << 16 |
                   uint32_t(segment.data[at + 2]) << 8 | segment.data[at + 3]);
    }
    return -1;
}

TBilevel Checkerboard(int width, int height)
{
    TBilevel img = MakeFilled(width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = (y & 1); x < width; x += 2)
            img.Set(x, y, true);
    return img;
}

// Single black pixels far apart on white, some on the columns where 64-pixel
// words meet: white stretches are skipped in one step up to where a pixel of
// a row above enters the context, which these place everywhere.
TBilevel SparseDots(int width, int height, uint32_t seed)
{
    TBilevel img = MakeFilled(width, height, false);
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            if (rng() % 97 == 0)
                img.Set(x, y, true);
    }
    for (int x : {52, 53, 56, 57, 60, 63, 64, 67, 121, width - 1})
        img.Set(x, height / 2, true);
    return img;
}

// Text needs a QGuiApplication (for its fonts); the codec tests have none of
// their own. It is made once and left to the end of the process on purpose:
// destroyed among the static objects at exit, it crashes.
QGuiApplication& GuiApp()
{
    static int argc = 1;
    static char name[] = "test_tiffcodec";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = nullptr;
    if (!app) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QGuiApplication(argc, argv);
    }
    return *app;
}

// Lines of text drawn without anti-aliasing, thresholded to black and white.
TBilevel RenderText(const QStringList& lines, int width, int height, int pixelSize)
{
    GuiApp();
    QImage img(width, height, QImage::Format_Grayscale8);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        QFont font("DejaVu Serif");
        font.setPixelSize(pixelSize);
        font.setStyleStrategy(QFont::NoAntialias);
        p.setFont(font);
        p.setPen(Qt::black);
        int y = pixelSize + 4;
        for (const QString& line : lines) {
            p.drawText(10, y, line);
            y += pixelSize * 5 / 4;
        }
    }
    TBilevel out = MakeFilled(width, height, false);
    for (int y = 0; y < height; ++y) {
        const uchar* s = img.constScanLine(y);
        for (int x = 0; x < width; ++x)
            if (s[x] < 128)
                out.Set(x, y, true);
    }
    return out;
}

const QStringList kPageOne = {"The quick brown fox jumps over the lazy dog.", "Pack my box with five dozen liquor jugs.",
                              "Sphinx of black quartz, judge my vow: 0123456789.",
                              "How vexingly quick daft zebras jump!"};
const QStringList kPageTwo = {"The five boxing wizards jump quickly.", "Jackdaws love my big sphinx of quartz.",
                              "The quick brown fox jumps over the lazy dog again."};

} // namespace

// The test sequence of the standard's annex for the arithmetic coder: 256
// bits in one context and the bytes they code to.
TEST(Jbig2ArithEncoder, StandardTestSequence)
{
    const std::vector<uint8_t> input = {0x00, 0x02, 0x00, 0x51, 0x00, 0x00, 0x00, 0xC0, 0x03, 0x52, 0x87,
                                        0x2A, 0xAA, 0xAA, 0xAA, 0xAA, 0x82, 0xC0, 0x20, 0x00, 0xFC, 0xD7,
                                        0x9E, 0xF6, 0xBF, 0x7F, 0xED, 0x90, 0x4F, 0x46, 0xA3, 0xBF};
    const std::vector<uint8_t> expected = {0x84, 0xC7, 0x3B, 0xFC, 0xE1, 0xA1, 0x43, 0x04, 0x02, 0x20,
                                           0x00, 0x00, 0x41, 0x0D, 0xBB, 0x86, 0xF4, 0x31, 0x7F, 0xFF,
                                           0x88, 0xFF, 0x37, 0x47, 0x1A, 0xDB, 0x6A, 0xDF, 0xFF, 0xAC};
    TJbig2ArithEncoder coder;
    uint8_t cx = 0;
    for (uint8_t byte : input)
        for (int b = 7; b >= 0; --b)
            coder.Encode(cx, (byte >> b) & 1);
    EXPECT_EQ(coder.Finish(), expected);
}

// The shortcut for white and black stretches writes the same bytes as
// coding each bit on its own: long and short stretches of either bit, in
// contexts whose more probable symbol is that bit or the other, and single
// bits between them.
TEST(Jbig2ArithEncoder, RunsCodeLikeSingleBits)
{
    std::mt19937 rng(11);
    TJbig2ArithEncoder fast, slow;
    std::array<uint8_t, 4> fastCx{}, slowCx{};
    for (int step = 0; step < 20000; ++step) {
        const std::size_t c = rng() % 4;
        const int d = int(rng() % 2);
        if (rng() % 3 == 0) {
            fast.Encode(fastCx[c], d);
            slow.Encode(slowCx[c], d);
            continue;
        }
        const uint32_t count = rng() % 4 == 0 ? rng() % 70000 : rng() % 20;
        fast.EncodeRun(fastCx[c], d, count);
        for (uint32_t i = 0; i < count; ++i)
            slow.Encode(slowCx[c], d);
    }
    EXPECT_EQ(fastCx, slowCx);
    EXPECT_EQ(fast.Finish(), slow.Finish());
}

// The row pieces the generic coder codes a window from: every start pixel
// and width over rows of several lengths, including pieces that end at the
// row's last pixel, against the pixels one by one.
TEST(Jbig2Bitmap, CopyRowBitsTakesThePixelsOfTheWindow)
{
    std::mt19937 rng(5);
    for (int width : {1, 7, 8, 9, 63, 64, 65, 130}) {
        TJbig2Bitmap b(width, 1);
        for (int x = 0; x < width; ++x)
            if (rng() % 2)
                b.Set(x, 0);
        for (int x = 0; x < width; ++x)
            for (int w = 0; x + w <= width; ++w) {
                std::vector<uint8_t> dst((std::size_t(w) + 7) / 8, 0xA5);
                b.CopyRowBits(x, 0, w, dst.data());
                for (int i = 0; i < int(dst.size()) * 8; ++i) {
                    const bool bit = (dst[std::size_t(i / 8)] >> (7 - i % 8)) & 1;
                    ASSERT_EQ(bit, i < w && b.Get(x + i, 0)) << "width " << width << " x " << x << " w " << w;
                }
            }
    }
}

TEST(Jbig2Segments, PageStreamIsPageInformationThenRegionsWithoutFileHeader)
{
    const TBilevel img = MakeFilled(52, 66, false);
    const TJbig2Output out = Encode({img}, false);
    EXPECT_TRUE(out.globals.empty());
    ASSERT_EQ(out.pages.size(), 1u);
    // Segment 1, page information, no referred segments, page 1, 19 bytes:
    // 52 x 66, resolution unknown, lossless, default white, OR, not striped.
    const std::vector<uint8_t> pageInfo = {0, 0, 0, 1, 48, 0, 1, 0, 0, 0, 19, 0, 0, 0, 52, 0, 0, 0, 66,
                                           0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
    ASSERT_GE(out.pages[0].size(), pageInfo.size());
    EXPECT_EQ(std::vector<uint8_t>(out.pages[0].begin(), out.pages[0].begin() + long(pageInfo.size())), pageInfo);
    // Then one immediate generic region: no end-of-page or end-of-file
    // segments, which PDF leaves out.
    EXPECT_EQ(SegmentTypes(out.pages[0]), (std::vector<int>{48, 38}));
    const std::vector<uint8_t>& s = out.pages[0];
    const std::size_t region = pageInfo.size() + 11; // its header
    // 52 x 66 at (0, 0), OR; template 0 with typical prediction; the
    // standard adaptive pixels.
    const std::vector<uint8_t> regionStart = {0, 0, 0, 52, 0, 0, 0, 66, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x08,
                                              3, 0xFF, 0xFD, 0xFF, 2, 0xFE, 0xFE, 0xFE};
    EXPECT_EQ(std::vector<uint8_t>(s.begin() + long(region), s.begin() + long(region + regionStart.size())),
              regionStart);
    EXPECT_EQ(std::vector<uint8_t>(s.end() - 2, s.end()), (std::vector<uint8_t>{0xFF, 0xAC}));
}

TEST(Jbig2Encoder, RejectsEmptyPagesAndShortStrides)
{
    TJbig2Encoder enc;
    const std::vector<uint8_t> rows(100, 0);
    EXPECT_THROW(enc.AddPage(0, 10, rows.data(), 1), EVelmaroError);
    EXPECT_THROW(enc.AddPage(10, 0, rows.data(), 2), EVelmaroError);
    EXPECT_THROW(enc.AddPage(10, 10, nullptr, 2), EVelmaroError);
    EXPECT_THROW(enc.AddPage(17, 4, rows.data(), 2), EVelmaroError) << "17 pixels need 3 bytes a row";
}

// Generic coding given a limit (how a page tries generic coding after its
// symbol coding) gives up once past it, and otherwise changes nothing.
TEST(Jbig2Encoder, GenericCodingStopsPastItsLimit)
{
    const TBilevel img = MakeNoise(300, 100, 12);
    const TJbig2Bitmap page(img.width, img.height, img.bits.data(), img.RowBytes());
    const std::vector<uint8_t> full = TJbig2Encoder::EncodeGeneric(page);
    ASSERT_GT(full.size(), 3000u);
    EXPECT_EQ(TJbig2Encoder::EncodeGeneric(page, full.size()), full);
    EXPECT_TRUE(TJbig2Encoder::EncodeGeneric(page, full.size() / 2).empty());
}

struct TFixture {
    const char* name;
    TBilevel image;
};

// Every fixture with symbols and without; noise and the edge cases keep
// garbage in the bits past the width, which must not reach the output.
TEST(Jbig2RoundTrip, FixturesDecodeIdentically)
{
    REQUIRE_JBIG2DEC();
    const std::vector<TFixture> fixtures = {
        {"all white", MakeFilled(100, 50, false)},
        {"all black", MakeFilled(64, 30, true)},
        {"1 pixel wide", MakeNoise(1, 40, 1)},
        {"1 pixel high", MakeNoise(333, 1, 2)},
        {"width 7", MakeNoise(7, 20, 3)},
        {"width 9", MakeRunsImage(9, 30, 5, 4)},
        {"width 33", MakeRunsImage(33, 30, 12, 5)},
        {"width 2481, long runs", MakeRunsImage(2481, 24, 3000, 6)},
        {"checkerboard", Checkerboard(51, 40)},
        {"random noise", MakeNoise(301, 97, 7)},
        {"short runs", MakeRunsImage(640, 200, 12, 8)},
        {"sparse dots", SparseDots(701, 40, 9)},
    };
    for (const TFixture& f : fixtures) {
        for (bool symbols : {true, false}) {
            SCOPED_TRACE(::testing::Message() << f.name << (symbols ? ", symbols" : ", generic only"));
            ExpectDecodesToPages(Encode({f.image}, symbols), {f.image});
        }
    }
}

TEST(Jbig2RoundTrip, TextUsesSymbolsAndIsSmallerThanGeneric)
{
    REQUIRE_JBIG2DEC();
    const TBilevel page = RenderText(kPageOne, 900, 260, 28);
    const TJbig2Output symbols = Encode({page});
    const TJbig2Output generic = Encode({page}, false);
    ExpectDecodesToPages(symbols, {page});
    // Page information, its dictionary, the text region, and a generic
    // region for the components that occur once.
    EXPECT_EQ(SegmentTypes(symbols.pages[0]), (std::vector<int>{48, 0, 6, 38}));
    EXPECT_LT(symbols.pages[0].size(), generic.pages[0].size());
}

// Tall pages are coded generic in a few bands to judge whether coding the
// whole page generic can pay; clean text keeps its symbols.
TEST(Jbig2RoundTrip, TallTextPageKeepsItsSymbols)
{
    REQUIRE_JBIG2DEC();
    QStringList lines;
    for (int i = 0; i < 8; ++i)
        lines += kPageOne;
    const TBilevel page = RenderText(lines, 900, 1300, 28);
    const TJbig2Output out = Encode({page});
    ExpectDecodesToPages(out, {page});
    const std::vector<int> types = SegmentTypes(out.pages[0]);
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ((std::vector<int>{types[0], types[1], types[2]}), (std::vector<int>{48, 0, 6}));
}

TEST(Jbig2RoundTrip, OneSymbolClassNeedsNoIdBits)
{
    REQUIRE_JBIG2DEC();
    // The same glyph twelve times and nothing else: one symbol, IDs of zero bits.
    TBilevel page = MakeFilled(200, 60, false);
    const TBilevel glyph = RenderText({"x"}, 30, 40, 28);
    for (int i = 0; i < 12; ++i)
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 16; ++x)
                if ((glyph.Row(y)[(x + 10) >> 3] >> (7 - ((x + 10) & 7))) & 1)
                    page.Set(i * 16 + x, y + 10 * (i % 2), true);
    const TJbig2Output out = Encode({page});
    ExpectDecodesToPages(out, {page});
    EXPECT_EQ(SegmentTypes(out.pages[0]), (std::vector<int>{48, 0, 6}));
}

TEST(Jbig2RoundTrip, SymbolsOnSeveralPagesGoToTheGlobals)
{
    REQUIRE_JBIG2DEC();
    const std::vector<TBilevel> pages = {RenderText(kPageOne, 900, 260, 28), RenderText(kPageTwo, 900, 200, 28),
                                         MakeNoise(120, 80, 9)};
    const TJbig2Output out = Encode(pages);
    ASSERT_FALSE(out.globals.empty());
    EXPECT_EQ(SegmentTypes(out.globals), (std::vector<int>{0}));
    EXPECT_EQ(out.globals[6], 0) << "the globals' dictionary belongs to page 0";
    ExpectDecodesToPages(out, pages);
    // Coded alone, each text page carries the shared glyphs itself.
    std::size_t together = out.globals.size() + out.pages[0].size() + out.pages[1].size();
    std::size_t apart = Encode({pages[0]}).pages[0].size() + Encode({pages[1]}).pages[0].size();
    EXPECT_LT(together, apart);
    // Noise gains nothing from symbols: its page is one generic region.
    EXPECT_EQ(SegmentTypes(out.pages[2]), (std::vector<int>{48, 38}));
    // The pages are coded side by side; the streams do not depend on how.
    for (int threads : {1, 3}) {
        TJbig2Encoder::TOptions options;
        options.threads = threads;
        const TJbig2Output again = Encode(pages, options);
        EXPECT_EQ(again.globals, out.globals) << threads << " threads";
        EXPECT_EQ(again.pages, out.pages) << threads << " threads";
    }
}

// Every bilevel page of the scan corpus, each document coded as one (the
// multi-page TIFFs share a globals stream).
TEST(Jbig2RoundTrip, CorpusPagesDecodeIdentically)
{
    REQUIRE_JBIG2DEC();
    const char* singles[] = {"text/png/feyn.png",     "text/png/8071_093.3B.png", "text/png/pport_g4.png",
                             "text/png/boismort.1.png", "text/png/patent.norm.png", "mixed/png/pageseg2.png"};
    int documents = 0;
    for (const char* name : singles) {
        TBilevel page;
        if (!LoadCorpusBilevel(name, page))
            continue;
        ++documents;
        SCOPED_TRACE(name);
        const TJbig2Output out = Encode({page});
        ExpectDecodesToPages(out, {page});
    }
    for (const char* name : {"documents/bois-2-5-g4.tif", "documents/total-pages-zero.tif"}) {
        const std::vector<TBilevel> pages = LoadCorpusTiffPages(name);
        if (pages.empty())
            continue;
        ++documents;
        SCOPED_TRACE(name);
        ExpectDecodesToPages(Encode(pages), pages);
    }
    if (documents == 0)
        GTEST_SKIP() << "scan corpus not found at " << VELMARO_CORPUS_DIR;
}

namespace {

void ExpectPopplerDecodesTo(const std::vector<uint8_t>& globals, const std::vector<uint8_t>& stream,
                            const TBilevel& page)
{
    const TJbig2Decoded d = DecodeWithPoppler(globals, stream, page.width, page.height);
    ASSERT_TRUE(d.ok) << d.log;
    EXPECT_EQ(d.log, "") << "Poppler complained";
    ASSERT_EQ(d.image.width, page.width);
    ASSERT_EQ(d.image.height, page.height);
    EXPECT_TRUE(SameBilevel(page, d.image.bits)) << "Poppler decodes other pixels";
}

bool HavePdfimages()
{
    return std::system("command -v pdfimages >/dev/null 2>&1") == 0;
}

} // namespace

// The same streams read by Poppler, as a PDF reader meets them: a generic
// page, a page with its own dictionary, and pages sharing a globals stream.
TEST(Jbig2RoundTrip, PopplerDecodesTheStreamsInAPdf)
{
    if (!HavePdfimages())
        GTEST_SKIP() << "pdfimages (poppler-utils) is not installed";
    const std::vector<TBilevel> pages = {RenderText(kPageOne, 900, 260, 28), RenderText(kPageTwo, 900, 200, 28),
                                         MakeNoise(121, 80, 9)};
    const TJbig2Output shared = Encode(pages);
    const TJbig2Output alone = Encode({pages[0]});
    ASSERT_FALSE(shared.globals.empty());
    {
        SCOPED_TRACE("text page with its own dictionary");
        ExpectPopplerDecodesTo(alone.globals, alone.pages[0], pages[0]);
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "page " << i + 1 << " of three sharing globals");
        ExpectPopplerDecodesTo(shared.globals, shared.pages[i], pages[i]);
    }
}

// Real pages through Poppler: the clean patent page (symbols in its own
// dictionary) and the fax document (symbols in globals shared by three pages).
TEST(Jbig2RoundTrip, PopplerDecodesCorpusPages)
{
    if (!HavePdfimages())
        GTEST_SKIP() << "pdfimages (poppler-utils) is not installed";
    TBilevel patent;
    const std::vector<TBilevel> fax = LoadCorpusTiffPages("documents/total-pages-zero.tif");
    if (!LoadCorpusBilevel("text/png/patent.norm.png", patent) || fax.empty())
        GTEST_SKIP() << "scan corpus not found at " << VELMARO_CORPUS_DIR;
    {
        SCOPED_TRACE("patent");
        const TJbig2Output out = Encode({patent});
        ExpectPopplerDecodesTo(out.globals, out.pages[0], patent);
    }
    const TJbig2Output out = Encode(fax);
    ASSERT_FALSE(out.globals.empty());
    for (std::size_t i = 0; i < fax.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "total-pages-zero page " << i + 1);
        ExpectPopplerDecodesTo(out.globals, out.pages[i], fax[i]);
    }
}

namespace {

// Text as a scanner gives it: one in 25 of the pixels on the glyphs' edges
// flipped at random, so hardly two instances of a letter are the same pixel
// for pixel.
TBilevel ScannedText(const QStringList& lines, int width, int height, int pixelSize, uint32_t seed)
{
    const TBilevel clean = RenderText(lines, width, height, pixelSize);
    const auto black = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && ((clean.Row(y)[x >> 3] >> (7 - (x & 7))) & 1);
    };
    TBilevel out = clean;
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool b = black(x, y);
            const bool edge = b != black(x + 1, y) || b != black(x - 1, y) || b != black(x, y + 1) || b != black(x, y - 1);
            if (edge && rng() % 25 == 0)
                out.Set(x, y, !b);
        }
    }
    return out;
}

// An upright ellipse of 25 x 33 pixels with its top-left corner at (left, top).
void DrawBlob(TBilevel& page, int left, int top)
{
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 25; ++x)
            if ((x - 12) * (x - 12) * 256 + (y - 16) * (y - 16) * 144 <= 144 * 256)
                page.Set(left + x, top + y, true);
}

// Decoded alike by jbig2dec and by Poppler.
void ExpectBothDecodeTo(const TJbig2Output& out, const TBilevel& page)
{
    ExpectDecodesToPages(out, {page});
    if (HavePdfimages())
        ExpectPopplerDecodesTo(out.globals, out.pages[0], page);
}

} // namespace

// Scanned text: near matches are refined from one symbol per class, with
// either refinement template. (Whether that beats generic coding of a page
// of random edge noise is left to the benchmark on real scans.)
TEST(Jbig2RoundTrip, ScannedTextRefinesNearMatchesFromTheirSymbol)
{
    REQUIRE_JBIG2DEC();
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines += kPageOne;
    const TBilevel page = ScannedText(lines, 700, 48 * 25 + 20, 20, 5);
    for (int refinementTemplate : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "refinement template " << refinementTemplate);
        TJbig2Encoder::TOptions options;
        options.refinementTemplate = refinementTemplate;
        options.keepSymbolCoding = true;
        const TJbig2Output out = Encode({page}, options);
        ExpectBothDecodeTo(out, page);
        const std::vector<int> types = SegmentTypes(out.pages[0]);
        ASSERT_GE(types.size(), 3u);
        EXPECT_EQ((std::vector<int>{types[0], types[1], types[2]}), (std::vector<int>{48, 0, 6}));
        const int flags = TextRegionFlags(out.pages[0]);
        EXPECT_TRUE(flags & 0x0002) << "no refinement";
        EXPECT_EQ((flags >> 15) & 1, refinementTemplate);
    }
}

// One blob and variants of it a pixel or two narrower, wider, shorter or
// taller, some grown on the left or the top (so the symbol sits off the
// centre), each coded against the blob: the reference offsets, halves of
// odd and negative size differences included, as the decoders read them.
TEST(Jbig2RoundTrip, NearMatchesOfOtherSizesDecodeIdentically)
{
    REQUIRE_JBIG2DEC();
    TBilevel page = MakeFilled(520, 60, false);
    const auto clearColumn = [&](int x, int top) {
        for (int y = top; y < top + 33; ++y)
            page.Set(x, y, false);
    };
    const auto clearRow = [&](int left, int y) {
        for (int x = left; x < left + 25; ++x)
            page.Set(x, y, false);
    };
    int left = 5;
    const auto next = [&] {
        const int l = left;
        left += 40;
        DrawBlob(page, l, 12);
        return l;
    };
    next();                               // the symbol
    next();                               // the same again
    clearColumn(next() + 24, 12);         // one narrower
    int l = next();                       // two narrower
    clearColumn(l, 12);
    clearColumn(l + 24, 12);
    clearRow(next(), 12);                 // one shorter, from the top
    clearRow(next(), 44);                 // one shorter, from the bottom
    page.Set(next() - 1, 28, true);       // one wider, on the left
    l = next();                           // one wider and taller, left and top
    page.Set(l - 1, 28, true);
    page.Set(l + 12, 11, true);
    l = next();                           // two taller
    page.Set(l + 12, 11, true);
    page.Set(l + 12, 45, true);
    l = next();                           // two wider, on the right
    page.Set(l + 25, 28, true);
    page.Set(l + 26, 28, true);
    for (int refinementTemplate : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "refinement template " << refinementTemplate);
        TJbig2Encoder::TOptions options;
        options.refinementTemplate = refinementTemplate;
        options.keepSymbolCoding = true; // eleven blobs code smaller generic
        const TJbig2Output out = Encode({page}, options);
        EXPECT_EQ(SegmentTypes(out.pages[0]), (std::vector<int>{48, 0, 6})) << "every blob a symbol instance";
        EXPECT_TRUE(TextRegionFlags(out.pages[0]) & 0x0002) << "no refinement";
        ExpectBothDecodeTo(out, page);
    }
}

// A glyph met once that differs from a repeated one by more than the margin
// of a class but less than twice it (here a hole of about a fifth and a
// quarter of its black pixels) is refined from that one's symbol rather than
// left to the generic region: the text region places every blob.
TEST(Jbig2RoundTrip, AGlyphMetOnceIsRefinedFromTheNearestSymbol)
{
    REQUIRE_JBIG2DEC();
    TBilevel page = MakeFilled(260, 60, false);
    for (int i = 0; i < 6; ++i)
        DrawBlob(page, 5 + 40 * i, 12);
    for (int y = 9; y < 23; ++y) // the hole, in the last blob
        for (int x = 8; x < 16; ++x)
            page.Set(205 + x, 12 + y, false);
    TJbig2Encoder::TOptions options;
    options.keepSymbolCoding = true;
    const TJbig2Output out = Encode({page}, options);
    EXPECT_EQ(SegmentTypes(out.pages[0]), (std::vector<int>{48, 0, 6})) << "a blob left to a generic region";
    EXPECT_EQ(TextRegionInstances(out.pages[0]), 6);
    EXPECT_TRUE(TextRegionFlags(out.pages[0]) & 0x0002) << "no refinement";
    ExpectBothDecodeTo(out, page);
}
