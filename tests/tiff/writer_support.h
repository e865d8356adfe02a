#pragma once
// Shared helpers of the TIFF writer tests: page fixtures, a private temporary
// folder, libtiff as the independent reader, and a raw directory parser for
// the few things libtiff does not show (types, counts, offsets, order).
#include "TIEBitmap.h"
#include "TIEProgressRecord.h"
#include "TIFFWriteStream.h"
#include "TStream.h"

#include <tiffio.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>
#include "TempDir.h"

namespace writertest {

// A folder under the system's temporary folder, removed with its contents.

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// ---- Fixtures ----------------------------------------------------------------

// Text-like bilevel page: black blocks and a diagonal stroke on white, with
// runs that end at odd positions.
inline TIEBitmap MakeBilevelPage(int w, int h)
{
    TIEBitmap b(w, h, TIEPixelFormat::ie1g);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool block = (y % 11) < 5 && (x % 13) < 7 && ((x / 13 + y / 11) % 3) != 0;
            const bool stroke = std::abs(x - y * w / std::max(1, h)) <= 1;
            b.SetBit(x, y, !(block || stroke));
        }
    return b;
}

// Grey page with every level 0..255 present.
inline TIEBitmap MakeGreyPage(int w, int h)
{
    TIEBitmap b(w, h, TIEPixelFormat::ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t g = uint32_t((x * 7 + y * 13) & 255);
            b.SetRGB(x, y, g << 16 | g << 8 | g);
        }
    return b;
}

// Colour page of exactly `colors` distinct colours.
inline TIEBitmap MakeFewColorsPage(int w, int h, int colors)
{
    TIEBitmap b(w, h, TIEPixelFormat::ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t i = uint32_t((x / 3 + y * 5) % colors);
            b.SetRGB(x, y, (i * 37 % 256) << 16 | (i * 91 % 256) << 8 | (255 - i));
        }
    return b;
}

// Colour page with many colours: smooth gradients, plus noise in blue
// unless a smooth page is wanted (JPEG).
inline TIEBitmap MakeRGBPage(int w, int h, bool noise = true)
{
    TIEBitmap b(w, h, TIEPixelFormat::ie24RGB);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            const uint32_t r = uint32_t(x * 255 / std::max(1, w - 1));
            const uint32_t g = uint32_t(y * 255 / std::max(1, h - 1));
            const uint32_t bl = noise ? (seed >> 16) & 255 : uint32_t((x + y) * 255 / std::max(1, w + h - 2));
            b.SetRGB(x, y, r << 16 | g << 8 | bl);
        }
    return b;
}

// Writes one page into `file` (a new file when it is empty, else appended)
// and returns the page count TIFFWriteStream reported.
inline int WritePage(std::vector<uint8_t>& file, const TIEBitmap& page, TIOParams& params)
{
    TMemoryStream s;
    s.Data() = file;
    TIEProgressRecord progress;
    const int pages = TIFFWriteStream(s, !file.empty(), page, progress, params);
    file = s.Data();
    return pages;
}

// ---- libtiff as the reader ---------------------------------------------------

inline void QuietLibtiff()
{
    TIFFSetWarningHandler(nullptr);
}

struct DecodedPage {
    bool ok = false;
    uint32_t width = 0, height = 0, rowsPerStrip = 0;
    uint16_t bps = 0, spp = 0, photometric = 0, compression = 0, predictor = 1, fillOrder = 1, planar = 1;
    uint16_t extraCount = 0;
    uint32_t strips = 0;
    std::vector<uint16_t> red, green, blue; // ColorMap
    // Samples unpacked, one value per sample, row after row. JPEG pages are
    // read as RGB (3 samples).
    std::vector<uint32_t> samples;
    uint32_t Sample(uint32_t x, uint32_t y, uint32_t c) const
    {
        const uint32_t n = compression == COMPRESSION_JPEG ? 3 : spp;
        return samples[(std::size_t(y) * width + x) * n + c];
    }
    // The colour a viewer shows for bilevel, palette and RGB pages.
    uint32_t Color(uint32_t x, uint32_t y) const
    {
        if (photometric == PHOTOMETRIC_PALETTE) {
            const uint32_t i = Sample(x, y, 0);
            return uint32_t(red[i] >> 8) << 16 | uint32_t(green[i] >> 8) << 8 | uint32_t(blue[i] >> 8);
        }
        if (bps == 1) {
            const bool one = Sample(x, y, 0) != 0;
            const bool white = photometric == PHOTOMETRIC_MINISWHITE ? !one : one;
            return white ? 0xFFFFFF : 0;
        }
        return Sample(x, y, 0) << 16 | Sample(x, y, 1) << 8 | Sample(x, y, 2);
    }
};

inline DecodedPage ReadPage(const std::string& path, int directory = 0)
{
    DecodedPage d;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return d;
    if (!TIFFSetDirectory(tif, tdir_t(directory))) {
        TIFFClose(tif);
        return d;
    }
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &d.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &d.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &d.bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &d.spp);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &d.photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &d.compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PREDICTOR, &d.predictor);
    TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &d.fillOrder);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &d.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &d.rowsPerStrip);
    uint16_t* extra = nullptr;
    TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &d.extraCount, &extra);
    d.strips = TIFFNumberOfStrips(tif);
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (d.photometric == PHOTOMETRIC_PALETTE && TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b)) {
        const std::size_t n = std::size_t(1) << d.bps;
        d.red.assign(r, r + n);
        d.green.assign(g, g + n);
        d.blue.assign(b, b + n);
    }
    bool ok = true;
    if (d.compression == COMPRESSION_JPEG) {
        std::vector<uint32_t> rgba(std::size_t(d.width) * d.height);
        ok = TIFFReadRGBAImageOriented(tif, d.width, d.height, rgba.data(), ORIENTATION_TOPLEFT, 0) == 1;
        d.samples.reserve(rgba.size() * 3);
        for (uint32_t p : rgba) {
            d.samples.push_back(TIFFGetR(p));
            d.samples.push_back(TIFFGetG(p));
            d.samples.push_back(TIFFGetB(p));
        }
    } else {
        std::vector<uint8_t> line(std::size_t(TIFFScanlineSize(tif)));
        d.samples.reserve(std::size_t(d.width) * d.height * d.spp);
        for (uint32_t y = 0; y < d.height && ok; ++y) {
            if (TIFFReadScanline(tif, line.data(), y, 0) < 0) ok = false;
            for (uint32_t i = 0; i < d.width * d.spp; ++i) {
                uint32_t v;
                if (d.bps == 16)
                    v = uint32_t(line[2 * i] | line[2 * i + 1] << 8); // libtiff hands samples in host order
                else if (d.bps == 8)
                    v = line[i];
                else {
                    const std::size_t bit = std::size_t(i) * d.bps;
                    v = 0;
                    for (int k = 0; k < d.bps; ++k)
                        v = v << 1 | ((line[(bit + k) >> 3] >> (7 - ((bit + k) & 7))) & 1);
                }
                d.samples.push_back(v);
            }
        }
    }
    d.ok = ok;
    TIFFClose(tif);
    return d;
}

inline int CountDirectories(const std::string& path)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return -1;
    int n = TIFFNumberOfDirectories(tif);
    TIFFClose(tif);
    return n;
}

// ---- Raw directory parser (little-endian only) ------------------------------

struct RawEntry {
    uint16_t tag = 0, type = 0;
    uint32_t count = 0, value = 0;
};

struct RawDirectory {
    uint32_t offset = 0;
    std::vector<RawEntry> entries;
    uint32_t next = 0;
    const RawEntry* Find(uint16_t tag) const
    {
        for (const RawEntry& e : entries)
            if (e.tag == tag) return &e;
        return nullptr;
    }
};

inline uint16_t U16(const std::vector<uint8_t>& b, std::size_t at) { return uint16_t(b.at(at) | b.at(at + 1) << 8); }
inline uint32_t U32(const std::vector<uint8_t>& b, std::size_t at)
{
    return uint32_t(U16(b, at)) | uint32_t(U16(b, at + 2)) << 16;
}

// Directories in chain order; empty when the header is not "II" 42.
inline std::vector<RawDirectory> ParseDirectories(const std::vector<uint8_t>& b)
{
    std::vector<RawDirectory> dirs;
    if (b.size() < 8 || b[0] != 'I' || b[1] != 'I' || U16(b, 2) != 42) return dirs;
    uint32_t at = U32(b, 4);
    while (at && dirs.size() < 1000) {
        RawDirectory d;
        d.offset = at;
        const uint16_t n = U16(b, at);
        for (uint16_t i = 0; i < n; ++i) {
            const std::size_t e = at + 2 + 12 * std::size_t(i);
            d.entries.push_back({U16(b, e), U16(b, e + 2), U32(b, e + 4), U32(b, e + 8)});
        }
        d.next = U32(b, at + 2 + 12 * std::size_t(n));
        at = d.next;
        dirs.push_back(d);
    }
    return dirs;
}

// A stream that fails for good once `budget` bytes have been written.
class FailingStream : public TMemoryStream {
public:
    explicit FailingStream(std::size_t budget) : FBudget(budget) {}
    std::size_t Write(const void* data, std::size_t count) override
    {
        if (FWritten >= FBudget) return 0;
        const std::size_t n = std::min(count, FBudget - FWritten);
        FWritten += n;
        return TMemoryStream::Write(data, n);
    }
    std::size_t FBudget;
    std::size_t FWritten = 0;
};

} // namespace writertest
