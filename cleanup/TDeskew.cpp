#include "TDeskew.h"

#include "LeptonicaPix.h"
#include "TIEBitmap.h"

#include <leptonica/allheaders.h>

#include <cmath>

namespace {

// A 1-bit copy at about 150 dpi: 300 dpi pages (or pages of unknown
// resolution wider than 1800 pixels) are halved first.
TPixPtr SearchCopy(const TIEBitmap& page)
{
    const int dpi = page.DpiX > 0 ? page.DpiX : (page.Width() > 1800 ? 300 : 150);
    const bool halve = dpi >= 250;
    if (page.PixelFormat() == TIEPixelFormat::ie1g) {
        TPixPtr pix = BinaryPix(page);
        return halve ? Checked(pixReduceRankBinary2(pix.get(), 1, nullptr), "the skew search's copy") : std::move(pix);
    }
    TPixPtr grey = GreyPix(page);
    if (halve) grey = Checked(pixScaleAreaMap2(grey.get()), "the skew search's copy");
    return Checked(pixThresholdToBinary(grey.get(), 128), "the skew search's copy");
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

} // namespace

TDeskewResult TDeskew::Find(const TIEBitmap& page)
{
    TDeskewResult result;
    if (page.IsEmpty()) return result;
    TPixPtr binary = SearchCopy(page);
    if (!HasText(binary.get())) return result;
    l_float32 angle = 0, conf = 0;
    // Sweep at a quarter of the copy's resolution in whole degrees, search
    // at its own resolution.
    if (pixFindSkewSweepAndSearch(binary.get(), &angle, &conf, 2, 1, float(kMaxAngle), 1.0f, 0.01f) != 0 ||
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
    const float radians = float(-degrees * M_PI / 180);
    const int dpiX = page.DpiX, dpiY = page.DpiY;
    TPixPtr src;
    int type = L_ROTATE_AREA_MAP;
    if (page.PixelFormat() == TIEPixelFormat::ie1g) {
        src = BinaryPix(page);
        // Shears keep 1-bit strokes smooth for small turns; beyond about
        // 3 degrees Leptonica samples instead (and says so on stderr).
        type = std::fabs(radians) <= 0.06f ? L_ROTATE_SHEAR : L_ROTATE_SAMPLING;
    } else if (!page.HasAlphaChannel() && page.IsGrayScale()) {
        src = GreyPix(page);
    } else {
        src = ColourPix(page);
    }
    TPixPtr turned = Checked(pixRotate(src.get(), radians, type, L_BRING_IN_WHITE, 0, 0), "turning the page");
    page = BitmapFromPix(turned.get(), dpiX, dpiY);
}
