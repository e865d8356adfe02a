// The export over small page files made here: order, naming and counter,
// page steps, formats, failures and cancelling.
#include "BmpPageFile.h"
#include "SaveToPdf.h"
#include "TExportStream.h"
#include "TIEBitmap.h"
#include "TPageLimits.h"
#include "TPageLoader.h"
#include "TScanInfoList.h"
#include "TestSupport.h"
#include "VelmaroError.h"

#include <QImage>

#include <fstream>
#include <set>

#include <tiffio.h>

namespace fs = std::filesystem;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A 24-bit page whose pixels encode their own position and the page number.
TIEBitmap PositionPage(int w, int h, int number)
{
    TIEBitmap b(w, h, TIEPixelFormat::ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetRGB(x, y, uint32_t(number) << 16 | uint32_t(x) << 8 | uint32_t(y));
    b.DpiX = b.DpiY = 300;
    return b;
}

class ExportTest : public ::testing::TestWithParam<int> {
protected:
    // Writes `count` page files 0.bmp .. and a record for each.
    void MakePages(int count, int w = 120, int h = 80)
    {
        for (int i = 0; i < count; ++i) {
            const std::string path = FPages / (std::to_string(i) + ".bmp");
            SaveBmpPageFile(PositionPage(w, h, i + 1), Q(path));
            TScanInfo& r = FRecords.AddNew();
            r.SetMultiPageFilePath(Q(path));
            r.CropPos() = TRectangle(0, 0, w, h);
            r.SetWidth(w);
            r.SetHeight(h);
        }
    }

    TExportNaming Naming(const std::string& base)
    {
        TExportNaming n;
        n.Folder = FOut.Path();
        n.Name.BaseName = base;
        n.Clock = [] { return TNameDateTime{2026, 3, 5, 9, 7}; };
        return n;
    }

    std::vector<std::string> OutputNames() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(FOut.Path())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The page number stamped into an output page (red channel of a pixel).
    static int PageNumberOf(const std::string& path, int index = 0)
    {
        const TIEBitmap b = LoadPage(Q(path), index);
        return int(b.GetRGB(b.Width() / 2, b.Height() / 2) >> 16);
    }

    TExportSettings Settings(const char* ext, const char* color, bool multi)
    {
        TExportSettings s;
        s.SaveFileEXT = ext;
        s.SaveColorPaper = color;
        s.SaveMultiPage = multi;
        s.curPDF_Compression = ioPDF_LZW; // lossless, so page numbers survive
        s.TIFFColorIndex = std::string(color) == "BW" ? 0 : std::string(color) == "GREY" ? 1 : 2;
        s.TIFFCompressionItem = "LZW";
        s.Threads = GetParam(); // on the calling thread, or one page ahead on a worker
        return s;
    }

    TempDir FPages, FOut;
    TScanInfoList FRecords;
};

} // namespace

TEST_P(ExportTest, OnePdfForThreePagesAdvancesTheCounterOnce)
{
    MakePages(3);
    const TExportResult r = SaveToPdf(FRecords, {0, 1, 2}, Settings(".pdf", "COLOR", true), Naming("scan09"));
    EXPECT_EQ(r.Files, std::vector<std::string>{FOut / "scan09.pdf"});
    EXPECT_EQ(r.BaseName, "scan10");
    EXPECT_EQ(PageCountOf(Q(FOut / "scan09.pdf")), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(PageNumberOf(FOut / "scan09.pdf", i), i + 1);
}

TEST_P(ExportTest, PerPageFilesFollowTheCounterAndTheGivenOrder)
{
    MakePages(4);
    // Pages 3, 1 and 4 are checked, in this list order; page 2 is not.
    const TExportResult r = SaveToPdf(FRecords, {2, 0, 3}, Settings(".pdf", "COLOR", false), Naming("scan09"));
    EXPECT_EQ(OutputNames(), (std::vector<std::string>{"scan09.pdf", "scan10.pdf", "scan11.pdf"}));
    EXPECT_EQ(r.BaseName, "scan12");
    EXPECT_EQ(PageNumberOf(FOut / "scan09.pdf"), 3);
    EXPECT_EQ(PageNumberOf(FOut / "scan10.pdf"), 1);
    EXPECT_EQ(PageNumberOf(FOut / "scan11.pdf"), 4);
}

TEST_P(ExportTest, JpegAndPngAreAlwaysOneFilePerPage)
{
    MakePages(3);
    SaveToPdf(FRecords, {0, 1, 2}, Settings(".png", "COLOR", true), Naming("image"));
    SaveToPdf(FRecords, {0, 1}, Settings(".jpeg", "GREY", true), Naming("photo"));
    EXPECT_EQ(OutputNames(), (std::vector<std::string>{"image [1].png", "image [2].png", "image.png",
                                                        "photo [1].jpeg", "photo.jpeg"}));
    EXPECT_EQ(PageNumberOf(FOut / "image [2].png"), 3);
}

TEST_P(ExportTest, NameCarriesDateTimeAndPageCount)
{
    MakePages(2);
    TExportNaming n = Naming("scan");
    n.Name.UseDateTime = true;
    n.Name.UseNumberPages = true;
    SaveToPdf(FRecords, {0, 1}, Settings(".tif", "COLOR", true), n);
    EXPECT_EQ(OutputNames(), std::vector<std::string>{"scan_050326_0907_2 pages.tif"});
}

TEST_P(ExportTest, PageStepsTurnCropAdjustAndConvert)
{
    MakePages(1, 200, 100);
    TScanInfo& r = FRecords.Items(0);
    TExportSettings s = Settings(".png", "COLOR", false);

    // Crop 100 x 50 at (10, 20): columns 10..109, rows 20..69.
    s.Crop = true;
    r.CropPos() = TRectangle(10, 20, 100, 50);
    SaveToPdf(FRecords, {0}, s, Naming("crop"));
    QImage img(Q(FOut / "crop.png"));
    ASSERT_EQ(img.size(), QSize(100, 50));
    EXPECT_EQ(img.pixel(0, 0), qRgb(1, 10, 20));
    EXPECT_EQ(img.pixel(99, 49), qRgb(1, 109, 69));

    // Crop off: the whole page, even with a frame set.
    s.Crop = false;
    SaveToPdf(FRecords, {0}, s, Naming("whole"));
    EXPECT_EQ(QImage(Q(FOut / "whole.png")).size(), QSize(200, 100));

    // A left turn, then the frame in turned coordinates.
    r.SetRotate(90);
    s.Crop = true;
    r.CropPos() = TRectangle(0, 0, 100, 200);
    SaveToPdf(FRecords, {0}, s, Naming("turned"));
    img = QImage(Q(FOut / "turned.png"));
    ASSERT_EQ(img.size(), QSize(100, 200));
    EXPECT_EQ(img.pixel(0, 0), qRgb(1, 199, 0)); // the top-right corner came to the top left
    r.SetRotate(0);
    s.Crop = false;

    // Brightness only when the record says so.
    r.SetBrightness(512);
    SaveToPdf(FRecords, {0}, s, Naming("flag-off"));
    EXPECT_EQ(QImage(Q(FOut / "flag-off.png")).pixel(5, 5), qRgb(1, 5, 5));
    r.SetContrastBrightnessZERRO(1);
    SaveToPdf(FRecords, {0}, s, Naming("flag-on"));
    EXPECT_EQ(QImage(Q(FOut / "flag-on.png")).pixel(5, 5), qRgb(255, 255, 255));
    r.SetBrightness(0);
    r.SetContrastBrightnessZERRO(0);

    // Black and white: a 1-bit PNG (page pixels are dark, so black).
    s.SaveColorPaper = "BW";
    s.ConvertToBWThreshold = 128;
    SaveToPdf(FRecords, {0}, s, Naming("bw"));
    img = QImage(Q(FOut / "bw.png"));
    EXPECT_EQ(img.depth(), 1);
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
}

TEST_P(ExportTest, EditedCopyIsNotTurnedAgain)
{
    MakePages(1, 30, 10);
    TScanInfo& r = FRecords.Items(0);
    r.SetRotate(90);
    r.SetBrushYES(true);
    TempDir tmp;
    SaveBmpPageFile(PositionPage(10, 30, 9), Q(tmp / "0.bmp")); // already turned, painted
    TExportSettings s = Settings(".png", "COLOR", false);
    s.PathTmp = tmp.Path() + "/";
    SaveToPdf(FRecords, {0}, s, Naming("edited"));
    const QImage img(Q(FOut / "edited.png"));
    EXPECT_EQ(img.size(), QSize(10, 30));
    EXPECT_EQ(qRed(img.pixel(0, 0)), 9);
}

TEST_P(ExportTest, OneTiffOfMixedPagesCarriesResolutionAndCompressionOnEveryPage)
{
    MakePages(1);
    TIEBitmap mono(64, 40, TIEPixelFormat::ie1g);
    mono.SetBit(3, 3, false);
    SaveBmpPageFile(mono, Q(FPages / "mono.bmp"));
    FRecords.AddNew().SetMultiPageFilePath(Q(FPages / "mono.bmp"));
    TExportSettings s = Settings(".tif", "BW", true);
    s.TIFFCompressionItem = "G4FAX";
    s.SaveDPI = 300;
    SaveToPdf(FRecords, {0, 1}, s, Naming("fax"));
    TIFF* t = TIFFOpen((FOut / "fax.tif").c_str(), "r");
    ASSERT_TRUE(t);
    int pages = 0;
    do {
        uint16_t compression = 0, bps = 0;
        float xres = 0;
        TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &bps);
        TIFFGetField(t, TIFFTAG_XRESOLUTION, &xres);
        EXPECT_EQ(compression, COMPRESSION_CCITTFAX4);
        EXPECT_EQ(bps, 1);
        EXPECT_EQ(xres, 300.0f);
        ++pages;
    } while (TIFFReadDirectory(t));
    TIFFClose(t);
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(LoadPage(Q(FOut / "fax.tif"), 1), mono); // bit for bit
}

TEST(ExportTables, TiffCompressionByColourAndItem)
{
    struct {
        int color;
        const char* item;
        TIOTIFFCompression expected;
    } cases[] = {
        {0, "UNCOMPRESSED", ioTIFF_UNCOMPRESSED}, {0, "G4FAX", ioTIFF_G4FAX}, {0, "G3Fax", ioTIFF_G3FAX1D},
        {0, "LZW", ioTIFF_LZW},                   {0, "JPEG", ioTIFF_UNCOMPRESSED},
        {1, "JPEG", ioTIFF_JPEG},                 {2, "LZW", ioTIFF_LZW},     {2, "UNCOMPRESSED", ioTIFF_UNCOMPRESSED},
        {2, "G4FAX", ioTIFF_UNCOMPRESSED},        {-1, "LZW", ioTIFF_UNCOMPRESSED}, {1, "", ioTIFF_UNCOMPRESSED},
    };
    for (const auto& c : cases) EXPECT_EQ(TIFFCompressionFor(c.color, c.item), c.expected) << c.color << c.item;
}

TEST_P(ExportTest, AFailingPageKeepsEarlierFilesAndLeavesNoPartialFile)
{
    MakePages(3);
    FRecords.Items(1).SetMultiPageFilePath(Q(FPages / "gone.bmp"));
    // Per page: the first file stays, nothing else appears.
    try {
        SaveToPdf(FRecords, {0, 1, 2}, Settings(".pdf", "COLOR", false), Naming("p"));
        ADD_FAILURE() << "no error";
    } catch (const EVelmaroError& e) {
        EXPECT_EQ(e.Path(), FPages / "gone.bmp");
    }
    EXPECT_EQ(OutputNames(), std::vector<std::string>{"p.pdf"});

    // One file: an existing file of that name is left as it was.
    for (const char* ext : {".pdf", ".tif"}) {
        const std::string name = std::string("doc") + ext;
        std::ofstream(FOut / name) << "old";
        EXPECT_THROW(SaveToPdf(FRecords, {0, 1, 2}, Settings(ext, "COLOR", true), Naming("doc")), EVelmaroError);
        std::ifstream in(FOut / name);
        std::string text;
        in >> text;
        EXPECT_EQ(text, "old") << ext;
    }
    EXPECT_EQ(OutputNames(), (std::vector<std::string>{"doc.pdf", "doc.tif", "p.pdf"}));
}

TEST_P(ExportTest, AWriterErrorNamesTheSourceFileAndPage)
{
    // Wider than libjpeg can code; the page limits are raised so that the
    // page reaches the writer, whose own message names no file.
    struct TRestore {
        TPageLimits old = TPageLimits::Current();
        ~TRestore() { TPageLimits::SetCurrent(old); }
    } restore;
    TPageLimits wide;
    wide.MaxSide = 100000;
    TPageLimits::SetCurrent(wide);
    MakePages(1, 70000, 1);
    TExportSettings s = Settings(".pdf", "GREY", false);
    s.curPDF_Compression = ioPDF_JPEG;
    try {
        SaveToPdf(FRecords, {0}, s, Naming("wide"));
        ADD_FAILURE() << "a page of 70000 pixels was written as JPEG";
    } catch (const EVelmaroError& e) {
        EXPECT_EQ(e.Path(), FPages / "0.bmp") << e.what();
        EXPECT_NE(std::string(e.what()).find("(writing page 1)"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(OutputNames().empty());
}

TEST_P(ExportTest, ACounterThatCannotAdvanceNeverOverwritesAPageJustWritten)
{
    MakePages(2);
    EXPECT_THROW(SaveToPdf(FRecords, {0, 1}, Settings(".png", "COLOR", false), Naming("x2147483647")),
                 EVelmaroError);
    EXPECT_EQ(OutputNames(), std::vector<std::string>{"x2147483647.png"});
    EXPECT_EQ(PageNumberOf(FOut / "x2147483647.png"), 1);
}

TEST_P(ExportTest, APageWordThatWouldLeaveTheFolderIsRefused)
{
    MakePages(1);
    TExportNaming n = Naming("scan");
    n.Name.UseNumberPages = true;
    n.Name.PagesWord = "/../../escape";
    EXPECT_THROW(SaveToPdf(FRecords, {0}, Settings(".pdf", "COLOR", true), n), EVelmaroError);
    EXPECT_TRUE(OutputNames().empty());
}

TEST_P(ExportTest, CancelStopsAfterTheCurrentFileOrDropsTheDocument)
{
    MakePages(3);
    int polls = 0;
    TExportCallbacks cb;
    cb.Cancelled = [&] { return ++polls > 1; }; // cancel once the first page is under way
    std::vector<std::pair<int, int>> progress;
    cb.Progress = [&](int page, int total) { progress.emplace_back(page, total); };

    TExportResult r = SaveToPdf(FRecords, {0, 1, 2}, Settings(".png", "COLOR", false), Naming("c"), cb);
    EXPECT_TRUE(r.Cancelled);
    EXPECT_EQ(OutputNames(), std::vector<std::string>{"c.png"});
    EXPECT_EQ(r.BaseName, "c [1]");
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}}));

    polls = 0;
    for (const char* ext : {".pdf", ".tif"}) {
        polls = 0;
        r = SaveToPdf(FRecords, {0, 1, 2}, Settings(ext, "COLOR", true), Naming("doc"), cb);
        EXPECT_TRUE(r.Cancelled);
        EXPECT_TRUE(r.Files.empty());
        EXPECT_EQ(r.BaseName, "doc");
    }
    EXPECT_EQ(OutputNames(), std::vector<std::string>{"c.png"});
}

// Pages of a count known only at the end (a feeder scan): the one-file
// document is named when it is complete, with its page count; abandoning it
// leaves nothing, not even the provisional file.
TEST_P(ExportTest, StreamOfUnknownLengthNamesTheDocumentAtTheEnd)
{
    TExportNaming n = Naming("scan");
    n.Name.UseNumberPages = true;
    std::set<std::string> finished;
    for (const char* ext : {".tif", ".pdf"}) {
        std::vector<std::string> reported;
        TExportCallbacks cb;
        cb.FileWritten = [&](const std::string& path) { reported.push_back(path); };
        TExportStream out(Settings(ext, "COLOR", true), n, cb, TExportStream::UnknownCount);
        for (int i = 1; i <= 3; ++i) {
            out.AddPage(PositionPage(40, 30, i));
            EXPECT_TRUE(reported.empty());
        }
        // Nothing under an output name meanwhile (a TIFF may grow under a hidden one).
        for (const std::string& name : OutputNames()) {
            if (!finished.count(name)) {
                EXPECT_EQ(name.rfind(".velmaro-unfinished-", 0), 0u) << name;
            }
        }
        const TExportResult r = out.Finish();
        TFileNameParts parts = n.Name;
        parts.Extension = ext;
        parts.PageCount = 3;
        const std::string path = FOut / ComposeFileName(parts, n.Clock());
        EXPECT_NE(path.find("3 pages"), std::string::npos) << path;
        EXPECT_EQ(r.Files, std::vector<std::string>{path});
        EXPECT_EQ(reported, std::vector<std::string>{path});
        EXPECT_EQ(PageCountOf(Q(path)), 3);
        EXPECT_EQ(PageNumberOf(path, 2), 3);
        finished.insert(fs::path(path).filename().string());
    }
    EXPECT_EQ(OutputNames().size(), 2u);

    for (const char* ext : {".tif", ".pdf"}) {
        TExportStream out(Settings(ext, "COLOR", true), Naming("dropped"), {}, TExportStream::UnknownCount);
        out.AddPage(PositionPage(40, 30, 1));
        const TExportResult r = out.Abandon();
        EXPECT_TRUE(r.Files.empty());
    }
    {
        TExportStream out(Settings(".tif", "COLOR", true), Naming("destroyed"), {}, TExportStream::UnknownCount);
        out.AddPage(PositionPage(40, 30, 1));
    }
    EXPECT_EQ(OutputNames(), std::vector<std::string>(finished.begin(), finished.end()));

    // No pages: no file.
    TExportStream none(Settings(".pdf", "COLOR", true), Naming("none"), {}, TExportStream::UnknownCount);
    EXPECT_TRUE(none.Finish().Files.empty());
}

TEST_P(ExportTest, StreamOfUnknownLengthWritesPerPageFilesAsPagesArrive)
{
    TExportStream out(Settings(".png", "GREY", false), Naming("page1"), {}, TExportStream::UnknownCount);
    out.AddPage(PositionPage(40, 30, 1));
    EXPECT_EQ(OutputNames(), std::vector<std::string>{"page1.png"});
    out.AddPage(PositionPage(40, 30, 2));
    const TExportResult r = out.Finish();
    EXPECT_EQ(OutputNames(), (std::vector<std::string>{"page1.png", "page2.png"}));
    EXPECT_EQ(r.BaseName, "page3");
}

INSTANTIATE_TEST_SUITE_P(Threads, ExportTest, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "OneThread" : "PageAhead"; });
