#include "TDeskew.h"

#include "LeptonicaPix.h"
#include "TIEBitmap.h"
#include "VelmaroError.h"

#include <leptonica/allheaders.h>

#include <cmath>
#include <cstdint>

namespace {

// A 1-bit copy at about 150 dpi.
TPixPtr SearchCopy(const TIEBitmap& page)
{
    int dpi = 0;
    TPixPtr pix = JudgingPix(page, dpi);
    if (pixGetDepth(pix.get()) == 1) return pix;
    return Checked(pixThresholdToBinary(pix.get(), 128), "the skew search's copy");
}

// Enough text to judge: at least 40 marks the size of a character (about
// 0.7 to 10 mm high at 150 dpi, not wider than 3 cm), holding at least half
// of the page's ink. A photo's ink sits in large blobs, a blank page has
// hardly any marks.
bool HasText(Pix* binary)
{
    Boxa* raw = nullptr;
    Pixa* comps = nullptr;
    raw = pixConnCompPixa(binary, &comps, 8);
    if (!raw) return false;
    boxaDestroy(&raw);
    const int n = pixaGetCount(comps);
    long textInk = 0, allInk = 0;
    int marks = 0;
    l_int32* tab = makePixelSumTab8();
    for (int i = 0; i < n; ++i) {
        l_int32 x, y, w, h;
        pixaGetBoxGeometry(comps, i, &x, &y, &w, &h);
        Pix* c = pixaGetPix(comps, i, L_CLONE);
        l_int32 count = 0;
        pixCountPixels(c, &count, tab);
        pixDestroy(&c);
        allInk += count;
        if (h >= 4 && h <= 60 && w <= 180) {
            ++marks;
            textInk += count;
        }
    }
    LEPT_FREE(tab);
    pixaDestroy(&comps);
    return marks >= 40 && 2 * textInk >= allInk;
}

// Writes `out`, the 24-bit page turned counter-clockwise by the angle whose
// cosine and sine are c and s about the page's centre: bilinear, in 8-bit
// fixed-point weights, the source position stepped along each row in 16.16
// fixed point, white where the turned page brings in nothing. A grey page
// (all three channels alike) is read from one channel and written to three.
template <bool Grey>
void TurnRows(const TIEBitmap& page, TIEBitmap& out, double c, double s)
{
    constexpr int kChannels = Grey ? 1 : 3;
    const int w = page.Width(), h = page.Height();
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    constexpr double kOne = 65536.0;
    const int64_t stepX = std::llround(c * kOne), stepY = std::llround(s * kOne);
    // A neighbour off the page counts as white paper.
    const auto at = [&](int x, int y, int ch) -> int {
        return x < 0 || y < 0 || x >= w || y >= h ? 255 : page.Scanline(y)[3 * x + ch];
    };
    const auto put = [](uint8_t* dst, int ch, int top, int bottom, int wy) {
        const auto v = uint8_t((top * (256 - wy) + bottom * wy + 32768) >> 16);
        if (Grey) dst[0] = dst[1] = dst[2] = v;
        else dst[ch] = v;
    };
    for (int y = 0; y < h; ++y) {
        // The source of (x, y) is the turn back: (c dx - s dy, s dx + c dy).
        const double dy = y - cy;
        int64_t fx = std::llround((c * -cx - s * dy + cx) * kOne);
        int64_t fy = std::llround((s * -cx + c * dy + cy) * kOne);
        uint8_t* dst = out.Scanline(y);
        for (int x = 0; x < w; ++x, fx += stepX, fy += stepY, dst += 3) {
            const int64_t ix = fx >> 16, iy = fy >> 16;
            const int wx = int((fx >> 8) & 0xFF), wy = int((fy >> 8) & 0xFF);
            if (ix >= 0 && iy >= 0 && ix < w - 1 && iy < h - 1) {
                const uint8_t* p0 = page.Scanline(int(iy)) + 3 * ix;
                const uint8_t* p1 = page.Scanline(int(iy) + 1) + 3 * ix;
                for (int ch = 0; ch < kChannels; ++ch)
                    put(dst, ch, p0[ch] * (256 - wx) + p0[ch + 3] * wx, p1[ch] * (256 - wx) + p1[ch + 3] * wx, wy);
            } else if (ix < -1 || iy < -1 || ix >= w || iy >= h) {
                dst[0] = dst[1] = dst[2] = 255;
            } else {
                const int x0 = int(ix), y0 = int(iy);
                for (int ch = 0; ch < kChannels; ++ch)
                    put(dst, ch, at(x0, y0, ch) * (256 - wx) + at(x0 + 1, y0, ch) * wx,
                        at(x0, y0 + 1, ch) * (256 - wx) + at(x0 + 1, y0 + 1, ch) * wx, wy);
            }
        }
    }
}

// A 24-bit page without alpha turned counter-clockwise by `radians`, same
// size. Leptonica's area map turn of the same page took twenty times as long
// as writing the page out, most of it in its grey or colour copy and back;
// this reads and writes our own rows once.
TIEBitmap TurnColour(const TIEBitmap& page, double radians)
{
    TIEBitmap out;
    out.AllocateForDecoder(page.Width(), page.Height(), TIEPixelFormat::ie24RGB);
    out.DpiX = page.DpiX;
    out.DpiY = page.DpiY;
    if (page.IsGrayScale()) TurnRows<true>(page, out, std::cos(radians), std::sin(radians));
    else TurnRows<false>(page, out, std::cos(radians), std::sin(radians));
    return out;
}

} // namespace

TDeskewResult TDeskew::Find(const TIEBitmap& page)
{
    TDeskewResult result;
    if (page.IsEmpty()) return result;
    TPixPtr binary = SearchCopy(page);
    if (!HasText(binary.get())) return result;
    l_float32 angle = 0, conf = 0;
    // Sweep at a quarter of the copy's resolution (under 40 dpi, still
    // eight pixels from line to line of ordinary print) in whole degrees,
    // search at its own resolution.
    if (pixFindSkewSweepAndSearch(binary.get(), &angle, &conf, 4, 1, float(kMaxAngle), 1.0f, 0.01f) != 0 ||
        conf < kMinConfidence || std::fabs(angle) > kMaxAngle) {
        result.Verdict = TDeskewVerdict::Unsure;
        result.Confidence = conf;
        return result;
    }
    // Leptonica's angle is the clockwise turn that straightens the page on
    // screen, which is the page's counter-clockwise skew.
    result.Angle = angle;
    result.Confidence = conf;
    result.Verdict = std::fabs(angle) < kMinTurn ? TDeskewVerdict::Straight : TDeskewVerdict::Turned;
    return result;
}

TDeskewResult TDeskew::Apply(TIEBitmap& page)
{
    TDeskewResult result = Find(page);
    if (result.Verdict != TDeskewVerdict::Turned) return result;
    Turn(page, -result.Angle);
    result.Acted = true;
    return result;
}

void TDeskew::Turn(TIEBitmap& page, double degrees)
{
    if (page.IsEmpty() || degrees == 0) return;
    // Leptonica turns clockwise for a positive angle.
    if (page.PixelFormat() == TIEPixelFormat::ie24RGB && !page.HasAlphaChannel()) {
        page = TurnColour(page, degrees * M_PI / 180);
        return;
    }
    const float radians = float(-degrees * M_PI / 180);
    const int dpiX = page.DpiX, dpiY = page.DpiY;
    if (page.PixelFormat() == TIEPixelFormat::ie1g) {
        // Three shears about the centre: runs of rows and columns moved
        // whole, no pixel read alone; good beyond the largest skew searched
        // (Leptonica takes them to about 20 degrees).
        TPixPtr src = BinaryPix(page);
        if (pixRotateShearCenterIP(src.get(), radians, L_BRING_IN_WHITE) != 0)
            throw EVelmaroError("Leptonica: turning the page failed");
        page = BitmapFromPix(src.get(), dpiX, dpiY);
        return;
    }
    TPixPtr src;
    const int type = L_ROTATE_AREA_MAP;
    if (!page.HasAlphaChannel() && page.IsGrayScale()) {
        src = GreyPix(page);
    } else {
        src = ColourPix(page);
    }
    TPixPtr turned = Checked(pixRotate(src.get(), radians, type, L_BRING_IN_WHITE, 0, 0), "turning the page");
    page = BitmapFromPix(turned.get(), dpiX, dpiY);
}
