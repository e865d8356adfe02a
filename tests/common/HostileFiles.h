#pragma once
// Test helper: small hostile and damaged image files, made here with libtiff,
// libjpeg and a few bytes of hand-written headers, each with what a reader
// must say about it. A header-only giant claims a page of gigabytes in a few
// dozen bytes; a "data" giant stays inside the size limits but claims more
// rows than its bytes could hold; the damaged ones decode with warnings
// (zeroed fax data, a JPEG scan cut short with an end marker appended), and
// so do PDF pages with damaged image data; a PDF page can also be too large
// or draw an image too large to render.
//
// Needs libtiff and libjpeg linked.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "PdfSkeleton.h"

#include <jpeglib.h>
#include <tiffio.h>

struct THostileFile {
    std::string Name;   // what the file shows
    std::string Path;
    std::string Expect; // a part of the message a reader must give
};

namespace hostile_detail {

inline void Put16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
inline void PutBE32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 3; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
}

inline void Save(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline uint32_t Crc32(const uint8_t* p, std::size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

inline void PngChunk(std::vector<uint8_t>& b, const char* type, const std::vector<uint8_t>& data)
{
    PutBE32(b, uint32_t(data.size()));
    const std::size_t at = b.size();
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), data.begin(), data.end());
    PutBE32(b, Crc32(b.data() + at, b.size() - at));
}

// A PNG of nothing but its header: IHDR (8-bit RGB), an image data chunk of
// one deflated zero byte, and IEND.
inline std::vector<uint8_t> HeaderOnlyPng(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    PutBE32(ihdr, w);
    PutBE32(ihdr, h);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    PngChunk(b, "IHDR", ihdr);
    PngChunk(b, "IDAT", {0x78, 0x9C, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
    PngChunk(b, "IEND", {});
    return b;
}

// A classic TIFF of one uncompressed RGB strip that claims all rows; the
// strip is the header itself.
inline std::vector<uint8_t> HeaderOnlyTiff(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> b = {'I', 'I', 42, 0};
    Put32(b, 8);
    const struct {
        uint16_t tag, type;
        uint32_t value;
    } entries[] = {{256, 4, w}, {257, 4, h}, {258, 3, 8}, {259, 3, 1}, {262, 3, 2},
                   {273, 4, 8}, {277, 3, 3}, {278, 4, h}, {279, 4, uint32_t(std::min<uint64_t>(uint64_t(w) * h * 3, 0xFFFFFFFFu))}};
    Put16(b, uint16_t(std::size(entries)));
    for (const auto& e : entries) {
        Put16(b, e.tag);
        Put16(b, e.type);
        Put32(b, 1);
        if (e.type == 3) {
            Put16(b, uint16_t(e.value));
            Put16(b, 0);
        } else {
            Put32(b, e.value);
        }
    }
    Put32(b, 0);
    return b;
}

// A 24-bit BMP header claiming w x h pixels, without the pixels.
inline std::vector<uint8_t> HeaderOnlyBmp(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> b = {'B', 'M'};
    const uint64_t stride = (uint64_t(w) * 3 + 3) / 4 * 4;
    Put32(b, uint32_t(std::min<uint64_t>(54 + stride * h, 0xFFFFFFFFu)));
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, w);
    Put32(b, h);
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    return b;
}

// A baseline JPEG of noise (so its scan is long), w x h, colour.
inline std::vector<uint8_t> NoisyJpeg(int w, int h)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::mt19937 rng(7);
    std::vector<uint8_t> row(std::size_t(w) * 3);
    while (c.next_scanline < c.image_height) {
        for (std::size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(rng() % 64 + (i % 3) * 60 + c.next_scanline / 2);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> out(mem, mem + size);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return out;
}

// The same JPEG with the size in its frame header changed.
inline std::vector<uint8_t> WithJpegSize(std::vector<uint8_t> jpeg, uint16_t w, uint16_t h)
{
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = uint8_t(h >> 8);
            jpeg[i + 6] = uint8_t(h);
            jpeg[i + 7] = uint8_t(w >> 8);
            jpeg[i + 8] = uint8_t(w);
            break;
        }
    return jpeg;
}

// A Group 4 bilevel TIFF of w x h with text-like marks, one strip.
inline void WriteG4Tiff(const std::string& path, int w, int h)
{
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t) return;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(h));
    std::vector<uint8_t> row(std::size_t(w + 7) / 8);
    for (int y = 0; y < h; ++y) {
        for (std::size_t i = 0; i < row.size(); ++i) row[i] = ((y / 4 + i) % 5 == 0) ? uint8_t(0x3C ^ y) : 0;
        TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
    }
    TIFFClose(t);
}

// Overwrites the bytes of every strip of the first frame with zeros.
inline void ZeroStrips(const std::string& path)
{
    std::vector<std::pair<uint64_t, uint64_t>> strips;
    if (TIFF* t = TIFFOpen(path.c_str(), "r")) {
        for (uint32_t s = 0; s < TIFFNumberOfStrips(t); ++s)
            strips.emplace_back(TIFFGetStrileOffset(t, s), TIFFGetStrileByteCount(t, s));
        TIFFClose(t);
    }
    std::vector<uint8_t> b = Load(path);
    for (const auto& [off, n] : strips)
        if (off + n <= b.size()) std::memset(b.data() + off, 0, n);
    Save(path, b);
}

// A one-page PDF with a cross-reference table (so that Poppler has nothing
// to rebuild): the page's content stream and, when `image` is given, one
// image XObject /Im0 of that dictionary (without /Length) and those bytes.
inline std::vector<uint8_t> OnePagePdf(const std::string& content, const std::string& mediaBox,
                                       const std::string& image = {}, const std::vector<uint8_t>& imageBytes = {})
{
    std::vector<std::string> objects = {
        "<</Type/Catalog/Pages 2 0 R>>", "<</Type/Pages/Kids[3 0 R]/Count 1>>",
        "<</Type/Page/Parent 2 0 R/MediaBox[" + mediaBox + "]" +
            (image.empty() ? "" : "/Resources<</XObject<</Im0 5 0 R>>>>") + "/Contents 4 0 R>>",
        "<</Length " + std::to_string(content.size()) + ">>stream\n" + content + "\nendstream"};
    if (!image.empty())
        objects.push_back(image.substr(0, image.size() - 2) + "/Length " + std::to_string(imageBytes.size()) +
                          ">>stream\n" + std::string(imageBytes.begin(), imageBytes.end()) + "\nendstream");
    const std::string out = PdfWithObjects(objects);
    return {out.begin(), out.end()};
}

// The dictionary of an 8-bit RGB image of w x h, with a filter or none.
inline std::string RgbImageDict(int w, int h, const std::string& filter = {})
{
    return "<</Type/XObject/Subtype/Image/Width " + std::to_string(w) + "/Height " + std::to_string(h) +
           "/ColorSpace/DeviceRGB/BitsPerComponent 8" + (filter.empty() ? "" : "/Filter/" + filter) + ">>";
}

} // namespace hostile_detail

// Writes the hostile files into `dir` and lists them with what their
// refusal must say: the limit or the reason, besides the file's path.
inline std::vector<THostileFile> WriteHostileFiles(const std::string& dir)
{
    using namespace hostile_detail;
    std::vector<THostileFile> files;
    auto add = [&](const std::string& name, const std::vector<uint8_t>& bytes, const std::string& expect) {
        const std::string path = dir + "/" + name;
        Save(path, bytes);
        files.push_back({name, path, expect});
    };
    add("giant-side-header-only.png", HeaderOnlyPng(100000, 100000), "limit of 40000 pixels a side");
    add("giant-area-header-only.png", HeaderOnlyPng(30000, 30000), "limit of 600 megapixels");
    add("giant-data-header-only.png", HeaderOnlyPng(20000, 20000), "cannot hold");
    add("giant-side-header-only.tif", HeaderOnlyTiff(100000, 100000), "limit of 40000 pixels a side");
    add("giant-data-header-only.tif", HeaderOnlyTiff(24000, 24000), "past the end of the file");
    add("giant-area-header-only.bmp", HeaderOnlyBmp(30000, 30000), "limit of 600 megapixels");
    add("giant-data-header-only.bmp", HeaderOnlyBmp(20000, 20000), "cannot hold");
    const std::vector<uint8_t> jpeg = NoisyJpeg(64, 64);
    add("giant-area-header-only.jpg", WithJpegSize(jpeg, 30000, 30000), "limit of 600 megapixels");
    add("giant-data-header-only.jpg", WithJpegSize(jpeg, 20000, 20000), "cannot hold");
    // Cut in the middle of the scan, then given its end marker back: only
    // the scan itself shows that data is missing.
    std::vector<uint8_t> cut = NoisyJpeg(256, 256);
    cut.resize(cut.size() / 2);
    cut.push_back(0xFF);
    cut.push_back(0xD9);
    add("cut-before-eoi-with-eoi.jpg", cut, "is damaged");
    const std::string g4 = dir + "/g4-strip-zeroed.tif";
    TIFFErrorHandler oldWarning = TIFFSetWarningHandler(nullptr);
    WriteG4Tiff(g4, 200, 120);
    TIFFSetWarningHandler(oldWarning);
    ZeroStrips(g4);
    files.push_back({"g4-strip-zeroed.tif", g4, "is damaged"});
    // PDF pages: an image whose Flate data is zeroed and one whose JPEG data
    // is cut short, each beside a drawn square (so the page is rendered, not
    // taken as one image); an image under a matrix that flattens it into a
    // line 40 million pixels long; a page of 200 x 200 inches; one too large
    // for the renderer.
    const std::string square = "0 0 1 rg 0 0 10 10 re f ";
    add("zeroed-image-data.pdf",
        OnePagePdf(square + "q 50 0 0 50 20 20 cm /Im0 Do Q", "0 0 100 100", RgbImageDict(64, 64, "FlateDecode"),
                   std::vector<uint8_t>(800, 0)),
        "is damaged");
    std::vector<uint8_t> cutScan = NoisyJpeg(128, 128);
    cutScan.resize(cutScan.size() / 2);
    cutScan.push_back(0xFF);
    cutScan.push_back(0xD9);
    add("cut-jpeg-image.pdf",
        OnePagePdf(square + "q 50 0 0 50 20 20 cm /Im0 Do Q", "0 0 100 100", RgbImageDict(128, 128, "DCTDecode"),
                   cutScan),
        "is damaged");
    add("degenerate-image-matrix.pdf",
        OnePagePdf(square + "q 20000000 0 0 0.1 0 50 cm /Im0 Do Q", "0 0 100 100", RgbImageDict(2, 2),
                   std::vector<uint8_t>(12, 0x80)),
        "limit of 40000 pixels a side");
    add("huge-page-200-inches.pdf", OnePagePdf(square, "0 0 14400 14400"), "limit of 600 megapixels");
    // 165 inches a side: 23,760 pixels at the plain rendering resolution,
    // within the limits, but a page bitmap of more than 2 GB, which Poppler
    // cannot allocate (it gives back a 1 x 1 image).
    add("page-beyond-the-renderer.pdf", OnePagePdf(square, "0 0 11880 11880"), "cannot render page 1");
    return files;
}
