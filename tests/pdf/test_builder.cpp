// Whole documents from the builder: byte-exact files, the image encodings
// and their dictionaries, saving and what a failed save leaves behind.
#include "PdfFixtures.h"
#include "PdfTestSupport.h"
#include "TIEPDFBuilder.h"
#include "TStream.h"
#include "VelmaroError.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <csignal>
#include <regex>
#include <sys/resource.h>
#include <unistd.h>

using namespace pdftest;

namespace {

// Group 4 data of the bitmap's stored bits, encoded by libtiff: the
// independent source of the image bytes in the byte-exact file.
std::string LibtiffG4(const TIEBitmap& b)
{
    TempDir dir;
    const std::string path = dir / "g4.tif";
    TIFF* t = TIFFOpen(path.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(b.Width()));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(b.Height()));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(b.Height()));
    std::vector<uint8_t> row(b.RowBytes());
    for (int y = 0; y < b.Height(); ++y) {
        std::copy_n(b.Scanline(y), row.size(), row.begin());
        TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
    }
    TIFFClose(t);
    t = TIFFOpen(path.c_str(), "r");
    std::string raw(std::size_t(TIFFRawStripSize(t, 0)), '\0');
    TIFFReadRawStrip(t, 0, raw.data(), tmsize_t(raw.size()));
    TIFFClose(t);
    return raw;
}

// Appends "N 0 obj" + body + endobj and records the offset for the xref.
struct ExpectedFile {
    std::string bytes = "%PDF-1.4\n%\xC8\xD2\xF0\xFE\n";
    std::vector<std::size_t> offsets;
    void Object(const std::string& body)
    {
        offsets.push_back(bytes.size());
        bytes += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    }
    void Finish(const std::string& id)
    {
        const std::size_t x = bytes.size();
        bytes += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
        for (std::size_t o : offsets) {
            const std::string d = std::to_string(o);
            bytes += std::string(10 - d.size(), '0') + d + " 00000 n \n";
        }
        bytes += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + "\n/Root 1 0 R\n/Info 3 0 R\n/ID [" + id +
                 " " + id + "]>>\nstartxref\n" + std::to_string(x) + "\n%%EOF\n";
    }
};

const std::string kInfo = "<< /CreationDate (D:20240131174502+03'00')\n/ModDate (D:20240131174502+03'00')\n>>";

std::string Save(TIEPDFBuilder& b)
{
    TMemoryStream s;
    b.SaveToStream(s);
    return s.AsString();
}

// The dictionary text of the first image XObject in a file.
std::string ImageDict(const std::string& pdf)
{
    const std::size_t at = pdf.find("<< /Type /XObject\n/Subtype /Image");
    if (at == std::string::npos) return {};
    return pdf.substr(at, pdf.find("\nstream\n", at) - at);
}

std::vector<std::string> OpenTempFilesIn(const fs::path& dir)
{
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const auto target = fs::read_symlink(e.path(), ec).string();
        if (!ec && target.rfind(dir.string() + "/", 0) == 0) found.push_back(target);
    }
    return found;
}

// Points TMPDIR at a private folder for the life of the object.
struct PrivateTmpDir {
    TempDir dir;
    std::string old;
    bool had;
    PrivateTmpDir()
    {
        const char* o = std::getenv("TMPDIR");
        had = o != nullptr;
        if (had) old = o;
        ::setenv("TMPDIR", dir.Path().c_str(), 1);
    }
    ~PrivateTmpDir()
    {
        if (had) ::setenv("TMPDIR", old.c_str(), 1);
        else ::unsetenv("TMPDIR");
    }
};

// Lowers the file-size limit so writes past `bytes` fail as on a full disk.
struct FileSizeLimit {
    rlimit old{};
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit lim = old;
        lim.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old); }
};

} // namespace

TEST(PDFBuilder, OneA4Group4PageIsWrittenByteForByte)
{
    const TIEBitmap page = MakeBilevelPage(2480, 3508);
    TIEPDFBuilder b;
    FixSeams(b);
    TIOParams p = ExportParams(ioPDF_G4FAX);
    EXPECT_EQ(b.AddPageWithImage(page, p), 0);
    EXPECT_EQ(p.BitsPerSample, 1);
    EXPECT_EQ(p.SamplesPerPixel, 1);
    const std::string actual = Save(b);

    const std::string g4 = LibtiffG4(page);
    const std::string content = "\nq\n1. 0. 0. 1. 297.50 421.00 cm\n595.00 0. 0. 842.00 0. 0. cm\n"
                                "1. 0. 0. 1. -0.50 -0.50 cm\n/GSF255 gs\n/lm0 Do\nQ";
    ASSERT_EQ(content.size(), 108u);
    ExpectedFile e;
    e.Object("<< /Type /Catalog\n/Pages 7 0 R\n>>");
    e.Object("<< /ProcSet [/PDF /ImageB ]\n/XObject << /lm0 6 0 R\n>>\n/Font << >>\n"
             "/ExtGState << /GSF255 << /ca 1\n>>\n>>\n>>");
    e.Object(kInfo);
    e.Object("<< /Length 108\n>>\nstream\n" + content + "\nendstream");
    e.Object("<< /Type /Page\n/Resources 2 0 R\n/MediaBox [0 0 595 842 ]\n/Contents 4 0 R\n/Parent 7 0 R\n>>");
    e.Object("<< /Type /XObject\n/Subtype /Image\n/Length " + std::to_string(g4.size()) +
             "\n/Filter /CCITTFaxDecode\n/DecodeParms << /K -1\n/BlackIs1 true\n/Columns 2480\n/Rows 3508\n"
             "/EndOfLine false\n/Uncompressed true\n/EncodedByteAlign false\n/EndOfBlock false\n>>\n"
             "/ColorSpace /DeviceGray\n/BitsPerComponent 1\n/Width 2480\n/Height 3508\n>>\nstream\n" +
             g4 + "\nendstream");
    e.Object("<< /Type /Pages\n/Kids [5 0 R ]\n/Count 1\n>>");
    e.Finish(FixedIDText());
    // The offsets the format fixes for the first four objects.
    ASSERT_EQ((std::vector<std::size_t>(e.offsets.begin(), e.offsets.begin() + 4)),
              (std::vector<std::size_t>{15, 64, 185, 281}));

    ASSERT_EQ(actual.size(), e.bytes.size());
    EXPECT_TRUE(actual == e.bytes) << "first difference at byte "
                                   << std::mismatch(actual.begin(), actual.end(), e.bytes.begin()).first - actual.begin();
}

TEST(PDFBuilder, TwoPagesShareOneResourceDictionaryAndOnePageTree)
{
    // Page 1: a 10 x 3 raw image centred on A4. Page 2: a 16 x 2 run-length
    // image on "Auto" paper (10 x 1 points), so it is shrunk to 8 x 1.
    TIEBitmap small(10, 3, TIEPixelFormat::ie1g);
    small.SetBit(0, 0, false);
    small.SetBit(9, 2, false);
    TIEBitmap wide(16, 2, TIEPixelFormat::ie1g);
    for (int x = 0; x < 8; ++x) wide.SetBit(x, 1, false);

    TIEPDFBuilder b;
    FixSeams(b);
    TIOParams p1 = ExportParams(ioPDF_UNCOMPRESSED);
    TIOParams p2 = ExportParams(ioPDF_RLE, 0, 0);
    EXPECT_EQ(b.AddPageWithImage(small, p1), 0);
    EXPECT_EQ(b.AddPageWithImage(wide, p2), 1);
    EXPECT_EQ(b.PageCount(), 2);
    const std::string actual = Save(b);

    ExpectedFile e;
    e.Object("<< /Type /Catalog\n/Pages 10 0 R\n>>");
    e.Object("<< /ProcSet [/PDF /ImageB ]\n/XObject << /lm0 6 0 R\n/lm1 9 0 R\n>>\n/Font << >>\n"
             "/ExtGState << /GSF255 << /ca 1\n>>\n>>\n>>");
    e.Object(kInfo);
    const std::string c1 = "\nq\n1. 0. 0. 1. 297.00 421.50 cm\n10.00 0. 0. 3.00 0. 0. cm\n"
                           "1. 0. 0. 1. -0.50 -0.50 cm\n/GSF255 gs\n/lm0 Do\nQ";
    e.Object("<< /Length " + std::to_string(c1.size()) + "\n>>\nstream\n" + c1 + "\nendstream");
    e.Object("<< /Type /Page\n/Resources 2 0 R\n/MediaBox [0 0 595 842 ]\n/Contents 4 0 R\n/Parent 10 0 R\n>>");
    e.Object("<< /Type /XObject\n/Subtype /Image\n/Length 6\n/ColorSpace /DeviceGray\n/BitsPerComponent 1\n"
             "/Width 10\n/Height 3\n>>\nstream\n\x7F\xC0\xFF\xC0\xFF\x80\nendstream");
    const std::string c2 = "\nq\n1. 0. 0. 1. 5.00 0.50 cm\n8.00 0. 0. 1.00 0. 0. cm\n"
                           "1. 0. 0. 1. -0.50 -0.50 cm\n/GSF255 gs\n/lm1 Do\nQ";
    e.Object("<< /Length " + std::to_string(c2.size()) + "\n>>\nstream\n" + c2 + "\nendstream");
    e.Object("<< /Type /Page\n/Resources 2 0 R\n/MediaBox [0 0 10 1 ]\n/Contents 7 0 R\n/Parent 10 0 R\n>>");
    e.Object(std::string("<< /Type /XObject\n/Subtype /Image\n/Length 6\n/Filter [/RunLengthDecode ]\n"
                         "/ColorSpace /DeviceGray\n/BitsPerComponent 1\n/Width 16\n/Height 2\n>>\nstream\n") +
             std::string("\xFF\xFF\x01\x00\xFF\x80", 6) + "\nendstream");
    e.Object("<< /Type /Pages\n/Kids [5 0 R 8 0 R ]\n/Count 2\n>>");
    e.Finish(FixedIDText());
    ASSERT_EQ(e.offsets.size(), 10u);
    EXPECT_EQ(actual, e.bytes);
}

TEST(PDFBuilder, ImageEncodingsFillTheirDictionaries)
{
    struct Case {
        const char* what;
        bool bilevel;
        TIOPDFCompression asked, recorded;
        std::string keys; // between Length and Width
    };
    const std::string ccitt = "/Filter /CCITTFaxDecode\n/DecodeParms << /K %K\n/BlackIs1 true\n/Columns 21\n/Rows 5\n"
                              "/EndOfLine false\n/Uncompressed true\n/EncodedByteAlign false\n/EndOfBlock false\n>>\n";
    auto k = [&](const char* v) { return std::regex_replace(ccitt, std::regex("%K"), v); };
    const std::string gray1 = "/ColorSpace /DeviceGray\n/BitsPerComponent 1\n";
    const std::string rgb8 = "/ColorSpace /DeviceRGB\n/BitsPerComponent 8\n";
    const Case cases[] = {
        {"1-bit raw", true, ioPDF_UNCOMPRESSED, ioPDF_UNCOMPRESSED, gray1},
        {"1-bit RLE", true, ioPDF_RLE, ioPDF_RLE, "/Filter [/RunLengthDecode ]\n" + gray1},
        {"1-bit G4", true, ioPDF_G4FAX, ioPDF_G4FAX, k("-1") + gray1},
        {"1-bit G3 2D", true, ioPDF_G3FAX2D, ioPDF_G3FAX2D, k("1") + gray1},
        {"1-bit JPEG becomes G3 2D", true, ioPDF_JPEG, ioPDF_G3FAX2D, k("1") + gray1},
        {"1-bit LZW", true, ioPDF_LZW, ioPDF_LZW, "/Filter /LZWDecode\n" + gray1},
        {"24-bit raw", false, ioPDF_UNCOMPRESSED, ioPDF_UNCOMPRESSED, rgb8},
        {"24-bit G4 is raw", false, ioPDF_G4FAX, ioPDF_G4FAX, rgb8},
        {"24-bit G3 is raw", false, ioPDF_G3FAX2D, ioPDF_G3FAX2D, rgb8},
        {"24-bit RLE is raw", false, ioPDF_RLE, ioPDF_RLE, rgb8},
        {"24-bit LZW", false, ioPDF_LZW, ioPDF_LZW, "/Filter /LZWDecode\n" + rgb8},
        {"24-bit JPEG", false, ioPDF_JPEG, ioPDF_JPEG, "/Filter /DCTDecode\n" + rgb8},
    };
    const TIEBitmap bilevel = MakeBilevelPage(21, 5);
    const TIEBitmap colour = MakeColourPage(21, 5);
    for (const auto& c : cases) {
        TIEPDFBuilder b;
        TIOParams p = ExportParams(c.asked);
        p.BitsPerSample = 4;
        p.SamplesPerPixel = 2;
        b.AddPageWithImage(c.bilevel ? bilevel : colour, p);
        const std::string pdf = Save(b);
        const std::string dict = ImageDict(pdf);
        const std::regex shape("<< /Type /XObject\n/Subtype /Image\n/Length [0-9]+\n([^]*)/Width 21\n/Height 5\n>>");
        std::smatch m;
        ASSERT_TRUE(std::regex_match(dict, m, shape)) << c.what << ":\n" << dict;
        EXPECT_EQ(m[1].str(), c.keys) << c.what;
        EXPECT_EQ(p.PDF_Compression, c.recorded) << c.what;
        EXPECT_EQ(p.BitsPerSample, c.bilevel ? 1 : 8) << c.what;
        EXPECT_EQ(p.SamplesPerPixel, c.bilevel ? 1 : 3) << c.what;
    }
}

TEST(PDFBuilder, RawColourRowsAreRedGreenBlueTopToBottom)
{
    TIEBitmap img(2, 2, TIEPixelFormat::ie24RGB);
    img.SetRGB(0, 0, 0x010203);
    img.SetRGB(1, 0, 0x040506);
    img.SetRGB(0, 1, 0x070809);
    img.SetRGB(1, 1, 0x0A0B0C);
    TIEPDFBuilder b;
    TIOParams p = ExportParams(ioPDF_UNCOMPRESSED);
    b.AddPageWithImage(img, p);
    const std::string pdf = Save(b);
    EXPECT_NE(pdf.find("/Height 2\n>>\nstream\n\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\nendstream"),
              std::string::npos);
}

TEST(PDFBuilder, AlphaAddsASoftMaskBeforeTheImage)
{
    TIEBitmap img = MakeColourPage(3, 2);
    img.CreateAlphaChannel();
    img.AlphaScanline(0)[1] = 0;
    img.AlphaScanline(1)[2] = 128;
    TIEPDFBuilder b;
    TIOParams p = ExportParams(ioPDF_UNCOMPRESSED);
    b.AddPageWithImage(img, p);
    const std::string pdf = Save(b);
    // Mask is object 6 (images[0]), the image object 7 named lm1.
    EXPECT_NE(pdf.find("6 0 obj\n<< /Length 6\n/Type /XObject\n/Subtype /Image\n/ColorSpace /DeviceGray\n"
                       "/BitsPerComponent 8\n/Width 3\n/Height 2\n>>\nstream\n\xFF\x00\xFF\xFF\xFF\x80\nendstream"),
              std::string::npos)
        << pdf;
    EXPECT_NE(pdf.find("7 0 obj\n<< /Type /XObject\n/Subtype /Image\n/Length 18\n/ColorSpace /DeviceRGB\n"
                       "/BitsPerComponent 8\n/Width 3\n/Height 2\n/SMask 6 0 R\n>>"),
              std::string::npos);
    EXPECT_NE(pdf.find("/XObject << /lm1 7 0 R\n>>"), std::string::npos);
    EXPECT_NE(pdf.find("/lm1 Do"), std::string::npos);
    EXPECT_NE(pdf.find("/Kids [5 0 R ]"), std::string::npos);

    // A 1-bit page never gets a mask.
    TIEBitmap bw(8, 1, TIEPixelFormat::ie1g);
    bw.CreateAlphaChannel();
    TIEPDFBuilder b2;
    TIOParams p2 = ExportParams(ioPDF_UNCOMPRESSED);
    b2.AddPageWithImage(bw, p2);
    EXPECT_EQ(Save(b2).find("/SMask"), std::string::npos);
}

TEST(PDFBuilder, InformationTextsAreWrittenOnceInOrderAndEscaped)
{
    TIEPDFBuilder b;
    FixSeams(b);
    b.AddPage(100, 100);
    TMemoryStream first, second;
    b.SaveToStream(first, "Scan (1)", "", "Caf\xC3\xA9", "", "VELMARO", "back\\slash");
    b.SaveToStream(second, "Scan (1)", "", "Caf\xC3\xA9", "", "VELMARO", "back\\slash",
                   TPDFDateTime{2023, 12, 24, 8, 0, 0, -300});
    const std::string info1 = "3 0 obj\n<< /Title (Scan \\(1\\))\n/Subject (Caf\xE9)\n/Creator (VELMARO)\n"
                              "/Producer (back\\\\slash)\n/CreationDate (D:20240131174502+03'00')\n"
                              "/ModDate (D:20240131174502+03'00')\n>>";
    EXPECT_NE(first.AsString().find(info1), std::string::npos) << first.AsString();
    // A second save refills the dictionary instead of adding keys again, and
    // the page tree is built afresh.
    const std::string s2 = second.AsString();
    EXPECT_NE(s2.find("/CreationDate (D:20231224080000-05'00')\n/ModDate (D:20231224080000-05'00')\n>>"),
              std::string::npos);
    for (const char* once : {"/Title", "/Parent", "/Pages 6 0 R", "/Type /Pages"}) {
        const std::size_t at = s2.find(once);
        EXPECT_NE(at, std::string::npos) << once;
        EXPECT_EQ(s2.find(once, at + 1), std::string::npos) << once << " twice";
    }
    EXPECT_NE(s2.find("/Size 7\n"), std::string::npos);
}

TEST(PDFBuilder, EverySaveHasAFreshIDUsedTwice)
{
    TIEPDFBuilder b;
    b.AddPage(10, 10);
    const std::regex idPair("/ID \\[(<[0-9a-f]{32}>) (<[0-9a-f]{32}>)\\]>>\n");
    std::string ids[2];
    for (auto& id : ids) {
        const std::string pdf = Save(b);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(pdf, m, idPair));
        EXPECT_EQ(m[1].str(), m[2].str());
        id = m[1].str();
    }
    EXPECT_NE(ids[0], ids[1]);
}

TEST(PDFBuilder, OffsetsCountFromWhereTheDocumentStartsInTheStream)
{
    TIEPDFBuilder b;
    FixSeams(b);
    b.AddPage(10, 10);
    TMemoryStream alone, after;
    b.SaveToStream(alone);
    after.WriteString("prefix bytes");
    b.SaveToStream(after);
    EXPECT_EQ(after.AsString().substr(12), alone.AsString());
}

TEST(PDFBuilder, RefusesEmptyImagesAndImagesWithoutAPage)
{
    TIEPDFBuilder b;
    TIOParams p;
    EXPECT_THROW(b.AddPageWithImage(TIEBitmap(), p), EVelmaroError);
    EXPECT_EQ(b.PageCount(), 0);
    EXPECT_THROW(b.AddImage(0, 0, 0, 0, MakeColourPage(2, 2), 0, 1, p), EVelmaroError);
}

TEST(PDFBuilder, ImagesLiveInOneTemporaryFileThatVanishesWithTheBuilder)
{
    PrivateTmpDir tmp;
    {
        TIEPDFBuilder b;
        for (int i = 0; i < 3; ++i) {
            TIOParams p = ExportParams(ioPDF_UNCOMPRESSED);
            b.AddPageWithImage(MakeColourPage(100, 50, uint32_t(i)), p);
        }
        // Nothing visible in the folder, one open (deleted) file holding all
        // three images: they left memory as they were added.
        EXPECT_TRUE(fs::is_empty(tmp.dir.Path()));
        const auto open = OpenTempFilesIn(tmp.dir.Path());
        ASSERT_EQ(open.size(), 1u);
        EXPECT_NE(open[0].find("(deleted)"), std::string::npos);
        for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            if (fs::read_symlink(e.path(), ec).string() == open[0]) {
                EXPECT_EQ(fs::file_size(fs::path("/proc/self/fd") / e.path().filename()), 3u * 100 * 50 * 3);
            }
        }
        const std::string pdf = Save(b);
        EXPECT_NE(pdf.find("/Length 15000\n"), std::string::npos);
    }
    EXPECT_TRUE(OpenTempFilesIn(tmp.dir.Path()).empty());
}

TEST(PDFBuilder, DestroyingTheBuilderAfterAFailedAddLeavesNoTemporaryFile)
{
    PrivateTmpDir tmp;
    {
        TIEPDFBuilder b;
        TIOParams p = ExportParams(ioPDF_UNCOMPRESSED);
        b.AddPageWithImage(MakeColourPage(10, 10), p);
        ASSERT_EQ(OpenTempFilesIn(tmp.dir.Path()).size(), 1u);
        {
            FileSizeLimit full(4096); // the temporary file cannot grow
            EXPECT_THROW(b.AddPageWithImage(MakeColourPage(400, 400), p), EVelmaroError);
        }
    }
    EXPECT_TRUE(fs::is_empty(tmp.dir.Path()));
    EXPECT_TRUE(OpenTempFilesIn(tmp.dir.Path()).empty());
}

TEST(PDFBuilder, AFailedSaveLeavesTheExistingFileAndNoTemporaryFile)
{
    TempDir dir;
    const std::string target = dir / "out.pdf";
    WriteAll(target, "previous document");
    TIEPDFBuilder b;
    TIOParams p = ExportParams(ioPDF_UNCOMPRESSED);
    b.AddPageWithImage(MakeColourPage(300, 300), p); // 270 KB of raw samples
    {
        FileSizeLimit full(64 * 1024); // the disk fills up during the save
        try {
            b.SaveToFile(target);
            ADD_FAILURE() << "the save reported success";
        } catch (const EVelmaroError& e) {
            EXPECT_EQ(e.Path(), target);
        }
    }
    EXPECT_EQ(ReadAll(target), "previous document");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

    EXPECT_THROW(b.SaveToFile(dir / "missing-folder/out.pdf"), EVelmaroError);
    EXPECT_FALSE(fs::exists(dir / "missing-folder"));

    // The same builder then saves completely.
    b.SaveToFile(target);
    const std::string pdf = ReadAll(target);
    EXPECT_EQ(pdf.substr(0, 9), "%PDF-1.4\n");
    EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(PDFBuilder, AStreamThatRefusesBytesFailsTheSave)
{
    struct ShortStream : TMemoryStream {
        std::size_t Write(const void* data, std::size_t count) override
        {
            const std::size_t room = Size() >= 500 ? 0 : std::min<std::size_t>(count, 500 - Size());
            return TMemoryStream::Write(data, room);
        }
    } s;
    TIEPDFBuilder b;
    TIOParams p = ExportParams(ioPDF_UNCOMPRESSED);
    b.AddPageWithImage(MakeColourPage(30, 30), p);
    EXPECT_THROW(b.SaveToStream(s), EVelmaroError);
}

TEST(PDFBuilder, EachOpacityGetsOneGraphicsStateAndRotationAddsAMatrix)
{
    TIEPDFBuilder b;
    TIOParams p = ExportParams(ioPDF_UNCOMPRESSED);
    b.AddPage(200, 100);
    const TIEBitmap img = MakeColourPage(4, 2);
    b.AddImage(10, 20, 40, 0, img, 0, 0.5, p);
    b.AddImage(0, 0, 0, 0, img, 90, 0.5, p);
    b.AddImage(0, 0, 0.25, 0.25, img, 0, 2.0, p); // clamped to 1; sizes below 1 become 1
    const std::string pdf = Save(b);
    EXPECT_NE(pdf.find("/ExtGState << /GSF127 << /ca 0.50\n>>\n/GSF255 << /ca 1\n>>\n>>"), std::string::npos) << pdf;
    EXPECT_NE(pdf.find("\nq\n1. 0. 0. 1. 30.00 79.00 cm\n40.00 0. 0. 2.00 0. 0. cm\n1. 0. 0. 1. -0.50 -0.50 cm\n"
                       "/GSF127 gs\n/lm0 Do\nQ"
                       "\nq\n1. 0. 0. 1. 2.00 99.00 cm\n0.00 1.00 -1.00 0.00 0 0 cm\n4.00 0. 0. 2.00 0. 0. cm\n"
                       "1. 0. 0. 1. -0.50 -0.50 cm\n/GSF127 gs\n/lm1 Do\nQ"
                       "\nq\n1. 0. 0. 1. 0.50 99.50 cm\n1.00 0. 0. 1.00 0. 0. cm\n1. 0. 0. 1. -0.50 -0.50 cm\n"
                       "/GSF255 gs\n/lm2 Do\nQ\nendstream"),
              std::string::npos)
        << pdf;
}

TEST(PDFBuilder, AutoPaperTakesTheImagesOwnResolution)
{
    // The page a scan was made on; 110 pixels per inch only without a
    // resolution. Each image fills its page.
    struct {
        int Width, Height, DpiX, DpiY;
        const char* MediaBox;
        const char* Scale;
        int Margin = 0;
    } cases[] = {
        {2550, 3300, 300, 300, "[0 0 612 792 ]", "612.00 0. 0. 792.00"},     // US Letter at 300 dpi
        {1100, 1650, 0, 0, "[0 0 720 1080 ]", "720.00 0. 0. 1080.00"},       // no resolution: 110 ppi
        {425, 550, 50, 50, "[0 0 612 792 ]", "612.00 0. 0. 792.00"},         // below 72 dpi: enlarged
        {1728, 2156, 204, 196, "[0 0 610 792 ]", "610.00 0. 0. 792.00"},     // fax: unequal resolutions
        {100, 60, 0, 200, "[0 0 36 22 ]", "36.00 0. 0. 22.00"},              // one resolution serves both
        {1, 1, 600, 600, "[0 0 1 1 ]", "1.00 0. 0. 1.00"},                   // under a point: one point
        {43, 5, 300, 300, "[0 0 10 1 ]", "10.00 0. 0. 1.00", -5},            // a margin below 0 is none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.MediaBox);
        TIEBitmap page(c.Width, c.Height, TIEPixelFormat::ie1g);
        page.DpiX = c.DpiX;
        page.DpiY = c.DpiY;
        TIEPDFBuilder b;
        FixSeams(b);
        TIOParams p = ExportParams(ioPDF_G4FAX, 0, 0);
        p.PDF_PageMargin = c.Margin;
        b.AddPageWithImage(page, p);
        const std::string pdf = Save(b);
        EXPECT_NE(pdf.find(std::string("/MediaBox ") + c.MediaBox), std::string::npos);
        EXPECT_NE(pdf.find(std::string("\n") + c.Scale + " 0. 0. cm"), std::string::npos);
    }
}
