#pragma once
// Test helper: a PNG file read by libpng, with the header fields the tests
// check and its rows. `ok` is false when the file cannot be opened or libpng
// refuses it. With `greyTo8`, grey rows of 1, 2 and 4 bits and samples of 16
// bits are read as one byte a sample (depth and colour type stay the file's).
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <png.h>

struct TPNGInfo {
    bool ok = false;
    int width = 0, height = 0, depth = 0, colorType = -1;
    png_uint_32 ppmX = 0, ppmY = 0;
    int unit = -1;
    std::vector<std::vector<uint8_t>> rows;

    // The rows one after the other.
    std::vector<uint8_t> Joined() const
    {
        std::vector<uint8_t> all;
        for (const auto& row : rows)
            all.insert(all.end(), row.begin(), row.end());
        return all;
    }
};

namespace png_decode_detail {

// Everything libpng may jump out of; the file is opened and closed outside.
inline bool Read(std::FILE* f, bool greyTo8, TPNGInfo& r)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    r.width = int(png_get_image_width(png, info));
    r.height = int(png_get_image_height(png, info));
    r.depth = png_get_bit_depth(png, info);
    r.colorType = png_get_color_type(png, info);
    png_get_pHYs(png, info, &r.ppmX, &r.ppmY, &r.unit);
    if (greyTo8) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_strip_16(png);
        png_read_update_info(png, info);
    }
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    r.rows.assign(std::size_t(r.height), std::vector<uint8_t>(rowBytes));
    for (auto& row : r.rows)
        png_read_row(png, row.data(), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace png_decode_detail

inline TPNGInfo DecodePNGFile(const std::string& path, bool greyTo8 = false)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return {};
    TPNGInfo r;
    const bool ok = png_decode_detail::Read(f, greyTo8, r);
    std::fclose(f);
    if (!ok)
        return {};
    r.ok = true;
    return r;
}
