#include "TTiffFile.h"

#include "EPageDamaged.h"
#include "InvertBytes.h"
#include "TPageLimits.h"
#include "VelmaroError.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include <sys/stat.h>
#include <tiffio.h>

namespace {

std::string Format(const char* module, const char* fmt, va_list ap)
{
    char buf[512];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    return (module && *module) ? std::string(module) + ": " + buf : std::string(buf);
}

template <class TMessages>
int CollectError(TIFF*, void* user, const char* module, const char* fmt, va_list ap)
{
    auto* m = static_cast<TMessages*>(user);
    if (m->Error.empty()) m->Error = Format(module, fmt, ap);
    return 1; // handled: nothing reaches stderr
}

template <class TMessages>
int CollectWarning(TIFF*, void* user, const char* module, const char* fmt, va_list ap)
{
    auto* m = static_cast<TMessages*>(user);
    if (!m->Decoding || !m->Warning.empty()) return 1;
    // Some writers end LZW strips without the end code; libtiff warns, but
    // every row was decoded.
    if (std::strstr(fmt, "not terminated with EOI code")) return 1;
    m->Warning = Format(module, fmt, ap);
    return 1;
}

int ResolutionToDpi(float value, uint16_t unit)
{
    if (!(value > 0) || !std::isfinite(value)) return 0;
    if (unit == RESUNIT_CENTIMETER) value *= 2.54f;
    return int(std::lround(value));
}

// The most a codec can shrink data: the fewest bytes it needs for `decoded`
// bytes of rows, `rows` rows or `blocks` 8 x 8 blocks. Generous, so that no
// sound file is refused; it only stops a few bytes from claiming gigabytes.
uint64_t FewestBytes(uint16_t compression, uint64_t decoded, uint64_t rows, uint64_t blocks)
{
    switch (compression) {
    case COMPRESSION_NONE: return decoded;
    case COMPRESSION_PACKBITS: return decoded / 64;         // 128 bytes in 2
    case COMPRESSION_LZW: return decoded / 2000;             // about 1,340:1 at best
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return decoded / 1500;         // about 1,032:1 at best
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4: return rows / 16;            // a row takes a bit at least
    case COMPRESSION_JPEG: return blocks / 16;               // a block takes a bit at least
    default: return 0;                                      // codecs not judged here
    }
}

} // namespace

TTiffFile::TTiffFile(std::string path) : FPath(std::move(path))
{
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opts, CollectError<TMessages>, &FMessages);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, CollectWarning<TMessages>, &FMessages);
    FTif = TIFFOpenExt(FPath.c_str(), "rm", opts); // "m": read, no memory mapping surprises on truncated files
    TIFFOpenOptionsFree(opts);
    if (!FTif) Fail("not a readable TIFF file");
}

TTiffFile::~TTiffFile()
{
    if (FTif) TIFFClose(FTif);
}

std::string TTiffFile::Reason(const std::string& text) const
{
    std::string r = text;
    // libtiff names the file in its messages; the error names it already.
    for (std::size_t at; !FPath.empty() && (at = r.find(FPath + ": ")) != std::string::npos;)
        r.erase(at, FPath.size() + 2);
    return r;
}

void TTiffFile::Fail(const std::string& what)
{
    std::string msg = what;
    const std::string error = Reason(FMessages.Error);
    if (!error.empty()) msg += " (" + error + ")";
    FMessages.Error.clear();
    throw EVelmaroError(msg, FPath);
}

int TTiffFile::ReadableFrameCount()
{
    if (FCount < 0) {
        FMessages.Error.clear();
        FCount = int(TIFFNumberOfDirectories(FTif));
        FCountError = Reason(FMessages.Error);
        FMessages.Error.clear();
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

void TTiffFile::CheckData(uint32_t w, uint32_t h)
{
    uint16_t compression = COMPRESSION_NONE, planar = PLANARCONFIG_CONTIG, spp = 1;
    TIFFGetFieldDefaulted(FTif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(FTif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(FTif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    // Old-style JPEG files often lack byte counts; libtiff guesses them.
    if (compression == COMPRESSION_OJPEG) return;
    struct stat st {};
    if (::fstat(TIFFFileno(FTif), &st) != 0) return;
    const uint64_t fileSize = uint64_t(st.st_size);

    const bool tiled = TIFFIsTiled(FTif);
    const uint32_t n = tiled ? TIFFNumberOfTiles(FTif) : TIFFNumberOfStrips(FTif);
    const std::string kind = tiled ? "tile " : "strip ";
    uint64_t total = 0;
    for (uint32_t i = 0; i < n; ++i) {
        int err = 0;
        const uint64_t offset = TIFFGetStrileOffsetWithErr(FTif, i, &err);
        const uint64_t count = err ? 0 : TIFFGetStrileByteCountWithErr(FTif, i, &err);
        if (err) Fail("page " + std::to_string(FFrame + 1) + ": cannot read where " + kind + std::to_string(i + 1) + " lies");
        if (offset > fileSize || count > fileSize - offset)
            throw EPageDamaged(kind + std::to_string(i + 1) + " lies past the end of the file (" +
                                   std::to_string(fileSize) + " bytes); the file is cut short or damaged",
                               FPath, FFrame + 1);
        total += count;
    }
    const uint64_t planes = planar == PLANARCONFIG_SEPARATE ? spp : 1;
    const uint64_t decoded = tiled ? TIFFTileSize64(FTif) * uint64_t(n) : TIFFVStripSize64(FTif, h) * planes;
    const uint64_t blocks = ((uint64_t(w) + 7) / 8) * ((uint64_t(h) + 7) / 8);
    TPageLimits::CheckData(w, h, total, FewestBytes(compression, decoded, uint64_t(h) * planes, blocks), FPath,
                           FFrame + 1);
}

TIEBitmap TTiffFile::ReadFrame(int index)
{
    FMessages.Error.clear();
    FMessages.Decoding = false;
    if (index < 0) Fail("there is no frame " + std::to_string(index + 1));
    if (!TIFFSetDirectory(FTif, tdir_t(index))) Fail("cannot read frame " + std::to_string(index + 1));
    FFrame = index;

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
    // Nothing is allocated for the frame before both checks.
    TPageLimits::Check(w, h, FPath, index + 1);
    CheckData(w, h);

    const bool topLeft = orientation == ORIENTATION_TOPLEFT;
    const bool strips = !TIFFIsTiled(FTif);
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(FTif, TIFFTAG_COMPRESSION, &compression);
    const bool oldJpeg = compression == COMPRESSION_OJPEG;

    TIEBitmap out;
    FMessages.Warning.clear();
    FMessages.Decoding = true;
    try {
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
    } catch (const std::bad_alloc&) {
        FMessages.Decoding = false;
        throw EVelmaroError("not enough memory for page " + std::to_string(index + 1) + " (" + std::to_string(w) +
                                " x " + std::to_string(h) + " pixels)",
                            FPath);
    } catch (...) {
        FMessages.Decoding = false;
        throw;
    }
    FMessages.Decoding = false;
    out.DpiX = ResolutionToDpi(xres, unit);
    out.DpiY = ResolutionToDpi(yres, unit);
    if (out.DpiX == 0 && out.DpiY > 0) out.DpiX = out.DpiY;
    if (out.DpiY == 0 && out.DpiX > 0) out.DpiY = out.DpiX;
    return out;
}

uint32_t TTiffFile::ForEachStripRow(std::size_t rowBytes, const std::function<void(uint32_t, const uint8_t*)>& row,
                                    std::string& damage)
{
    uint32_t h = 0;
    TIFFGetField(FTif, TIFFTAG_IMAGELENGTH, &h);
    if (TIFFScanlineSize(FTif) != tmsize_t(rowBytes)) Fail("unexpected row size");
    uint32_t rowsPerStrip = h;
    TIFFGetFieldDefaulted(FTif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    if (rowsPerStrip == 0 || rowsPerStrip > h) rowsPerStrip = h;
    // Whole strips are decoded into a buffer of packed rows, which the
    // decoder fills before the rows are read.
    const auto buf = std::make_unique_for_overwrite<uint8_t[]>(std::size_t(rowsPerStrip) * rowBytes);
    const tstrip_t nstrips = TIFFNumberOfStrips(FTif);
    uint32_t done = 0;
    for (tstrip_t s = 0; s < nstrips; ++s) {
        const uint32_t row0 = s * rowsPerStrip;
        if (row0 >= h) break;
        const uint32_t rows = std::min(rowsPerStrip, h - row0);
        const tmsize_t got = TIFFReadEncodedStrip(FTif, s, buf.get(), tmsize_t(rows * rowBytes));
        const std::string where = "strip " + std::to_string(s + 1) + " of " + std::to_string(nstrips);
        if (got < 0 || !FMessages.Error.empty()) {
            damage = where + " cannot be decoded (" + Reason(FMessages.Error) + ")";
            FMessages.Error.clear();
            return done;
        }
        if (got < tmsize_t(rows * rowBytes)) {
            damage = where + " holds only " + std::to_string(got) + " of its " + std::to_string(rows * rowBytes) +
                     " bytes";
            return done;
        }
        // The decoder warned but gave the rows: they are kept (they are what
        // the file holds), and the page ends there.
        for (uint32_t r = 0; r < rows; ++r) row(row0 + r, buf.get() + std::size_t(r) * rowBytes);
        done = row0 + rows;
        if (!FMessages.Warning.empty()) {
            damage = where + ": " + Reason(FMessages.Warning);
            return done;
        }
    }
    return done;
}

void TTiffFile::Damaged(TIEBitmap& partial, uint32_t rowsDone, const std::string& reason)
{
    FMessages.Decoding = false;
    // The rows after the damage were never written: white, like paper.
    for (int y = int(rowsDone); y < partial.Height(); ++y) std::memset(partial.Scanline(y), 0xFF, partial.RowLen());
    throw EPageDamaged(reason, FPath, FFrame + 1, std::move(partial));
}

TIEBitmap TTiffFile::ReadBilevel(bool minIsWhite)
{
    uint32_t w = 0, h = 0;
    TIFFGetField(FTif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(FTif, TIFFTAG_IMAGELENGTH, &h);
    TIEBitmap out;
    out.AllocateForDecoder(int(w), int(h), TIEPixelFormat::ie1g);
    const std::size_t n = out.RowBytes();
    std::string damage;
    const uint32_t done = ForEachStripRow(
        n,
        [&](uint32_t y, const uint8_t* src) {
            uint8_t* dst = out.Scanline(int(y));
            if (minIsWhite)
                InvertBytes(src, dst, n);
            else
                std::memcpy(dst, src, n);
        },
        damage);
    if (!damage.empty()) Damaged(out, done, damage);
    return out;
}

TIEBitmap TTiffFile::ReadContig8(int samples)
{
    uint32_t w = 0, h = 0;
    TIFFGetField(FTif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(FTif, TIFFTAG_IMAGELENGTH, &h);
    TIEBitmap out;
    out.AllocateForDecoder(int(w), int(h), TIEPixelFormat::ie24RGB);
    std::string damage;
    const uint32_t done = ForEachStripRow(
        std::size_t(w) * std::size_t(samples),
        [&](uint32_t y, const uint8_t* src) {
            uint8_t* d = out.Scanline(int(y));
            if (samples == 3)
                for (uint32_t x = 0; x < w; ++x, src += 3, d += 3) {
                    d[0] = src[2];
                    d[1] = src[1];
                    d[2] = src[0];
                }
            else
                for (uint32_t x = 0; x < w; ++x, d += 3) d[0] = d[1] = d[2] = src[x];
        },
        damage);
    if (!damage.empty()) Damaged(out, done, damage);
    return out;
}

TIEBitmap TTiffFile::ReadRGBA()
{
    uint32_t w = 0, h = 0;
    TIFFGetField(FTif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(FTif, TIFFTAG_IMAGELENGTH, &h);
    char emsg[1024] = "";
    if (!TIFFRGBAImageOK(FTif, emsg)) Fail(std::string("unsupported frame layout: ") + emsg);
    // libtiff's reader writes every pixel of the raster it is given.
    const auto raster = std::make_unique_for_overwrite<uint32_t[]>(std::size_t(w) * h);
    const int ok = TIFFReadRGBAImageOriented(FTif, w, h, raster.get(), ORIENTATION_TOPLEFT, 1);
    if (!ok || !FMessages.Error.empty() || !FMessages.Warning.empty()) {
        // Where the damage lies in the raster is not known: nothing of the
        // page is passed on.
        const std::string why = Reason(!FMessages.Error.empty() ? FMessages.Error : FMessages.Warning);
        FMessages.Error.clear();
        FMessages.Decoding = false;
        throw EPageDamaged("the image data cannot be decoded" + (why.empty() ? std::string() : " (" + why + ")"),
                           FPath, FFrame + 1);
    }
    TIEBitmap out;
    out.AllocateForDecoder(int(w), int(h), TIEPixelFormat::ie24RGB);
    for (uint32_t y = 0; y < h; ++y) {
        const uint32_t* s = raster.get() + std::size_t(y) * w;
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
