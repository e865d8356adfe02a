#include "TTiffFile.h"

#include "VelmaroError.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>
#include <functional>

#include <tiffio.h>

namespace {

int CollectError(TIFF*, void* user, const char* module, const char* fmt, va_list ap)
{
    auto* error = static_cast<std::string*>(user);
    if (error->empty()) {
        char buf[512];
        std::vsnprintf(buf, sizeof buf, fmt, ap);
        *error = (module && *module) ? std::string(module) + ": " + buf : std::string(buf);
    }
    return 1; // handled: nothing reaches stderr
}

int DropWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

int ResolutionToDpi(float value, uint16_t unit)
{
    if (!(value > 0) || !std::isfinite(value)) return 0;
    if (unit == RESUNIT_CENTIMETER) value *= 2.54f;
    return int(std::lround(value));
}

} // namespace

TTiffFile::TTiffFile(std::string path) : FPath(std::move(path))
{
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opts, CollectError, &FError);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, DropWarning, nullptr);
    FTif = TIFFOpenExt(FPath.c_str(), "rm", opts); // "m": read, no memory mapping surprises on truncated files
    TIFFOpenOptionsFree(opts);
    if (!FTif) Fail("not a readable TIFF file");
}

TTiffFile::~TTiffFile()
{
    if (FTif) TIFFClose(FTif);
}

void TTiffFile::Fail(const std::string& what)
{
    std::string msg = what;
    // libtiff names the file in its messages; the error names it already.
    for (std::size_t at; !FPath.empty() && (at = FError.find(FPath + ": ")) != std::string::npos;)
        FError.erase(at, FPath.size() + 2);
    if (!FError.empty()) msg += " (" + FError + ")";
    FError.clear();
    throw EVelmaroError(msg, FPath);
}

int TTiffFile::ReadableFrameCount()
{
    if (FCount < 0) {
        FError.clear();
        FCount = int(TIFFNumberOfDirectories(FTif));
        FCountError = FError;
        for (std::size_t at; !FPath.empty() && (at = FCountError.find(FPath + ": ")) != std::string::npos;)
            FCountError.erase(at, FPath.size() + 2);
        FError.clear();
    }
    return FCount;
}

int TTiffFile::FrameCount()
{
    const int n = ReadableFrameCount();
    if (!FCountError.empty())
        throw EVelmaroError("the TIFF file is damaged after frame " + std::to_string(n) + " (" + FCountError + ")",
                            FPath);
    return n;
}

TIEBitmap TTiffFile::ReadFrame(int index)
{
    FError.clear();
    if (index < 0) Fail("there is no frame " + std::to_string(index + 1));
    if (!TIFFSetDirectory(FTif, tdir_t(index))) Fail("cannot read frame " + std::to_string(index + 1));

    uint32_t w = 0, h = 0;
    uint16_t bps = 1, spp = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, orientation = ORIENTATION_TOPLEFT;
    uint16_t unit = RESUNIT_INCH;
    float xres = 0, yres = 0;
    TIFFGetField(FTif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(FTif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(FTif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(FTif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(FTif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(FTif, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(FTif, TIFFTAG_RESOLUTIONUNIT, &unit);
    const bool hasPhotometric = TIFFGetField(FTif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(FTif, TIFFTAG_XRESOLUTION, &xres);
    TIFFGetField(FTif, TIFFTAG_YRESOLUTION, &yres);
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) Fail("frame " + std::to_string(index + 1) + " has no size");

    const bool topLeft = orientation == ORIENTATION_TOPLEFT;
    const bool strips = !TIFFIsTiled(FTif);
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(FTif, TIFFTAG_COMPRESSION, &compression);
    const bool oldJpeg = compression == COMPRESSION_OJPEG;

    TIEBitmap out;
    if (topLeft && strips && bps == 1 && spp == 1 &&
        (!hasPhotometric || photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK)) {
        // Fax files often omit Photometric; they mean min-is-white.
        out = ReadBilevel(!hasPhotometric || photometric == PHOTOMETRIC_MINISWHITE);
    } else if (topLeft && strips && !oldJpeg && bps == 8 && planar == PLANARCONFIG_CONTIG &&
               ((photometric == PHOTOMETRIC_RGB && (spp == 3)) ||
                (photometric == PHOTOMETRIC_MINISBLACK && spp == 1))) {
        out = ReadContig8(spp);
    } else {
        out = ReadRGBA();
    }
    out.DpiX = ResolutionToDpi(xres, unit);
    out.DpiY = ResolutionToDpi(yres, unit);
    if (out.DpiX == 0 && out.DpiY > 0) out.DpiX = out.DpiY;
    if (out.DpiY == 0 && out.DpiX > 0) out.DpiY = out.DpiX;
    return out;
}

void TTiffFile::ForEachStripRow(std::size_t rowBytes, const std::function<void(uint32_t, const uint8_t*)>& row)
{
    uint32_t h = 0;
    TIFFGetField(FTif, TIFFTAG_IMAGELENGTH, &h);
    if (TIFFScanlineSize(FTif) != tmsize_t(rowBytes)) Fail("unexpected row size");
    uint32_t rowsPerStrip = h;
    TIFFGetFieldDefaulted(FTif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    if (rowsPerStrip == 0 || rowsPerStrip > h) rowsPerStrip = h;
    // Whole strips are decoded into a buffer of packed rows.
    std::vector<uint8_t> buf(std::size_t(rowsPerStrip) * rowBytes);
    const tstrip_t nstrips = TIFFNumberOfStrips(FTif);
    for (tstrip_t s = 0; s < nstrips; ++s) {
        const uint32_t row0 = s * rowsPerStrip;
        if (row0 >= h) break;
        const uint32_t rows = std::min(rowsPerStrip, h - row0);
        if (TIFFReadEncodedStrip(FTif, s, buf.data(), tmsize_t(rows * rowBytes)) < 0 || !FError.empty())
            Fail("cannot decode strip " + std::to_string(s + 1));
        for (uint32_t r = 0; r < rows; ++r) row(row0 + r, buf.data() + std::size_t(r) * rowBytes);
    }
}

TIEBitmap TTiffFile::ReadBilevel(bool minIsWhite)
{
    uint32_t w = 0, h = 0;
    TIFFGetField(FTif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(FTif, TIFFTAG_IMAGELENGTH, &h);
    TIEBitmap out(int(w), int(h), TIEPixelFormat::ie1g);
    const std::size_t n = out.RowBytes();
    ForEachStripRow(n, [&](uint32_t y, const uint8_t* src) {
        uint8_t* dst = out.Scanline(int(y));
        if (minIsWhite) {
            // Eight bytes per step: this runs over every bilevel page.
            std::size_t i = 0;
            for (; i + 8 <= n; i += 8) {
                uint64_t v;
                std::memcpy(&v, src + i, 8);
                v = ~v;
                std::memcpy(dst + i, &v, 8);
            }
            for (; i < n; ++i) dst[i] = uint8_t(~src[i]);
        } else
            std::memcpy(dst, src, n);
    });
    return out;
}

TIEBitmap TTiffFile::ReadContig8(int samples)
{
    uint32_t w = 0, h = 0;
    TIFFGetField(FTif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(FTif, TIFFTAG_IMAGELENGTH, &h);
    TIEBitmap out(int(w), int(h), TIEPixelFormat::ie24RGB);
    ForEachStripRow(std::size_t(w) * std::size_t(samples), [&](uint32_t y, const uint8_t* src) {
        uint8_t* d = out.Scanline(int(y));
        if (samples == 3)
            for (uint32_t x = 0; x < w; ++x, src += 3, d += 3) {
                d[0] = src[2];
                d[1] = src[1];
                d[2] = src[0];
            }
        else
            for (uint32_t x = 0; x < w; ++x, d += 3) d[0] = d[1] = d[2] = src[x];
    });
    return out;
}

TIEBitmap TTiffFile::ReadRGBA()
{
    uint32_t w = 0, h = 0;
    TIFFGetField(FTif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(FTif, TIFFTAG_IMAGELENGTH, &h);
    char emsg[1024] = "";
    if (!TIFFRGBAImageOK(FTif, emsg)) Fail(std::string("unsupported frame layout: ") + emsg);
    std::vector<uint32_t> raster(std::size_t(w) * h);
    if (!TIFFReadRGBAImageOriented(FTif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0) || !FError.empty())
        Fail("cannot decode the frame");
    TIEBitmap out(int(w), int(h), TIEPixelFormat::ie24RGB);
    for (uint32_t y = 0; y < h; ++y) {
        const uint32_t* s = raster.data() + std::size_t(y) * w;
        uint8_t* d = out.Scanline(int(y));
        for (uint32_t x = 0; x < w; ++x, d += 3) {
            // Laid onto white where the frame has transparency.
            const uint32_t p = s[x];
            const int under = 255 - int(TIFFGetA(p));
            d[0] = uint8_t(std::min(255, int(TIFFGetB(p)) + under));
            d[1] = uint8_t(std::min(255, int(TIFFGetG(p)) + under));
            d[2] = uint8_t(std::min(255, int(TIFFGetR(p)) + under));
        }
    }
    return out;
}
