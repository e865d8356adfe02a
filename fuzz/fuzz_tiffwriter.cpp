// libFuzzer target for the TIFF writer: one to three small pages, each with a
// parameter record drawn from the input, written to one file and read back by
// libtiff in this process. The writer may refuse a page with EVelmaroError;
// a file it commits must be one libtiff reads without an error, page for
// page at the bitmap's size, and with the bitmap's exact colours wherever the
// stored layout is lossless and holds every colour (RGB, 8-bit grey of a grey
// page, 1-bit of a 1-bit page).
#include "TIETIFFFileWriter.h"
#include "TempDir.h"
#include "VelmaroError.h"
#include "WriterInput.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

std::string gTiffError;

void CollectError(const char* module, const char* fmt, va_list ap)
{
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    if (gTiffError.empty()) gTiffError = std::string(module ? module : "") + ": " + text;
}

std::vector<std::string> gAsked; // each page's bitmap and record, as written

[[noreturn]] void Fail(const std::string& what, int page)
{
    for (std::size_t i = 0; i < gAsked.size(); ++i) std::fprintf(stderr, "page %zu: %s\n", i + 1, gAsked[i].c_str());
    std::fprintf(stderr, "TIFF writer fault, page %d: %s\n", page + 1, what.c_str());
    std::abort();
}

// Whether the stored layout keeps every colour of the page exactly (not so:
// palettes, fewer grey levels, JPEG, alpha, a colour page stored as 1-bit).
bool KeepsColours(const TIEBitmap& page, TIFF* tif)
{
    uint16_t compression = 1, photometric = 0, bps = 1, spp = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    if (compression == COMPRESSION_JPEG || page.HasAlphaChannel()) return false;
    const bool rgb = photometric == PHOTOMETRIC_RGB && bps == 8 && spp == 3;
    const bool grey = (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) && spp == 1 &&
                      (bps == 8 ? page.IsGrayScale() : bps == 1 && page.PixelFormat() == TIEPixelFormat::ie1g);
    return rgb || grey;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TempDir dir;
    static const bool handlers = [] {
        TIFFSetErrorHandler(CollectError);
        TIFFSetWarningHandler(nullptr); // unknown private tags: not errors
        return true;
    }();
    (void)handlers;
    FuzzedDataProvider in(data, size);
    const std::string path = dir / "out.tif";
    std::vector<TIEBitmap> pages;
    gAsked.clear();
    try {
        TIETIFFFileWriter writer(path);
        const int count = in.ConsumeIntegralInRange(1, 3);
        for (int i = 0; i < count; ++i) {
            TIEBitmap page = fuzzwriter::MakeBitmap(in);
            TIOParams params = fuzzwriter::MakeParams(in);
            gAsked.push_back(fuzzwriter::Describe(page, params));
            if (writer.AddPage(page, params) != i + 1) Fail("AddPage did not count the page", i);
            pages.push_back(std::move(page));
        }
        writer.Commit();
    } catch (const EVelmaroError&) {
        return 0;
    }

    gTiffError.clear();
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) Fail("libtiff cannot open the file: " + gTiffError, 0);
    if (TIFFNumberOfDirectories(tif) != pages.size()) Fail("wrong number of directories", 0);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const TIEBitmap& page = pages[i];
        if (!TIFFSetDirectory(tif, tdir_t(i))) Fail("directory not readable: " + gTiffError, int(i));
        uint32_t w = 0, h = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
        if (int(w) != page.Width() || int(h) != page.Height()) Fail("size differs from the bitmap", int(i));
        std::vector<uint32_t> rgba(std::size_t(w) * h);
        if (!TIFFReadRGBAImageOriented(tif, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0) || !gTiffError.empty())
            Fail("libtiff cannot decode the page: " + gTiffError, int(i));
        if (!KeepsColours(page, tif)) continue;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const uint32_t p = rgba[std::size_t(y) * w + x];
                const uint32_t got = TIFFGetR(p) << 16 | TIFFGetG(p) << 8 | TIFFGetB(p);
                if (got != page.GetRGB(int(x), int(y))) Fail("pixel colours differ from the bitmap", int(i));
            }
    }
    TIFFClose(tif);
    return 0;
}
