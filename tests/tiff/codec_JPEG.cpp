// The JPEG encoder: libjpeg's decoder reads back the size, components,
// sampling factors, JFIF density and scan mode that were asked for, and pixels
// close to the input; libjpeg's errors arrive as EVelmaroError.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "JPEGEncoder.h"
#include "JpegDecode.h"
#include "TIEBitmap.h"
#include "TStream.h"
#include "VelmaroError.h"
#include "codec_TestTiff.h"

namespace {

// A smooth colour picture with a few edges.
TIEBitmap MakePicture(int w, int h)
{
    // Red rises from 0 at the left edge to 255 at the right, green rises the same way downwards,
    // and blue switches between 200 and 60 on a 16-pixel checker. max(1, w - 1) keeps a one-pixel
    // width from dividing by zero. For w = 97, x = 48 gives red 48 * 255 / 96 = 127.
    TIEBitmap bmp(w, h, TIEPixelFormat::ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t r = uint32_t(x * 255 / std::max(1, w - 1));
            const uint32_t g = uint32_t(y * 255 / std::max(1, h - 1));
            const uint32_t b = (x / 16 + y / 16) % 2 ? 200u : 60u;
            bmp.SetRGB(x, y, (r << 16) | (g << 8) | b);
        }
    return bmp;
}

std::vector<uint8_t> Encode(const TIEBitmap& bmp, const TJPEGEncodeParams& p)
{
    TMemoryStream out;
    EncodeJPEG(bmp, p, out);
    return out.Data();
}

// Mean absolute difference per sample between the bitmap (as RGB or its
// luminance) and decoded pixels.
double MeanError(const TIEBitmap& bmp, const TJPEGInfo& info)
{
    double sum = 0;
    std::size_t n = 0;
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) {
            const uint32_t rgb = bmp.GetRGB(x, y);
            const int r = int(rgb >> 16) & 255, g = int(rgb >> 8) & 255, b = int(rgb) & 255;
            // The decoded buffer holds components samples per pixel, row by row: with 3
            // components, pixel (2, 1) of a 97-wide picture starts at (97 + 2) * 3 = 297.
            const std::size_t at = (std::size_t(y) * bmp.Width() + x) * std::size_t(info.components);
            if (info.components == 1) {
                // A one-component decode is compared with the input's luminance, weighted 0.299,
                // 0.587, 0.114.
                sum += std::abs(0.299 * r + 0.587 * g + 0.114 * b - info.pixels[at]);
                ++n;
            } else if (info.components == 3) {
                sum += std::abs(r - info.pixels[at]) + std::abs(g - info.pixels[at + 1]) +
                       std::abs(b - info.pixels[at + 2]);
                n += 3;
            }
        }
    // Any other component count adds nothing, and the 1e9 returned then fails every error bound
    // the tests set.
    return n ? sum / double(n) : 1e9;
}

} // namespace

TEST(JPEG, ParametersReachTheFile)
{
    struct TCase {
        const char* name;
        TJPEGEncodeParams params;
        int components;
        J_COLOR_SPACE colorSpace;
        bool jfif;
        int h0, v0; // luminance sampling (chroma always 1 x 1)
        bool progressive;
        int dpiX, dpiY;
        double maxError;
    };
    // Starts from default parameters and applies one change, so each case states only what it
    // alters.
    auto with = [](auto change) {
        TJPEGEncodeParams p;
        change(p);
        return p;
    };
    const TCase cases[] = {
        {"defaults: baseline YCbCr 4:2:0, 300 dpi", TJPEGEncodeParams{}, 3, JCS_YCbCr, true, 2, 2, false, 300, 300,
         4.0},
        {"medium subsampling is 2 x 1", with([](auto& p) { p.CromaSubsampling = ioJPEG_MEDIUM; }), 3, JCS_YCbCr,
         true, 2, 1, false, 300, 300, 4.0},
        {"no subsampling is 1 x 1", with([](auto& p) { p.CromaSubsampling = ioJPEG_NONE; }), 3, JCS_YCbCr, true, 1,
         1, false, 300, 300, 4.0},
        {"grey level is one component", with([](auto& p) { p.ColorSpace = ioJPEG_GRAYLEV; }), 1, JCS_GRAYSCALE,
         true, 1, 1, false, 300, 300, 3.0},
        {"RGB stores RGB components (Adobe marker)", with([](auto& p) { p.ColorSpace = ioJPEG_RGB; }), 3, JCS_RGB,
         false, 1, 1, false, 0, 0, 3.0},
        {"density from DpiX x DpiY", with([](auto& p) { p.DpiX = 150; p.DpiY = 75; }), 3, JCS_YCbCr, true, 2, 2,
         false, 150, 75, 4.0},
        {"resolution 0 means 300", with([](auto& p) { p.DpiX = 0; p.DpiY = 0; }), 3, JCS_YCbCr, true, 2, 2, false,
         300, 300, 4.0},
        {"progressive, optimised, smoothed, fast DCT",
         with([](auto& p) {
             p.Progressive = true;
             p.OptimalHuffman = true;
             p.Smooth = 20;
             p.DCTMethod = ioJPEG_IFAST;
         }),
         3, JCS_YCbCr, true, 2, 2, true, 300, 300, 5.0},
        {"float DCT at quality 95", with([](auto& p) { p.DCTMethod = ioJPEG_FLOAT; p.Quality = 95; }), 3, JCS_YCbCr,
         true, 2, 2, false, 300, 300, 4.0},
        {"quality 0 still encodes", with([](auto& p) { p.Quality = 0; }), 3, JCS_YCbCr, true, 2, 2, false, 300, 300,
         60.0},
    };
    // With 2 x 2 luminance sampling an MCU is 16 pixels, and 97 is 6 * 16 + 1, so partial blocks
    // remain at the right and bottom.
    const TIEBitmap bmp = MakePicture(97, 61); // not a multiple of the MCU size
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TJPEGInfo info = DecodeJPEG(Encode(bmp, c.params));
        ASSERT_TRUE(info.ok);
        EXPECT_EQ(info.width, 97);
        EXPECT_EQ(info.height, 61);
        EXPECT_EQ(info.components, c.components);
        EXPECT_EQ(info.colorSpace, c.colorSpace);
        EXPECT_EQ(info.jfif, c.jfif);
        EXPECT_EQ(info.h0, c.h0);
        EXPECT_EQ(info.v0, c.v0);
        if (c.components == 3) {
            // Sampling factors are at least 1, so a product of 1 means both chroma components are
            // 1 x 1.
            EXPECT_EQ(info.h1 * info.v1 * info.h2 * info.v2, 1);
        }
        EXPECT_EQ(info.progressive, c.progressive);
        // Density is read only from a JFIF marker; the RGB case writes none, so its zero
        // resolutions are never compared.
        if (c.jfif) {
            EXPECT_EQ(info.densityUnit, 1); // dots per inch
            EXPECT_EQ(info.densityX, c.dpiX);
            EXPECT_EQ(info.densityY, c.dpiY);
        }
        // Quality 0 is only expected to encode, hence its loose bound of 60, against 3 to 5 for
        // the other cases.
        EXPECT_LT(MeanError(bmp, info), c.maxError);
    }
}

TEST(JPEG, QualityTradesSizeForFidelity)
{
    const TIEBitmap bmp = MakePicture(200, 150);
    TJPEGEncodeParams low, high;
    low.Quality = 20;
    high.Quality = 95;
    const std::vector<uint8_t> a = Encode(bmp, low), b = Encode(bmp, high);
    // The low-quality file must be smaller and, below, decode further from the input.
    EXPECT_LT(a.size(), b.size());
    const TJPEGInfo da = DecodeJPEG(a), db = DecodeJPEG(b);
    ASSERT_TRUE(da.ok);
    ASSERT_TRUE(db.ok);
    EXPECT_GT(MeanError(bmp, da), MeanError(bmp, db));
}

TEST(JPEG, FourComponentSpaces)
{
    const TIEBitmap bmp = MakePicture(40, 30);
    for (TIOJPEGColorSpace cs : {ioJPEG_CMYK, ioJPEG_YCbCrK}) {
        SCOPED_TRACE(cs == ioJPEG_CMYK ? "CMYK" : "YCbCrK");
        TJPEGEncodeParams p;
        p.ColorSpace = cs;
        p.Quality = 95;
        const TJPEGInfo info = DecodeJPEG(Encode(bmp, p));
        ASSERT_TRUE(info.ok);
        EXPECT_EQ(info.components, 4);
        EXPECT_EQ(info.colorSpace, cs == ioJPEG_CMYK ? JCS_CMYK : JCS_YCCK);
        EXPECT_TRUE(info.adobe);
        // Inverted CMYK (Adobe): red is C 255, M 0, Y 0, K 255 as stored
        // (no cyan ink, full magenta and yellow, no black).
        double err = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const uint32_t rgb = bmp.GetRGB(x, y);
                // With four samples per pixel, pixel (x, y) starts at (y * 40 + x) * 4.
                const uint8_t* px = &info.pixels[(std::size_t(y) * 40 + x) * 4];
                // Back to RGB the way readers do: value = C * K / 255.
                err += std::abs(int(rgb >> 16 & 255) - px[0] * px[3] / 255.0);
                err += std::abs(int(rgb >> 8 & 255) - px[1] * px[3] / 255.0);
                err += std::abs(int(rgb & 255) - px[2] * px[3] / 255.0);
            }
        // The bound is per sample, averaged over 40 * 30 * 3 = 3600 samples.
        EXPECT_LT(err / (40 * 30 * 3), 6.0);
    }
}

TEST(JPEG, OneBitPagesAreExpandedAndAlphaMergesOntoWhite)
{
    TIEBitmap bw(64, 16, TIEPixelFormat::ie1g);
    // Only the left 32 columns are written; MeanError reads the expected colours back from bw
    // itself.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            bw.SetBit(x, y, false); // left half black, right half white
    TJPEGEncodeParams p;
    p.Quality = 95;
    const TJPEGInfo a = DecodeJPEG(Encode(bw, p));
    ASSERT_TRUE(a.ok);
    // A one-bit page is written as three components, not as grey.
    EXPECT_EQ(a.components, 3);
    EXPECT_LT(MeanError(bw, a), 4.0);

    TIEBitmap rgba(32, 16, TIEPixelFormat::ie24RGB); // black
    rgba.CreateAlphaChannel();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            rgba.AlphaScanline(y)[x] = 0; // left half fully transparent
    const TJPEGInfo b = DecodeJPEG(Encode(rgba, p));
    ASSERT_TRUE(b.ok);
    // The expected picture is white where rgba is transparent; its right half stays as
    // constructed, like rgba's colour there.
    TIEBitmap expected(32, 16, TIEPixelFormat::ie24RGB);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            expected.SetRGB(x, y, 0xFFFFFF);
    EXPECT_LT(MeanError(expected, b), 4.0);
}

TEST(JPEG, LibjpegErrorsBecomeVelmaroErrors)
{
    TJPEGEncodeParams p;
    TMemoryStream out;
    // An empty bitmap must raise the error rather than produce a file.
    EXPECT_THROW(EncodeJPEG(TIEBitmap(), p, out), EVelmaroError);
    // Beyond the largest JPEG dimension: libjpeg refuses, no exit().
    const TIEBitmap wide(70000, 1, TIEPixelFormat::ie1g);
    try {
        EncodeJPEG(wide, p, out);
        ADD_FAILURE() << "no error for a 70000 pixel wide image";
    } catch (const EVelmaroError& e) {
        // 65500 is libjpeg's largest dimension, so the message must carry libjpeg's own limit.
        EXPECT_NE(std::string(e.what()).find("65500"), std::string::npos) << e.what();
    }
    // A stream that stops taking bytes.
    TShortStream full(100);
    // 300 x 300 pixels need far more than the 100 bytes this stream takes, so the write fails
    // partway.
    EXPECT_THROW(EncodeJPEG(MakePicture(300, 300), p, full), EVelmaroError);
    // The encoder is usable again after an error.
    TMemoryStream again;
    // After the earlier errors, a normal encode must still produce a file libjpeg decodes.
    EncodeJPEG(MakePicture(16, 16), p, again);
    EXPECT_TRUE(DecodeJPEG(again.Data()).ok);
}

TEST(JPEG, RealColourPage)
{
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    // Without the corpus the test is skipped, not failed.
    if (!LoadCorpusRGB("mixed/png/wet-day.png", w, h, rgb))
        GTEST_SKIP() << "scan corpus not found at " << VELMARO_CORPUS_DIR;
    TIEBitmap bmp(w, h, TIEPixelFormat::ie24RGB);
    for (int y = 0; y < h; ++y) {
        uint8_t* d = bmp.Scanline(y);
        const uint8_t* s = rgb.data() + std::size_t(y) * w * 3;
        for (int x = 0; x < w; ++x) {
            // The scanline holds each pixel's three samples in the reverse order of the loaded
            // triple, so the first and third bytes swap.
            d[3 * x] = s[3 * x + 2];
            d[3 * x + 1] = s[3 * x + 1];
            d[3 * x + 2] = s[3 * x];
        }
    }
    bmp.DpiX = bmp.DpiY = 189;
    TIOParams io;
    io.DpiX = 189;
    io.DpiY = 189;
    // The resolution passes from io through FromIOParams, and the JFIF density must show 189.
    const TJPEGInfo info = DecodeJPEG(Encode(bmp, TJPEGEncodeParams::FromIOParams(io)));
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.densityX, 189);
    EXPECT_LT(MeanError(bmp, info), 6.0);
}
