#include "codec_TestTiff.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include <QImage>
#include <tiffio.h>

namespace {

void Put16(std::vector<uint8_t>& v, uint16_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

// Minimal baseline TIFF: header, the strip at offset 8, the IFD after it.
std::vector<uint8_t> BuildTiff(const TStripLayout& l, const std::vector<uint8_t>& strip)
{
    std::vector<uint8_t> f = {'I', 'I', 42, 0};
    uint32_t ifdPos = uint32_t(8 + strip.size());
    ifdPos += ifdPos & 1;
    Put32(f, ifdPos);
    f.insert(f.end(), strip.begin(), strip.end());
    if (f.size() & 1)
        f.push_back(0);

    struct TEntry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    std::vector<TEntry> e = {
        {256, 4, 1, uint32_t(l.width)},
        {257, 4, 1, uint32_t(l.height)},
        {258, 3, 1, uint32_t(l.bitsPerSample)}, // one value is enough for libtiff
        {259, 3, 1, uint32_t(l.compression)},
        {262, 3, 1, uint32_t(l.photometric)},
        {266, 3, 1, uint32_t(l.fillOrder)},
        {273, 4, 1, 8},
        {277, 3, 1, uint32_t(l.samplesPerPixel)},
        {278, 4, 1, uint32_t(l.height)},
        {279, 4, 1, uint32_t(strip.size())},
        {284, 3, 1, 1},
    };
    if (l.t4Options >= 0)
        e.push_back({292, 4, 1, uint32_t(l.t4Options)});
    if (l.predictor != 1)
        e.push_back({317, 3, 1, uint32_t(l.predictor)});
    std::sort(e.begin(), e.end(), [](const TEntry& a, const TEntry& b) { return a.tag < b.tag; });
    Put16(f, uint16_t(e.size()));
    for (const TEntry& x : e) {
        Put16(f, x.tag);
        Put16(f, x.type);
        Put32(f, x.count);
        if (x.type == 3) {
            Put16(f, uint16_t(x.value));
            Put16(f, 0);
        } else {
            Put32(f, x.value);
        }
    }
    Put32(f, 0);
    return f;
}

tmsize_t MemRead(thandle_t h, void* buf, tmsize_t size)
{
    auto* m = static_cast<TMemoryTiff*>(h);
    const uint64_t left = m->pos < m->data.size() ? m->data.size() - m->pos : 0;
    const tmsize_t n = tmsize_t(std::min<uint64_t>(left, uint64_t(size)));
    std::memcpy(buf, m->data.data() + m->pos, std::size_t(n));
    m->pos += uint64_t(n);
    return n;
}
tmsize_t MemWrite(thandle_t h, void* buf, tmsize_t size)
{
    auto* m = static_cast<TMemoryTiff*>(h);
    if (m->pos + uint64_t(size) > m->data.size())
        m->data.resize(std::size_t(m->pos) + std::size_t(size));
    std::memcpy(m->data.data() + m->pos, buf, std::size_t(size));
    m->pos += uint64_t(size);
    return size;
}
toff_t MemSeek(thandle_t h, toff_t off, int whence)
{
    auto* m = static_cast<TMemoryTiff*>(h);
    if (whence == SEEK_SET)
        m->pos = off;
    else if (whence == SEEK_CUR)
        m->pos += off;
    else
        m->pos = m->data.size() + off;
    return m->pos;
}
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<TMemoryTiff*>(h)->data.size(); }

thread_local std::string* gErrors = nullptr;
void CollectError(const char* module, const char* fmt, va_list ap)
{
    char msg[1024];
    std::vsnprintf(msg, sizeof msg, fmt, ap);
    if (gErrors) {
        *gErrors += module ? module : "";
        *gErrors += ": ";
        *gErrors += msg;
        *gErrors += "\n";
    }
}

} // namespace

TIFF* OpenMemoryTiff(TMemoryTiff& file, const char* mode)
{
    return TIFFClientOpen("memory", mode, &file, MemRead, MemWrite, MemSeek, MemClose, MemSize, nullptr, nullptr);
}

TDecoded DecodeStripWithLibtiff(const TStripLayout& layout, const std::vector<uint8_t>& strip)
{
    TDecoded out;
    TMemoryTiff mem{BuildTiff(layout, strip)};
    gErrors = &out.errors;
    TIFFErrorHandler oldErr = TIFFSetErrorHandler(CollectError);
    TIFFErrorHandler oldWarn = TIFFSetWarningHandler(nullptr);
    TIFF* tif = OpenMemoryTiff(mem, "rm");
    if (tif) {
        const tmsize_t size = TIFFStripSize(tif);
        out.data.assign(std::size_t(size), 0);
        const tmsize_t got = TIFFReadEncodedStrip(tif, 0, out.data.data(), size);
        out.ok = got == size && out.errors.empty();
        TIFFClose(tif);
    }
    TIFFSetErrorHandler(oldErr);
    TIFFSetWarningHandler(oldWarn);
    gErrors = nullptr;
    return out;
}

TBilevel MakeNoise(int width, int height, uint32_t seed)
{
    TBilevel img{width, height, {}};
    img.bits.resize(img.RowBytes() * std::size_t(height));
    std::mt19937 rng(seed);
    for (uint8_t& b : img.bits)
        b = uint8_t(rng());
    return img;
}

TBilevel MakeRunsImage(int width, int height, int maxRun, uint32_t seed)
{
    TBilevel img{width, height, {}};
    img.bits.resize(img.RowBytes() * std::size_t(height));
    std::mt19937 rng(seed);
    // Edges of the current row (sorted pixel positions where the colour flips).
    std::vector<int> edges;
    auto fresh = [&] {
        edges.clear();
        std::uniform_int_distribution<int> len(0, maxRun);
        for (int x = int(rng() % 3 == 0 ? 0 : len(rng)); x < width; x += 1 + len(rng))
            edges.push_back(x);
    };
    fresh();
    for (int y = 0; y < height; ++y) {
        if (rng() % 8 == 0) {
            fresh();
        } else {
            std::uniform_int_distribution<int> shift(-5, 5);
            for (int& e : edges)
                e = std::clamp(e + shift(rng), 0, width);
            std::sort(edges.begin(), edges.end());
            // Edges that meet cancel out (a run of length 0 inside the row).
            std::vector<int> kept;
            for (int e : edges) {
                if (!kept.empty() && kept.back() == e)
                    kept.pop_back();
                else
                    kept.push_back(e);
            }
            edges = kept;
        }
        bool black = false;
        std::size_t k = 0;
        for (int x = 0; x < width; ++x) {
            while (k < edges.size() && edges[k] == x) {
                black = !black;
                ++k;
            }
            img.Set(x, y, black);
        }
        // Padding garbage.
        const int pad = int(img.RowBytes()) * 8 - width;
        if (pad > 0)
            img.Row(y)[img.RowBytes() - 1] |= uint8_t((1u << pad) - 1) & uint8_t(rng());
    }
    return img;
}

TBilevel MakeFilled(int width, int height, bool black)
{
    TBilevel img{width, height, {}};
    img.bits.assign(img.RowBytes() * std::size_t(height), black ? 0xFF : 0x00);
    return img;
}

bool SameBilevel(const TBilevel& img, const std::vector<uint8_t>& decoded, bool invert)
{
    const std::size_t rb = img.RowBytes();
    if (decoded.size() < rb * std::size_t(img.height))
        return false;
    const int pad = int(rb) * 8 - img.width;
    const uint8_t lastMask = uint8_t(0xFF << pad);
    for (int y = 0; y < img.height; ++y) {
        const uint8_t* a = img.Row(y);
        const uint8_t* b = decoded.data() + rb * std::size_t(y);
        for (std::size_t i = 0; i < rb; ++i) {
            const uint8_t m = i + 1 == rb ? lastMask : 0xFF;
            const uint8_t av = invert ? uint8_t(~a[i]) : a[i];
            if ((av & m) != (b[i] & m))
                return false;
        }
    }
    return true;
}

std::vector<uint8_t> BitsToBytes(const std::string& bits)
{
    std::vector<uint8_t> out;
    int n = 0;
    for (char c : bits) {
        if (c == '|') {
            n = (n + 7) / 8 * 8;
            continue;
        }
        if (c != '0' && c != '1')
            continue;
        if (n % 8 == 0)
            out.push_back(0);
        if (c == '1')
            out.back() |= uint8_t(0x80 >> (n % 8));
        ++n;
    }
    return out;
}

uint8_t ReverseBits(uint8_t b)
{
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1 << i))
            r |= uint8_t(0x80 >> i);
    return r;
}

std::size_t TShortStream::Write(const void* data, std::size_t count)
{
    const std::size_t n = std::min(count, FLeft);
    FLeft -= n;
    if (n > 0)
        TMemoryStream::Write(data, n);
    return n;
}

std::string CorpusPath(const std::string& relative)
{
    const std::string path = std::string(VELMARO_CORPUS_DIR) + "/" + relative;
    return std::filesystem::exists(path) ? path : std::string();
}

bool LoadCorpusBilevel(const std::string& relative, TBilevel& out)
{
    const std::string path = CorpusPath(relative);
    if (path.empty())
        return false;
    QImage img(QString::fromStdString(path));
    if (img.isNull())
        return false;
    img = img.convertToFormat(QImage::Format_Grayscale8);
    out = MakeFilled(img.width(), img.height(), false);
    for (int y = 0; y < img.height(); ++y) {
        const uchar* s = img.constScanLine(y);
        for (int x = 0; x < img.width(); ++x)
            if (s[x] < 128)
                out.Set(x, y, true);
    }
    return true;
}

bool LoadCorpusRGB(const std::string& relative, int& width, int& height, std::vector<uint8_t>& rgb)
{
    const std::string path = CorpusPath(relative);
    if (path.empty())
        return false;
    QImage img(QString::fromStdString(path));
    if (img.isNull())
        return false;
    img = img.convertToFormat(QImage::Format_RGB888);
    width = img.width();
    height = img.height();
    rgb.resize(std::size_t(width) * 3 * std::size_t(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(rgb.data() + std::size_t(y) * width * 3, img.constScanLine(y), std::size_t(width) * 3);
    return true;
}

std::vector<TBilevel> LoadCorpusTiffPages(const std::string& relative)
{
    std::vector<TBilevel> pages;
    const std::string path = CorpusPath(relative);
    if (path.empty())
        return pages;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return pages;
    do {
        uint32_t w = 0, h = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
        TBilevel page = MakeFilled(int(w), int(h), false);
        for (uint32_t y = 0; y < h; ++y)
            TIFFReadScanline(tif, page.Row(int(y)), y, 0);
        pages.push_back(std::move(page));
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}
