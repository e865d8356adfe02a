// Writes the fuzzers' seed files into <dir>/<fuzzer kind>: the small files the
// tests make (a G4 TIFF, noisy JPEGs, header-only giants, a scan cut short,
// BMP page files, PDFs from the program's own writer and a hand-made one
// with text and drawing), settings and language files as the program writes
// them, page selections, and a few byte strings for the writer fuzzers.
#include "BmpPageFile.h"
#include "HostileFiles.h"
#include "LanguageFileWriter.h"
#include "PdfSkeleton.h"
#include "TIEPDFBuilder.h"
#include "TextFile.h"

#include <filesystem>
#include <string>
#include <vector>

#include <png.h>

namespace {

namespace fs = std::filesystem;

void SaveText(const fs::path& path, const std::string& text)
{
    hostile_detail::Save(path.string(), std::vector<uint8_t>(text.begin(), text.end()));
}

// A small colour PNG and a grey one, written by libpng.
void WritePngs(const fs::path& dir)
{
    std::vector<uint8_t> px(12 * 9 * 3);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 37);
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = 12;
    img.height = 9;
    img.format = PNG_FORMAT_RGB;
    png_image_write_to_file(&img, (dir / "small-rgb.png").c_str(), 0, px.data(), 0, nullptr);
    img.format = PNG_FORMAT_GRAY;
    png_image_write_to_file(&img, (dir / "small-grey.png").c_str(), 0, px.data(), 0, nullptr);
}

TIEBitmap Pattern(int w, int h, TIEPixelFormat format)
{
    TIEBitmap b(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (format == TIEPixelFormat::ie1g) b.SetBit(x, y, (x * 3 + y * 5) % 7 < 4);
            else b.SetRGB(x, y, uint32_t(x * 20) << 16 | uint32_t(y * 20) << 8 | uint32_t((x ^ y) * 9));
        }
    b.DpiX = b.DpiY = 150;
    return b;
}

void WriteBmps(const fs::path& dir)
{
    SaveBmpPageFile(Pattern(21, 9, TIEPixelFormat::ie1g), QString::fromStdString((dir / "page-1bit.bmp").string()));
    SaveBmpPageFile(Pattern(7, 5, TIEPixelFormat::ie24RGB), QString::fromStdString((dir / "page-24bit.bmp").string()));
}

// PDFs from the program's writer: a page in each compression, and pages
// with a margin (drawn, not one image).
void WritePdfs(const fs::path& dir)
{
    const std::pair<const char*, TIOPDFCompression> kinds[] = {
        {"g4", ioPDF_G4FAX}, {"rle", ioPDF_RLE}, {"lzw", ioPDF_LZW}, {"jpeg", ioPDF_JPEG}, {"raw", ioPDF_UNCOMPRESSED}};
    for (const auto& [name, compression] : kinds) {
        TIEPDFBuilder b;
        TIOParams p;
        p.PDF_Compression = compression;
        p.PDF_PaperWidth = p.PDF_PaperHeight = 0;
        b.AddPageWithImage(Pattern(24, 16, TIEPixelFormat::ie1g), p);
        p.PDF_PageMargin = 10;
        b.AddPageWithImage(Pattern(12, 10, TIEPixelFormat::ie24RGB), p);
        b.SaveToFile((dir / (std::string("writer-") + name + ".pdf")).string(), "Seed", "VELMARO");
    }
    // Text, a stroke and an image drawn through a matrix that is nearly
    // degenerate: what a scanned page is not.
    const std::string content = "BT /F1 9 Tf 5 20 Td (Seite 1) Tj ET 0 0 m 40 30 l S q 30 0 0 0.001 2 2 cm /Im0 Do Q";
    const std::string out = PdfWithObjects({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 50 40] /Resources << /XObject << /Im0 4 0 R >> /Font << /F1 6 0 R "
        ">> >> /Contents 5 0 R >>",
        "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 /Length 4 "
        ">>\nstream\n\x10\x80\xC0\xFF\nendstream",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
    SaveText(dir / "text-and-drawing.pdf", out);
}

void WriteSettings(const fs::path& dir)
{
    const QStringList lines = {"lang=english", "MaxPageSide=40000", "MaxPagePixels=600000000", "PageTimeLimit=60",
                               "SaveMultiPagePDF=TRUE", "SaveSizePaperPDF=A4", "curResolution=300",
                               "no equals sign", "=empty name", "Lang=deutsch"};
    const QByteArray bytes = EncodeUtf8BomCrLf(lines);
    SaveText(dir / "written.ini", bytes.toStdString());
    SaveText(dir / "plain-lf.ini", "lang=russian\nMaxPageSide=-3\nPageTimeLimit=x\n");
}

void WriteLanguageFiles(const fs::path& dir)
{
    std::vector<TLocalizeEntry> entries = BuiltinLanguageFileEntries();
    entries.resize(std::min<std::size_t>(entries.size(), 30));
    const QStringList lines = ComposeLanguageFileLines(entries);
    SaveText(dir / "written.lng", EncodeUtf8BomCrLf(lines).toStdString());
    // The same start in UTF-16 LE with its mark, and Windows-1252 text.
    const QString text = lines.mid(0, 8).join(QStringLiteral("\r\n"));
    std::string utf16 = "\xFF\xFE";
    for (QChar c : text) {
        utf16 += char(c.unicode() & 0xFF);
        utf16 += char(c.unicode() >> 8);
    }
    SaveText(dir / "utf16le.lng", utf16);
    SaveText(dir / "cp1252.lng", "// frmMain\r\nbtnSave='Speichern \xFC\x80'\r\nbtnSave=second\r\n'x'=''\r\n");
}

// Arguments cut at NUL bytes, as the page-selection fuzzer reads them.
template <std::size_t N>
std::string Args(const char (&text)[N])
{
    return std::string(text, N - 1);
}

void WritePageSelections(const fs::path& dir)
{
    const std::pair<const char*, std::string> args[] = {
        {"range", "2-4"},
        {"list", "1,3,5-7"},
        {"options", Args("1\0--format\0tiff\0--output-folder\0out\0--name\0scan\0--max-pixels\0" "1000")},
        {"second-input", Args("9-12\0other.tif:1\0--\0--name")},
    };
    for (const auto& [name, text] : args) SaveText(dir / (std::string(name) + ".args"), text);
}

// The writer and JBIG2 fuzzers draw sizes, records and glyphs from bytes:
// any bytes will do.
void WriteWriterSeeds(const fs::path& dir)
{
    for (int seed = 0; seed < 4; ++seed) {
        std::string bytes(200 + seed * 150, '\0');
        uint32_t x = 2463534242u + uint32_t(seed);
        for (char& c : bytes) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            c = char(x);
        }
        SaveText(dir / ("random-" + std::to_string(seed)), bytes);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    const fs::path dir = argv[1];
    const fs::path all = dir / "all";
    fs::create_directories(all);
    WriteHostileFiles(all.string());
    hostile_detail::Save((all / "small.jpg").string(), hostile_detail::NoisyJpeg(24, 16));
    hostile_detail::WriteG4Tiff((all / "small-g4.tif").string(), 40, 12);
    hostile_detail::Save((all / "small.png").string(), hostile_detail::HeaderOnlyPng(3, 2));
    WritePngs(all);
    WriteBmps(all);
    WritePdfs(all);
    for (const char* kind : {"tiff", "jpeg", "png", "bmp", "pdf"}) fs::create_directories(dir / kind);
    for (const auto& e : fs::directory_iterator(all)) {
        const std::string ext = e.path().extension().string();
        const char* kind = ext == ".tif" ? "tiff" : ext == ".jpg" ? "jpeg" : ext == ".png" ? "png"
                         : ext == ".bmp" ? "bmp" : ext == ".pdf" ? "pdf" : nullptr;
        if (kind) fs::copy_file(e.path(), dir / kind / e.path().filename(), fs::copy_options::overwrite_existing);
    }
    fs::remove_all(all);
    for (const char* kind : {"params", "language", "pages", "tiffwriter", "pdfwriter", "jbig2"})
        fs::create_directories(dir / kind);
    WriteSettings(dir / "params");
    WriteLanguageFiles(dir / "language");
    WritePageSelections(dir / "pages");
    WriteWriterSeeds(dir / "tiffwriter");
    WriteWriterSeeds(dir / "pdfwriter");
    WriteWriterSeeds(dir / "jbig2");
    return 0;
}
