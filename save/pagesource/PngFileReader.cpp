#include "PngFileReader.h"

#include "EPageDamaged.h"
#include "RowSpread.h"
#include "TPageLimits.h"
#include "VelmaroError.h"

#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#include <png.h>

namespace {

struct TPngReadState {
    char message[256];
};

void OnError(png_structp png, png_const_charp msg)
{
    auto* st = static_cast<TPngReadState*>(png_get_error_ptr(png));
    std::strncpy(st->message, msg ? msg : "libpng error", sizeof st->message - 1);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

struct TPngInfo {
    png_uint_32 width = 0, height = 0;
    bool mono = false;
    int dpiX = 0, dpiY = 0;
    uint64_t needed = 0;      // fewest bytes the image data could take
    bool reading = false;     // rows are being read
    png_uint_32 rowsDone = 0; // rows read completely
};

enum TDecodeResult { kDecoded = 0, kLibpngError = 1, kNoMemory = 2, kRefused = 3, kDamaged = 4 };

// libpng reads the header, then asks (through `allocate`) for the rows to
// fill. Everything between setjmp and its end is C: no object with a
// destructor lives in this frame. A page beyond `limits`, or larger than
// `available` bytes could hold, is refused (kRefused) from its header before
// anything is allocated. An error once rows are being read is damage
// (kDamaged): info->rowsDone rows were read.
int DecodePng(std::FILE* file, TPngReadState* st, const TPageLimits* limits, uint64_t available, TPngInfo* info,
              TIEBitmap* out, std::vector<png_bytep>* rows, std::vector<uint8_t>* greyRow)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, st, OnError, OnWarning);
    if (!png) return kNoMemory;
    png_infop pinfo = png_create_info_struct(png);
    if (!pinfo) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return kNoMemory;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &pinfo, nullptr);
        return info->reading ? kDamaged : kLibpngError;
    }
    png_init_io(png, file);
    // libpng's own limits (a million pixels a side, chunk sizes) stay as
    // they are; ours are checked below, before the rows are allocated.
    png_read_info(png, pinfo);
    info->width = png_get_image_width(png, pinfo);
    info->height = png_get_image_height(png, pinfo);
    // Deflate shrinks data 1,032 times at best.
    info->needed = (uint64_t(png_get_rowbytes(png, pinfo)) + 1) * info->height / 1500;
    const uint64_t w = info->width, h = info->height;
    if (w == 0 || h == 0 || w > uint64_t(limits->MaxSide) || h > uint64_t(limits->MaxSide) ||
        w * h > uint64_t(limits->MaxPixels) || available < info->needed) {
        png_destroy_read_struct(&png, &pinfo, nullptr);
        return kRefused;
    }
    const int colorType = png_get_color_type(png, pinfo);
    const int depth = png_get_bit_depth(png, pinfo);
    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    if (png_get_pHYs(png, pinfo, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER) {
        info->dpiX = int(std::lround(resX * 0.0254));
        info->dpiY = int(std::lround(resY * 0.0254));
    }
    info->mono = colorType == PNG_COLOR_TYPE_GRAY && depth == 1 && !png_get_valid(png, pinfo, PNG_INFO_tRNS);
    const bool interlaced = png_get_interlace_type(png, pinfo) != PNG_INTERLACE_NONE;
    // Opaque grey rows are read as 8-bit grey and spread to blue, green and
    // red here, in one pass instead of libpng's two (grey to RGB, then the
    // swap to BGR, which changes nothing in a grey pixel).
    const bool grey = !info->mono && colorType == PNG_COLOR_TYPE_GRAY && !png_get_valid(png, pinfo, PNG_INFO_tRNS) &&
                      !interlaced;
    if (grey) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_strip_16(png);
    } else if (!info->mono) {
        png_set_expand(png); // palette to RGB, low-bit grey to 8 bits, tRNS to alpha
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        if ((colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, pinfo, PNG_INFO_tRNS)) {
            png_color_16 white{0, 255, 255, 255, 255};
            png_set_background(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
        }
        png_set_bgr(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, pinfo);
    try {
        const TIEPixelFormat format = info->mono ? TIEPixelFormat::ie1g : TIEPixelFormat::ie24RGB;
        // Rows of a sequential file are written by libpng one after the
        // other; an interlaced file is filled in passes, so its page starts
        // white in case the data breaks off between them.
        if (interlaced)
            out->Allocate(int(info->width), int(info->height), format);
        else
            out->AllocateForDecoder(int(info->width), int(info->height), format);
        if (grey)
            greyRow->resize(info->width);
        else
            rows->resize(info->height);
    } catch (...) {
        png_destroy_read_struct(&png, &pinfo, nullptr);
        return kNoMemory;
    }
    if (png_get_rowbytes(png, pinfo) > (grey ? greyRow->size() : out->RowLen())) {
        std::strcpy(st->message, "unexpected row size");
        png_destroy_read_struct(&png, &pinfo, nullptr);
        return kLibpngError;
    }
    info->reading = true;
    if (grey) {
        for (png_uint_32 y = 0; y < info->height; ++y) {
            png_read_row(png, greyRow->data(), nullptr);
            SpreadGreyRow(greyRow->data(), out->Scanline(int(y)), int(info->width));
            info->rowsDone = y + 1;
        }
    } else if (!interlaced) {
        for (png_uint_32 y = 0; y < info->height; ++y) {
            png_read_row(png, out->Scanline(int(y)), nullptr);
            info->rowsDone = y + 1;
        }
    } else {
        for (png_uint_32 y = 0; y < info->height; ++y) (*rows)[y] = out->Scanline(int(y));
        png_read_image(png, rows->data());
        info->rowsDone = info->height;
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &pinfo, nullptr);
    return kDecoded;
}

} // namespace

TIEBitmap ReadPngFile(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw EVelmaroError(std::strerror(errno), path);
    struct stat fs {};
    const uint64_t available = ::fstat(fileno(f), &fs) == 0 ? uint64_t(fs.st_size) : UINT64_MAX;
    const TPageLimits limits = TPageLimits::Current();
    TPngReadState st{};
    TPngInfo info;
    TIEBitmap out;
    std::vector<png_bytep> rows;
    std::vector<uint8_t> greyRow;
    const int rc = DecodePng(f, &st, &limits, available, &info, &out, &rows, &greyRow);
    std::fclose(f);
    if (rc == kRefused) {
        TPageLimits::Check(info.width, info.height, path, 1);
        TPageLimits::CheckData(info.width, info.height, available, info.needed, path, 1);
    }
    if (rc == kNoMemory)
        throw EVelmaroError("not enough memory for page 1 (" + std::to_string(info.width) + " x " +
                                std::to_string(info.height) + " pixels)",
                            path);
    if (rc == kDamaged) {
        // Rows after the break were never written: white, like paper.
        for (int y = int(info.rowsDone); y < out.Height(); ++y) std::memset(out.Scanline(y), 0xFF, out.RowLen());
        out.DpiX = info.dpiX;
        out.DpiY = info.dpiY;
        throw EPageDamaged(std::string("the PNG data is damaged: ") + st.message, path, 1, std::move(out));
    }
    if (rc != kDecoded) throw EVelmaroError(std::string("not a readable PNG file: ") + st.message, path);
    out.DpiX = info.dpiX;
    out.DpiY = info.dpiY;
    return out;
}
