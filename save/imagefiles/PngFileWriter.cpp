#include "PngFileWriter.h"

#include "TStream.h"
#include "VelmaroError.h"

#include <cmath>
#include <csetjmp>
#include <cstring>

#include <png.h>

namespace {

struct TPngState {
    TStream* stream;
    char message[256];
};

void OnPngError(png_structp png, png_const_charp msg)
{
    auto* st = static_cast<TPngState*>(png_get_error_ptr(png));
    std::strncpy(st->message, msg ? msg : "libpng error", sizeof st->message - 1);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void OnPngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* st = static_cast<TPngState*>(png_get_io_ptr(png));
    if (st->stream->Write(data, length) != length) png_error(png, "cannot write the file (disk full?)");
}

void OnPngFlush(png_structp) {}

// Everything between setjmp and its end is C: no object with a destructor
// lives in this frame, so libpng's longjmp skips nothing. Returns false on
// an error (message in st).
bool EncodePng(const TIEBitmap* bmp, unsigned ppm, TPngState* st)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, st, OnPngError, OnPngWarning);
    if (!png) {
        std::strcpy(st->message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::strcpy(st->message, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, st, OnPngWrite, OnPngFlush);
    const bool mono = bmp->PixelFormat() == TIEPixelFormat::ie1g;
    png_set_IHDR(png, info, png_uint_32(bmp->Width()), png_uint_32(bmp->Height()), mono ? 1 : 8,
                 mono ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    if (!mono) png_set_bgr(png); // rows are stored blue, green, red
    for (int y = 0; y < bmp->Height(); ++y) png_write_row(png, const_cast<png_bytep>(bmp->Scanline(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

unsigned PngPixelsPerMetre(int dpi) { return dpi > 0 ? unsigned(std::lround(dpi * 100.0 / 2.54)) : 0u; }

void WritePng(const TIEBitmap& bitmap, int dpi, TStream& stream)
{
    if (bitmap.IsEmpty()) throw EVelmaroError("cannot write an empty page as PNG");
    TPngState st{&stream, {}};
    if (!EncodePng(&bitmap, PngPixelsPerMetre(dpi), &st)) throw EVelmaroError(std::string("PNG: ") + st.message);
}

void SaveToFilePNG(const TIEBitmap& bitmap, int dpi, const std::string& path)
{
    TAtomicFile file(path);
    try {
        WritePng(bitmap, dpi, file.Stream());
    } catch (const EVelmaroError& e) {
        // The system's reason (a full disk, a file-size limit) says more.
        if (const int err = file.Stream().WriteError())
            throw EVelmaroError(std::string("cannot write file: ") + std::strerror(err), path);
        throw EVelmaroError(e.what(), path);
    }
    file.Commit();
}
