#include "JPEGEncoder.h"

#include <algorithm>
#include <vector>

#include "TIEBitmap.h"
#include "TJPEGStripEncoder.h"
#include "TStream.h"
#include "VelmaroError.h"

namespace {

inline uint8_t OnWhite(uint8_t c, uint8_t a)
{
    return uint8_t((unsigned(c) * a + 255u * (255u - a) + 127u) / 255u);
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

const uint8_t* JPEGInputRow(const TIEBitmap& bitmap, int y, std::vector<uint8_t>& buffer)
{
    const int w = bitmap.Width();
    const uint8_t* src = bitmap.Scanline(y);
    if (bitmap.PixelFormat() != TIEPixelFormat::ie1g && !bitmap.HasAlphaChannel()) return src;
    if (buffer.size() < std::size_t(w) * 3) buffer.resize(std::size_t(w) * 3);
    if (bitmap.PixelFormat() == TIEPixelFormat::ie1g) {
        for (int x = 0; x < w; ++x)
            std::fill_n(&buffer[std::size_t(x) * 3], 3, ((src[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0);
    } else {
        std::copy_n(src, std::size_t(w) * 3, buffer.begin());
    }
    if (bitmap.HasAlphaChannel()) {
        const uint8_t* a = bitmap.AlphaScanline(y);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                buffer[std::size_t(x) * 3 + c] = OnWhite(buffer[std::size_t(x) * 3 + c], a[x]);
    }
    return buffer.data();
}

void EncodeJPEG(const TIEBitmap& bitmap, const TJPEGEncodeParams& params, TStream& stream)
{
    if (bitmap.IsEmpty()) throw EVelmaroError("JPEG: the image is empty");
    bool refused = false;
    TJPEGStripEncoder jpeg(params, bitmap.Width(), bitmap.Height(), stream, &refused);
    std::vector<uint8_t> row;
    for (int y = 0; y < bitmap.Height() && !refused; ++y) jpeg.WriteRow(JPEGInputRow(bitmap, y, row));
    if (!refused) jpeg.Finish();
    // libjpeg's own words for it, as when its destination refused the data.
    if (refused) throw EVelmaroError("JPEG: Output file write error --- out of disk space?");
}
