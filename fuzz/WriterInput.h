#pragma once
// What the writer fuzzers write: small page bitmaps and parameter records
// drawn from the fuzzer's bytes. Sizes stay small so that each input is quick.
// Numbers (qualities, strip counts, resolutions, paper sizes, margins) take
// any value, in range or not, since they reach the writers from settings
// files and option parsers; enumerations take their named values, and sample
// depths those TIFF readers know (libtiff has no 3-bit RGBA reading).
#include "TIEBitmap.h"
#include "TIOParams.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

namespace fuzzwriter {

// A 1-bit or 24-bit bitmap of 1..64 pixels a side (now and then a long row),
// perhaps with an alpha plane, its pixels from the input (repeated when the
// input runs short).
inline TIEBitmap MakeBitmap(FuzzedDataProvider& in)
{
    const bool bilevel = in.ConsumeBool();
    const int w = in.ConsumeBool() ? in.ConsumeIntegralInRange(1, 64) : in.ConsumeIntegralInRange(1, 700);
    const int h = in.ConsumeIntegralInRange(1, 64);
    TIEBitmap b(w, h, bilevel ? TIEPixelFormat::ie1g : TIEPixelFormat::ie24RGB);
    static const int dpis[] = {0, 72, 96, 150, 200, 300, 600};
    b.DpiX = dpis[in.ConsumeIntegralInRange<std::size_t>(0, 6)];
    b.DpiY = in.ConsumeBool() ? b.DpiX : dpis[in.ConsumeIntegralInRange<std::size_t>(0, 6)];
    const bool alpha = !bilevel && in.ConsumeIntegralInRange(0, 7) == 0;
    // Few colours (palettes, grey) as often as any colours.
    const int palette = in.ConsumeIntegralInRange(0, 3);
    const std::string px = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 4096));
    std::size_t k = 0;
    auto next = [&]() -> uint8_t { return px.empty() ? uint8_t(k++ * 37) : uint8_t(px[k++ % px.size()]); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (bilevel) {
                b.SetBit(x, y, next() & 1);
                continue;
            }
            uint32_t rgb = uint32_t(next()) << 16 | uint32_t(next()) << 8 | next();
            if (palette == 1) rgb = (rgb & 0xFF) * 0x010101;        // grey
            else if (palette == 2) rgb = (rgb & 3) * 0x3F7F20;      // four colours
            b.SetRGB(x, y, rgb);
        }
    if (alpha) {
        b.CreateAlphaChannel();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) b.AlphaScanline(y)[x] = next();
    }
    return b;
}

inline std::vector<uint8_t> Blob(FuzzedDataProvider& in)
{
    return in.ConsumeBool() ? std::vector<uint8_t>{} : in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(0, 64));
}

// A parameter record: the sample layout, the TIFF, JPEG and PDF members.
inline TIOParams MakeParams(FuzzedDataProvider& in)
{
    TIOParams p;
    static const int bps[] = {0, 1, 2, 4, 8, 16, 24, -1};
    static const int spp[] = {0, 1, 3, 4, 2, -1};
    p.BitsPerSample = bps[in.ConsumeIntegralInRange<std::size_t>(0, 7)];
    p.SamplesPerPixel = spp[in.ConsumeIntegralInRange<std::size_t>(0, 5)];
    p.DpiX = in.ConsumeIntegralInRange(-5, 2400);
    p.DpiY = in.ConsumeIntegralInRange(-5, 2400);
    p.TIFF_Compression = TIOTIFFCompression(in.ConsumeIntegralInRange(0, 11));
    p.TIFF_PhotometInterpret = TIOTIFFPhotometInterpret(in.ConsumeIntegralInRange(0, 7));
    p.TIFF_FillOrder = in.ConsumeIntegralInRange(0, 3);
    p.TIFF_StripCount = in.ConsumeIntegralInRange(-2, 80);
    p.TIFF_ZIPCompression = in.ConsumeIntegralInRange(-2, 10);
    p.TIFF_JPEGQuality = in.ConsumeIntegralInRange(-5, 110);
    p.TIFF_JPEGColorSpace = TIOJPEGColorSpace(in.ConsumeIntegralInRange(0, 4));
    p.TIFF_NewSubfileType = in.ConsumeIntegral<uint32_t>();
    p.TIFF_PageNumber = in.ConsumeIntegralInRange(-2, 70000);
    p.TIFF_PageCount = in.ConsumeIntegralInRange(-2, 70000);
    p.TIFF_DocumentName = in.ConsumeRandomLengthString(40);
    p.TIFF_ImageDescription = in.ConsumeRandomLengthString(40);
    p.TIFF_PageName = in.ConsumeRandomLengthString(40);
    p.TIFF_XPos = in.ConsumeFloatingPointInRange(-1e6, 1e6);
    p.TIFF_YPos = in.ConsumeFloatingPointInRange(-1e6, 1e6);
    p.IPTC_Data = Blob(in);
    p.XMP_Data = Blob(in);
    p.ICC_Profile = Blob(in);
    p.ImagingAnnot = Blob(in);
    p.PS_ImageResources = Blob(in);
    p.PS_ImageSource = Blob(in);
    p.JPEG_Quality = in.ConsumeIntegralInRange(-5, 110);
    p.JPEG_ColorSpace = TIOJPEGColorSpace(in.ConsumeIntegralInRange(0, 4));
    p.JPEG_DCTMethod = TIOJPEGDCTMethod(in.ConsumeIntegralInRange(0, 2));
    p.JPEG_CromaSubsampling = TIOJPEGChromaSubsampling(in.ConsumeIntegralInRange(0, 2));
    p.JPEG_OptimalHuffman = in.ConsumeBool();
    p.JPEG_Smooth = in.ConsumeIntegralInRange(-5, 110);
    p.JPEG_Progressive = in.ConsumeBool();
    // Pages up to about 600 points a side, or sized from the image (below 1).
    p.PDF_PaperWidth = in.ConsumeIntegralInRange(-2, 600);
    p.PDF_PaperHeight = in.ConsumeIntegralInRange(-2, 600);
    p.PDF_PageMargin = in.ConsumeIntegralInRange(-5, 100);
    p.PDF_ImageOptions = in.ConsumeIntegralInRange(0u, 7u);
    p.PDF_Compression = TIOPDFCompression(in.ConsumeIntegralInRange(0, 5));
    return p;
}

// What a failing input asked for, for turning it into a test.
inline std::string Describe(const TIEBitmap& b, const TIOParams& p)
{
    return std::to_string(b.Width()) + "x" + std::to_string(b.Height()) +
           (b.PixelFormat() == TIEPixelFormat::ie1g ? " 1-bit" : " 24-bit") + (b.HasAlphaChannel() ? "+alpha" : "") +
           (b.IsGrayScale() ? " grey" : "") + " dpi " + std::to_string(b.DpiX) + "/" + std::to_string(b.DpiY) +
           "; bps " + std::to_string(p.BitsPerSample) + " spp " + std::to_string(p.SamplesPerPixel) +
           " tiff compression " + std::to_string(p.TIFF_Compression) + " photometric " +
           std::to_string(p.TIFF_PhotometInterpret) + " jpeg colour space " + std::to_string(p.TIFF_JPEGColorSpace) +
           " quality " + std::to_string(p.TIFF_JPEGQuality) + " strips " + std::to_string(p.TIFF_StripCount) +
           "; pdf compression " + std::to_string(p.PDF_Compression) + " paper " + std::to_string(p.PDF_PaperWidth) +
           "x" + std::to_string(p.PDF_PaperHeight) + " margin " + std::to_string(p.PDF_PageMargin) + " options " +
           std::to_string(p.PDF_ImageOptions);
}

} // namespace fuzzwriter
