#pragma once
// Test helper: a JPEG decoded by libjpeg, from memory or from a file, with the
// header fields the tests check. `ok` is false when libjpeg refuses the data
// or the file cannot be read; libjpeg's errors do not end the test program.
#include <csetjmp>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

struct TJPEGInfo {
    bool ok = false;
    int width = 0, height = 0, components = 0;
    J_COLOR_SPACE colorSpace = JCS_UNKNOWN;
    bool jfif = false, adobe = false, progressive = false;
    int densityUnit = -1, densityX = 0, densityY = 0;
    int h0 = 0, v0 = 0, h1 = 0, v1 = 0, h2 = 0, v2 = 0;
    std::vector<uint8_t> pixels; // decoded as RGB (or grey, or CMYK for four components)
};

namespace jpeg_decode_detail {

struct TError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

inline void ErrorExit(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<TError*>(cinfo->err)->jump, 1);
}

} // namespace jpeg_decode_detail

inline TJPEGInfo DecodeJPEG(const std::vector<uint8_t>& data)
{
    TJPEGInfo info;
    jpeg_decompress_struct cinfo{};
    jpeg_decode_detail::TError err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpeg_decode_detail::ErrorExit;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return TJPEGInfo{}; // what was filled in before the jump is not to be trusted
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    info.width = int(cinfo.image_width);
    info.height = int(cinfo.image_height);
    info.components = cinfo.num_components;
    info.colorSpace = cinfo.jpeg_color_space;
    info.jfif = cinfo.saw_JFIF_marker;
    info.adobe = cinfo.saw_Adobe_marker;
    info.progressive = cinfo.progressive_mode;
    info.densityUnit = cinfo.density_unit;
    info.densityX = cinfo.X_density;
    info.densityY = cinfo.Y_density;
    info.h0 = cinfo.comp_info[0].h_samp_factor;
    info.v0 = cinfo.comp_info[0].v_samp_factor;
    if (cinfo.num_components >= 3) {
        info.h1 = cinfo.comp_info[1].h_samp_factor;
        info.v1 = cinfo.comp_info[1].v_samp_factor;
        info.h2 = cinfo.comp_info[2].h_samp_factor;
        info.v2 = cinfo.comp_info[2].v_samp_factor;
    }
    if (cinfo.num_components == 4)
        cinfo.out_color_space = JCS_CMYK;
    jpeg_start_decompress(&cinfo);
    const std::size_t stride = std::size_t(cinfo.output_width) * cinfo.output_components;
    info.pixels.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = info.pixels.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    info.ok = true;
    return info;
}

inline TJPEGInfo DecodeJPEGFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return DecodeJPEG(data);
}
