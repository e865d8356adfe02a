#include "TJPEGStripEncoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "TStream.h"
#include "VelmaroError.h"

namespace {

constexpr std::size_t kDestBufferSize = 64 * 1024;

// libjpeg reports fatal errors through error_exit, which must not return.
// We jump back to the member function that called into libjpeg and throw
// from there, so libjpeg's C frames are never unwound by a C++ exception and
// the library never calls exit().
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

struct TJPEGDest {
    jpeg_destination_mgr pub;
    TStream* stream;
    bool* abort;
    bool refused;
    uint8_t buffer[kDestBufferSize];
};

// Hands bytes to the stream; after the first short write the rest is
// dropped, since the strip is lost anyway.
void Deliver(TJPEGDest& d, std::size_t n)
{
    if (n == 0 || d.refused) return;
    bool ok = false;
    try {
        ok = d.stream->Write(d.buffer, n) == n;
    } catch (...) {
        // Nothing may unwind through libjpeg: a throwing stream counts as a
        // short write.
    }
    if (!ok) {
        d.refused = true;
        if (d.abort) *d.abort = true;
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
    Deliver(*d, kDestBufferSize);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = kDestBufferSize;
    return TRUE;
}

void DestTerm(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<TJPEGDest*>(cinfo->dest);
    Deliver(*d, kDestBufferSize - d->pub.free_in_buffer);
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
    if (dpi <= 0) dpi = 300;
    return UINT16(std::min(dpi, 65535));
}

} // namespace

struct TJPEGStripEncoder::TLibrary {
    jpeg_compress_struct cinfo{};
    TJPEGError err{};
    TJPEGDest dest{};
    std::vector<uint8_t> cmyk; // empty unless four components
    int width = 0;
    bool alive = false; // cinfo is created and not destroyed
};

// Every member that calls libjpeg sets the jump first. The frames between
// setjmp and the jump hold nothing with a destructor.
#define VELMARO_JPEG_GUARD() \
    if (setjmp(F->err.jump)) Fail()

TJPEGStripEncoder::TJPEGStripEncoder(const TJPEGEncodeParams& params, int width, int height, TStream& stream,
                                     bool* abort)
    : F(std::make_unique<TLibrary>())
{
    const bool fourComponents = params.ColorSpace == ioJPEG_CMYK || params.ColorSpace == ioJPEG_YCbCrK;
    F->width = width;
    if (fourComponents) F->cmyk.resize(std::size_t(std::max(width, 0)) * 4);
    jpeg_compress_struct& cinfo = F->cinfo;
    cinfo.err = jpeg_std_error(&F->err.pub);
    F->err.pub.error_exit = JPEGErrorExit;
    F->err.pub.output_message = JPEGSilentMessage;
    VELMARO_JPEG_GUARD();
    jpeg_create_compress(&cinfo);
    F->alive = true;

    F->dest.stream = &stream;
    F->dest.abort = abort;
    F->dest.pub.init_destination = DestInit;
    F->dest.pub.empty_output_buffer = DestEmpty;
    F->dest.pub.term_destination = DestTerm;
    cinfo.dest = &F->dest.pub;

    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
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
        for (int c = 1; c < 3; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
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
    if (params.Progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
}

TJPEGStripEncoder::~TJPEGStripEncoder()
{
    if (F && F->alive) jpeg_destroy_compress(&F->cinfo);
}

void TJPEGStripEncoder::Fail()
{
    jpeg_destroy_compress(&F->cinfo);
    F->alive = false;
    throw EVelmaroError(std::string("JPEG: ") + F->err.message);
}

void TJPEGStripEncoder::WriteRow(const uint8_t* row)
{
    if (!F->alive) return;
    if (!F->cmyk.empty()) {
        CMYKRow(row, F->width, F->cmyk.data());
        row = F->cmyk.data();
    }
    JSAMPROW rows[1] = {const_cast<JSAMPROW>(row)};
    VELMARO_JPEG_GUARD();
    jpeg_write_scanlines(&F->cinfo, rows, 1);
}

void TJPEGStripEncoder::Finish()
{
    if (!F->alive) return;
    VELMARO_JPEG_GUARD();
    jpeg_finish_compress(&F->cinfo);
    jpeg_destroy_compress(&F->cinfo);
    F->alive = false;
}
