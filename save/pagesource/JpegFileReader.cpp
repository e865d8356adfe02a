#include "JpegFileReader.h"

#include "VelmaroError.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace {

struct TJpegErrorState {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

void OnError(j_common_ptr cinfo)
{
    auto* st = reinterpret_cast<TJpegErrorState*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, st->message);
    std::longjmp(st->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level)
{
    // Level -1 is a warning about corrupt data; the one that matters is the
    // data ending early, which libjpeg would otherwise fill with grey.
    if (level == -1 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
        auto* st = reinterpret_cast<TJpegErrorState*>(cinfo->err);
        st->truncated = true;
        (*cinfo->err->format_message)(cinfo, st->message);
    }
}

struct THeader {
    int width = 0, height = 0, components = 0, dpiX = 0, dpiY = 0;
    bool cmyk = false;
};

// Everything between setjmp and its end is C: no object with a destructor
// lives in this frame, so a longjmp out of libjpeg skips nothing.
// Returns 0 on success, 1 on a libjpeg error (message in st), 2 when the
// page does not fit in memory.
int DecodeJpeg(std::FILE* file, TJpegErrorState* st, THeader* header, TIEBitmap* out)
{
    jpeg_decompress_struct cinfo;
    cinfo.err = jpeg_std_error(&st->pub);
    st->pub.error_exit = OnError;
    st->pub.emit_message = OnMessage;
    if (setjmp(st->jump)) {
        jpeg_destroy_decompress(&cinfo);
        return 1;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    header->width = int(cinfo.image_width);
    header->height = int(cinfo.image_height);
    header->components = cinfo.num_components;
    if (cinfo.saw_JFIF_marker && cinfo.X_density > 0 && cinfo.Y_density > 0) {
        if (cinfo.density_unit == 1) {
            header->dpiX = cinfo.X_density;
            header->dpiY = cinfo.Y_density;
        } else if (cinfo.density_unit == 2) {
            header->dpiX = int(cinfo.X_density * 2.54 + 0.5);
            header->dpiY = int(cinfo.Y_density * 2.54 + 0.5);
        }
    }
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        header->cmyk = true; // left to the general reader
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    cinfo.out_color_space = JCS_EXT_BGR; // libjpeg-turbo writes our row layout directly
    jpeg_start_decompress(&cinfo);
    try {
        out->Allocate(int(cinfo.output_width), int(cinfo.output_height), TIEPixelFormat::ie24RGB);
    } catch (...) {
        jpeg_destroy_decompress(&cinfo);
        return 2;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->Scanline(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (st->truncated) break;
    }
    if (!st->truncated) jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return 0;
}

} // namespace

TIEBitmap ReadJpegFile(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw EVelmaroError(std::strerror(errno), path);
    TJpegErrorState st{};
    THeader header;
    TIEBitmap out;
    const int rc = DecodeJpeg(f, &st, &header, &out);
    std::fclose(f);
    if (rc == 2) throw EVelmaroError("the image is too large to load", path);
    if (rc != 0) throw EVelmaroError(std::string("not a readable JPEG file: ") + st.message, path);
    if (st.truncated) throw EVelmaroError(std::string("the JPEG data is cut short: ") + st.message, path);
    if (header.cmyk) return {};
    out.DpiX = header.dpiX;
    out.DpiY = header.dpiY;
    return out;
}
