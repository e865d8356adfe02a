#include "LeptonicaPix.h"

#include "Luminance.h"
#include "TIEBitmap.h"
#include "VelmaroError.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <array>
#include <string>

void TPixDeleter::operator()(Pix* pix) const { pixDestroy(&pix); }

TPixPtr Checked(Pix* pix, const char* step)
{
    if (!pix) throw EVelmaroError(std::string("Leptonica: ") + step + " failed (out of memory?)");
    return TPixPtr(pix);
}

namespace {

int OverWhite(int v, int a) { return (v * a + 255 * (255 - a) + 127) / 255; }

} // namespace

TPixPtr GreyPix(const TIEBitmap& bitmap)
{
    const int w = bitmap.Width(), h = bitmap.Height();
    TPixPtr pix = Checked(pixCreateNoInit(w, h, 8), "a grey copy of the page");
    l_uint32* data = pixGetData(pix.get());
    const int wpl = pixGetWpl(pix.get());
    const bool oneBit = bitmap.PixelFormat() == TIEPixelFormat::ie1g;
    const bool alpha = !oneBit && bitmap.HasAlphaChannel();
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = bitmap.Scanline(y);
        l_uint32* line = data + std::size_t(y) * wpl;
        if (oneBit) {
            for (int x = 0; x < w; ++x) SET_DATA_BYTE(line, x, (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0);
            continue;
        }
        const uint8_t* a = alpha ? bitmap.AlphaScanline(y) : nullptr;
        for (int x = 0; x < w; ++x) {
            int v = Luminance(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
            if (a) v = OverWhite(v, a[x]);
            SET_DATA_BYTE(line, x, v);
        }
    }
    return pix;
}

TPixPtr HalfGreyPix(const TIEBitmap& bitmap)
{
    if (bitmap.PixelFormat() != TIEPixelFormat::ie24RGB || bitmap.HasAlphaChannel() || bitmap.Width() < 2 ||
        bitmap.Height() < 2)
        return Checked(pixScaleAreaMap2(GreyPix(bitmap).get()), "a half-size grey copy of the page");
    const int w = bitmap.Width() / 2, h = bitmap.Height() / 2;
    TPixPtr pix = Checked(pixCreateNoInit(w, h, 8), "a half-size grey copy of the page");
    l_uint32* data = pixGetData(pix.get());
    const int wpl = pixGetWpl(pix.get());
    for (int y = 0; y < h; ++y) {
        const uint8_t* a = bitmap.Scanline(2 * y);
        const uint8_t* b = bitmap.Scanline(2 * y + 1);
        l_uint32* line = data + std::size_t(y) * wpl;
        for (int x = 0; x < w; ++x, a += 6, b += 6) {
            // The luminance of the four pixels' sums is four times their
            // mean luminance.
            const uint32_t sum = LuminanceSum(uint32_t(a[2]) + a[5] + b[2] + b[5], uint32_t(a[1]) + a[4] + b[1] + b[4],
                                              uint32_t(a[0]) + a[3] + b[0] + b[3]);
            SET_DATA_BYTE(line, x, (sum + 200) / 400);
        }
    }
    return pix;
}

TPixPtr BinaryPix(const TIEBitmap& bitmap)
{
    if (bitmap.PixelFormat() != TIEPixelFormat::ie1g) throw EVelmaroError("Leptonica: a 1-bit page was expected");
    const int w = bitmap.Width(), h = bitmap.Height();
    TPixPtr pix = Checked(pixCreateNoInit(w, h, 1), "a 1-bit copy of the page");
    l_uint32* data = pixGetData(pix.get());
    const int wpl = pixGetWpl(pix.get());
    const int fullBytes = w / 8, tailBits = w % 8;
    const uint8_t tailMask = uint8_t(0xFF00 >> tailBits);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = bitmap.Scanline(y);
        l_uint32* line = data + std::size_t(y) * wpl;
        std::fill(line, line + wpl, 0u);
        for (int i = 0; i < fullBytes; ++i) SET_DATA_BYTE(line, i, uint8_t(~src[i]));
        if (tailBits) SET_DATA_BYTE(line, fullBytes, uint8_t(~src[fullBytes] & tailMask));
    }
    return pix;
}

TPixPtr HalfBinaryPix(const TIEBitmap& bitmap)
{
    if (bitmap.PixelFormat() != TIEPixelFormat::ie1g) throw EVelmaroError("Leptonica: a 1-bit page was expected");
    const int w = bitmap.Width() / 2, h = bitmap.Height() / 2;
    if (w < 1 || h < 1) return Checked(pixReduceRankBinary2(BinaryPix(bitmap).get(), 1, nullptr), "a half-size copy");
    TPixPtr pix = Checked(pixCreateNoInit(w, h, 1), "a half-size 1-bit copy of the page");
    // A byte of ink (1 = black) to the four bits of its pairs, each pair's
    // bits joined by OR.
    static const std::array<uint8_t, 256> kPairs = [] {
        std::array<uint8_t, 256> t{};
        for (int v = 0; v < 256; ++v)
            for (int k = 0; k < 4; ++k)
                if ((v >> (6 - 2 * k)) & 3) t[std::size_t(v)] |= uint8_t(8 >> k);
        return t;
    }();
    l_uint32* data = pixGetData(pix.get());
    const int wpl = pixGetWpl(pix.get());
    const std::size_t srcBytes = bitmap.RowBytes();
    const int outBytes = (w + 7) / 8;
    const uint8_t tailMask = w % 8 ? uint8_t(0xFF00 >> (w % 8)) : uint8_t(0xFF);
    for (int y = 0; y < h; ++y) {
        // Ink in either row: white (1) only where both rows are white.
        const uint8_t* a = bitmap.Scanline(2 * y);
        const uint8_t* b = bitmap.Scanline(2 * y + 1);
        l_uint32* line = data + std::size_t(y) * wpl;
        std::fill(line, line + wpl, 0u);
        for (int i = 0; i < outBytes; ++i) {
            const std::size_t k = 2 * std::size_t(i);
            const uint8_t hi = uint8_t(~(a[k] & b[k]));
            const uint8_t lo = k + 1 < srcBytes ? uint8_t(~(a[k + 1] & b[k + 1])) : 0;
            uint8_t v = uint8_t(kPairs[hi] << 4 | kPairs[lo]);
            if (i == outBytes - 1) v &= tailMask;
            SET_DATA_BYTE(line, i, v);
        }
    }
    return pix;
}

TPixPtr ThresholdPix(const TIEBitmap& bitmap, int threshold, int x0, int y0, int w, int h)
{
    TPixPtr pix = Checked(pixCreate(w, h, 1), "a 1-bit copy of the page");
    l_uint32* data = pixGetData(pix.get());
    const int wpl = pixGetWpl(pix.get());
    if (bitmap.PixelFormat() == TIEPixelFormat::ie1g) {
        // Whole bytes of the rectangle's rows, shifted to its left edge.
        const std::size_t srcBytes = bitmap.RowBytes();
        const int shift = x0 % 8, outBytes = (w + 7) / 8;
        const uint8_t tailMask = w % 8 ? uint8_t(0xFF00 >> (w % 8)) : uint8_t(0xFF);
        for (int y = 0; y < h; ++y) {
            const uint8_t* src = bitmap.Scanline(y0 + y) + x0 / 8;
            const std::size_t left = srcBytes - std::size_t(x0 / 8);
            l_uint32* line = data + std::size_t(y) * wpl;
            for (int i = 0; i < outBytes; ++i) {
                const std::size_t k = std::size_t(i);
                const unsigned next = k + 1 < left ? src[k + 1] : 0xFF;
                auto v = uint8_t(~((unsigned(src[k]) << shift | next >> (8 - shift)) & 0xFF));
                if (i == outBytes - 1) v &= tailMask;
                SET_DATA_BYTE(line, i, v);
            }
        }
        return pix;
    }
    const bool alpha = bitmap.HasAlphaChannel();
    const uint32_t limit = uint32_t(std::clamp(threshold, 0, 256)) * 100;
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = bitmap.Scanline(y0 + y) + 3 * std::size_t(x0);
        const uint8_t* a = alpha ? bitmap.AlphaScanline(y0 + y) + x0 : nullptr;
        l_uint32* line = data + std::size_t(y) * wpl;
        for (int x = 0; x < w; ++x, src += 3) {
            const bool black = a ? uint32_t(OverWhite(Luminance(src[2], src[1], src[0]), a[x])) * 100 < limit
                                 : LuminanceSum(src[2], src[1], src[0]) < limit;
            if (black) SET_DATA_BIT(line, x);
        }
    }
    return pix;
}

TPixPtr ColourPix(const TIEBitmap& bitmap)
{
    if (bitmap.PixelFormat() != TIEPixelFormat::ie24RGB) throw EVelmaroError("Leptonica: a colour page was expected");
    const int w = bitmap.Width(), h = bitmap.Height();
    TPixPtr pix = Checked(pixCreateNoInit(w, h, 32), "a colour copy of the page");
    l_uint32* data = pixGetData(pix.get());
    const int wpl = pixGetWpl(pix.get());
    const bool alpha = bitmap.HasAlphaChannel();
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = bitmap.Scanline(y);  // blue, green, red
        const uint8_t* a = alpha ? bitmap.AlphaScanline(y) : nullptr;
        l_uint32* line = data + std::size_t(y) * wpl;
        for (int x = 0; x < w; ++x) {
            int b = src[3 * x], g = src[3 * x + 1], r = src[3 * x + 2];
            if (a) r = OverWhite(r, a[x]), g = OverWhite(g, a[x]), b = OverWhite(b, a[x]);
            composeRGBPixel(r, g, b, line + x);
        }
    }
    return pix;
}

TPixPtr JudgingPix(const TIEBitmap& bitmap, int& dpi)
{
    dpi = bitmap.DpiX > 0 ? bitmap.DpiX : (bitmap.Width() > 1800 ? 300 : 150);
    const bool halve = dpi >= 250;
    if (halve) dpi /= 2;
    if (bitmap.PixelFormat() == TIEPixelFormat::ie1g) return halve ? HalfBinaryPix(bitmap) : BinaryPix(bitmap);
    return halve ? HalfGreyPix(bitmap) : GreyPix(bitmap);
}

TIEBitmap BitmapFromPix(const Pix* cpix, int dpiX, int dpiY)
{
    Pix* pix = const_cast<Pix*>(cpix);  // Leptonica's getters take no const
    const int w = pixGetWidth(pix), h = pixGetHeight(pix), d = pixGetDepth(pix);
    const l_uint32* data = pixGetData(pix);
    const int wpl = pixGetWpl(pix);
    TIEBitmap out;
    if (d == 1) {
        out.AllocateForDecoder(w, h, TIEPixelFormat::ie1g);
        const std::size_t bytes = out.RowBytes();
        for (int y = 0; y < h; ++y) {
            const l_uint32* line = data + std::size_t(y) * wpl;
            uint8_t* dst = out.Scanline(y);
            for (std::size_t i = 0; i < bytes; ++i) dst[i] = uint8_t(~GET_DATA_BYTE(line, i));
        }
    } else if (d == 8 || d == 32) {
        out.AllocateForDecoder(w, h, TIEPixelFormat::ie24RGB);
        for (int y = 0; y < h; ++y) {
            const l_uint32* line = data + std::size_t(y) * wpl;
            uint8_t* dst = out.Scanline(y);
            for (int x = 0; x < w; ++x, dst += 3) {
                if (d == 8) {
                    dst[0] = dst[1] = dst[2] = uint8_t(GET_DATA_BYTE(line, x));
                } else {
                    l_int32 r, g, b;
                    extractRGBValues(line[x], &r, &g, &b);
                    dst[0] = uint8_t(b), dst[1] = uint8_t(g), dst[2] = uint8_t(r);
                }
            }
        }
    } else {
        throw EVelmaroError("Leptonica: a " + std::to_string(d) + "-bit result was not expected");
    }
    out.DpiX = dpiX;
    out.DpiY = dpiY;
    return out;
}
