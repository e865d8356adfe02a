#include "PngFileReader.h"

#include "VelmaroError.h"

#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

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
};

// libpng reads the header, then asks (through `allocate`) for the rows to
// fill. Everything between setjmp and its end is C: no object with a
// destructor lives in this frame. Returns 0 on success, 1 on a libpng error,
// 2 when the page does not fit in memory.
int DecodePng(std::FILE* file, TPngReadState* st, TPngInfo* info, TIEBitmap* out, std::vector<png_bytep>* rows)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, st, OnError, OnWarning);
    if (!png) return 2;
    png_infop pinfo = png_create_info_struct(png);
    if (!pinfo) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return 2;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &pinfo, nullptr);
        return 1;
    }
    png_init_io(png, file);
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_read_info(png, pinfo);
    info->width = png_get_image_width(png, pinfo);
    info->height = png_get_image_height(png, pinfo);
    const int colorType = png_get_color_type(png, pinfo);
    const int depth = png_get_bit_depth(png, pinfo);
    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    if (png_get_pHYs(png, pinfo, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER) {
        info->dpiX = int(std::lround(resX * 0.0254));
        info->dpiY = int(std::lround(resY * 0.0254));
    }
    info->mono = colorType == PNG_COLOR_TYPE_GRAY && depth == 1 && !png_get_valid(png, pinfo, PNG_INFO_tRNS);
    if (!info->mono) {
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
        out->Allocate(int(info->width), int(info->height), info->mono ? TIEPixelFormat::ie1g : TIEPixelFormat::ie24RGB);
        rows->resize(info->height);
    } catch (...) {
        png_destroy_read_struct(&png, &pinfo, nullptr);
        return 2;
    }
    if (png_get_rowbytes(png, pinfo) > out->RowLen()) {
        std::strcpy(st->message, "unexpected row size");
        png_destroy_read_struct(&png, &pinfo, nullptr);
        return 1;
    }
    for (png_uint_32 y = 0; y < info->height; ++y) (*rows)[y] = out->Scanline(int(y));
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &pinfo, nullptr);
    return 0;
}

} // namespace

TIEBitmap ReadPngFile(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw EVelmaroError(std::strerror(errno), path);
    TPngReadState st{};
    TPngInfo info;
    TIEBitmap out;
    std::vector<png_bytep> rows;
    const int rc = DecodePng(f, &st, &info, &out, &rows);
    std::fclose(f);
    if (rc == 2) throw EVelmaroError("the image is too large to load", path);
    if (rc != 0) throw EVelmaroError(std::string("not a readable PNG file: ") + st.message, path);
    if (info.width > 0x7FFFFFFF || info.height > 0x7FFFFFFF) throw EVelmaroError("the image is too large", path);
    out.DpiX = info.dpiX;
    out.DpiY = info.dpiY;
    return out;
}
