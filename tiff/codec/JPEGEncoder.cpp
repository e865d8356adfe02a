#include "JPEGEncoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "TIEBitmap.h"
#include "TStream.h"
#include "VelmaroError.h"

namespace {

// libjpeg reports fatal errors through error_exit, which must not return.
// We jump back to EncodeJPEG and throw from there, so libjpeg's C frames are
// never unwound by a C++ exception and the library never calls exit().
struct TJPEGError {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JPEGErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<TJPEGError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

void JPEGSilentMessage(j_common_ptr) {}

constexpr std::size_t kDestBufferSize = 64 * 1024;

struct TJPEGDest {
    jpeg_destination_mgr pub;
    TStream* stream;
    uint8_t buffer[kDestBufferSize];
};

bool WriteAll(TStream& stream, const uint8_t* data, std::size_t n)
{
    try {
        return stream.Write(data, n) == n;
    } catch (...) {
        // Nothing may unwind through libjpeg; the caller reports a write error.
        return false;
    }
}

void DestInit(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<TJPEGDest*>(cinfo->dest);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = kDestBufferSize;
}

boolean DestEmpty(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<TJPEGDest*>(cinfo->dest);
    if (!WriteAll(*d->stream, d->buffer, kDestBufferSize))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = kDestBufferSize;
    return TRUE;
}

void DestTerm(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<TJPEGDest*>(cinfo->dest);
    const std::size_t n = kDestBufferSize - d->pub.free_in_buffer;
    if (n > 0 && !WriteAll(*d->stream, d->buffer, n))
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

inline uint8_t OnWhite(uint8_t c, uint8_t a)
{
    return uint8_t((unsigned(c) * a + 255u * (255u - a) + 127u) / 255u);
}

// Fills `out` with row y as blue, green, red bytes: 1-bit pixels expanded,
// alpha merged onto white. Returns the row to hand to libjpeg (the bitmap's
// own row when no conversion is needed).
const uint8_t* BGRRow(const TIEBitmap& bmp, int y, std::vector<uint8_t>& out)
{
    const int w = bmp.Width();
    const uint8_t* src = bmp.Scanline(y);
    if (bmp.PixelFormat() == TIEPixelFormat::ie1g) {
        for (int x = 0; x < w; ++x)
            std::fill_n(&out[std::size_t(x) * 3], 3, ((src[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0);
    } else if (bmp.HasAlphaChannel()) {
        std::copy_n(src, std::size_t(w) * 3, out.begin());
    } else {
        return src;
    }
    if (bmp.HasAlphaChannel()) {
        const uint8_t* a = bmp.AlphaScanline(y);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                out[std::size_t(x) * 3 + c] = OnWhite(out[std::size_t(x) * 3 + c], a[x]);
    }
    return out.data();
}

// Four-component rows from blue, green, red: C, M, Y, K with black
// generation, stored inverted as Adobe's CMYK JPEGs are (255 = no ink), which
// is how common decoders read them.
void CMYKRow(const uint8_t* bgr, int w, uint8_t* out)
{
    for (int x = 0; x < w; ++x) {
        const int b = bgr[3 * x], g = bgr[3 * x + 1], r = bgr[3 * x + 2];
        const int mx = std::max({r, g, b});
        const int k = 255 - mx;
        auto ink = [&](int v) { return mx == 0 ? 0 : (mx - v) * 255 / mx; };
        out[4 * x + 0] = uint8_t(255 - ink(r));
        out[4 * x + 1] = uint8_t(255 - ink(g));
        out[4 * x + 2] = uint8_t(255 - ink(b));
        out[4 * x + 3] = uint8_t(255 - k);
    }
}

UINT16 Density(int dpi)
{
    if (dpi <= 0)
        dpi = 300;
    return UINT16(std::min(dpi, 65535));
}

} // namespace

TJPEGEncodeParams TJPEGEncodeParams::FromIOParams(const TIOParams& p)
{
    TJPEGEncodeParams r;
    r.Quality = p.JPEG_Quality;
    r.ColorSpace = p.JPEG_ColorSpace;
    r.DCTMethod = p.JPEG_DCTMethod;
    r.CromaSubsampling = p.JPEG_CromaSubsampling;
    r.OptimalHuffman = p.JPEG_OptimalHuffman;
    r.Smooth = p.JPEG_Smooth;
    r.Progressive = p.JPEG_Progressive;
    r.DpiX = p.DpiX;
    r.DpiY = p.DpiY;
    return r;
}

void EncodeJPEG(const TIEBitmap& bitmap, const TJPEGEncodeParams& params, TStream& stream)
{
    if (bitmap.IsEmpty())
        throw EVelmaroError("JPEG: the image is empty");

    const int w = bitmap.Width();
    const bool fourComponents = params.ColorSpace == ioJPEG_CMYK || params.ColorSpace == ioJPEG_YCbCrK;
    // Everything with a destructor lives before setjmp and outside libjpeg's
    // reach, so the jump back skips nothing.
    std::vector<uint8_t> bgr(std::size_t(w) * 3);
    std::vector<uint8_t> cmyk(fourComponents ? std::size_t(w) * 4 : 0);
    auto dest = std::make_unique<TJPEGDest>();
    jpeg_compress_struct cinfo{};
    TJPEGError err{};

    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JPEGErrorExit;
    err.pub.output_message = JPEGSilentMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        throw EVelmaroError(std::string("JPEG: ") + err.message);
    }
    jpeg_create_compress(&cinfo);

    dest->stream = &stream;
    dest->pub.init_destination = DestInit;
    dest->pub.empty_output_buffer = DestEmpty;
    dest->pub.term_destination = DestTerm;
    cinfo.dest = &dest->pub;

    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(bitmap.Height());
    if (fourComponents) {
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_CMYK;
    } else {
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_EXT_BGR;
    }
    jpeg_set_defaults(&cinfo);
    switch (params.ColorSpace) {
    case ioJPEG_GRAYLEV: jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE); break;
    // RGB and four-component data carry Adobe's marker instead of JFIF
    // (libjpeg's choice): a JFIF header would make readers take the
    // components for YCbCr.
    case ioJPEG_RGB: jpeg_set_colorspace(&cinfo, JCS_RGB); break;
    case ioJPEG_CMYK: jpeg_set_colorspace(&cinfo, JCS_CMYK); break;
    case ioJPEG_YCbCrK: jpeg_set_colorspace(&cinfo, JCS_YCCK); break;
    case ioJPEG_YCbCr:
    default: jpeg_set_colorspace(&cinfo, JCS_YCbCr); break;
    }
    if (cinfo.jpeg_color_space == JCS_YCbCr) {
        int h = 2, v = 2;
        if (params.CromaSubsampling == ioJPEG_MEDIUM)
            v = 1;
        else if (params.CromaSubsampling == ioJPEG_NONE)
            h = v = 1;
        cinfo.comp_info[0].h_samp_factor = h;
        cinfo.comp_info[0].v_samp_factor = v;
        for (int c = 1; c < 3; ++c)
            cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    }
    cinfo.density_unit = 1; // dots per inch
    cinfo.X_density = Density(params.DpiX);
    cinfo.Y_density = Density(params.DpiY);
    switch (params.DCTMethod) {
    case ioJPEG_IFAST: cinfo.dct_method = JDCT_IFAST; break;
    case ioJPEG_FLOAT: cinfo.dct_method = JDCT_FLOAT; break;
    case ioJPEG_ISLOW:
    default: cinfo.dct_method = JDCT_ISLOW; break;
    }
    cinfo.optimize_coding = params.OptimalHuffman ? TRUE : FALSE;
    cinfo.smoothing_factor = std::clamp(params.Smooth, 0, 100);
    jpeg_set_quality(&cinfo, std::clamp(params.Quality, 0, 100), TRUE);
    if (params.Progressive)
        jpeg_simple_progression(&cinfo);

    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint8_t* row = BGRRow(bitmap, int(cinfo.next_scanline), bgr);
        if (fourComponents) {
            CMYKRow(row, w, cmyk.data());
            row = cmyk.data();
        }
        JSAMPROW rows[1] = {const_cast<JSAMPROW>(row)};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
}
