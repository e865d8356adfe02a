#include "TUpright.h"

#include "LeptonicaPix.h"
#include "TIEBitmap.h"
#include "TOcrLanguages.h"
#include "TTesseractModule.h"
#include "VelmaroError.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cmath>

struct TUpright::TImpl {
    std::string Dir;
    // Made on the first page the quick look cannot judge: loading the
    // orientation model costs more than judging most pages.
    std::unique_ptr<TOrientationReader> Reader;

    TOrientationReader& Engine()
    {
        if (!Reader) Reader = TTesseractModule::NewOrientationReader(Dir);
        if (!Reader) throw EVelmaroError("Tesseract could not load its orientation data", Dir + "/osd.traineddata");
        return *Reader;
    }
};

namespace {

// Leptonica's up-down reading of a 1-bit region: how far the ascenders and
// descenders of its lines stand on the side of upright text (positive) or
// of upside-down text (negative).
double UpDown(Pix* region)
{
    l_float32 conf = 0;
    if (!region || pixUpDownDetect(region, &conf, 0, 0, 0) != 0) return 0;
    return conf;
}

} // namespace

TUpright::TUpright(const std::string& tessdata) : FImpl(std::make_unique<TImpl>())
{
    FImpl->Dir = tessdata.empty() ? TOcrLanguages::DefaultFolder() : tessdata;
    TOcrLanguages::Require("osd", FImpl->Dir);
}

TUpright::~TUpright() = default;

TUprightResult TUpright::Find(const TIEBitmap& page)
{
    TUprightResult result;
    if (page.IsEmpty()) return result;
    double up = 0;
    switch (QuickLook(page, up)) {
    case TQuick::Upright:
        result.Verdict = TUprightVerdict::Upright;
        result.Confidence = up;
        result.ByQuickLook = true;
        return result;
    case TQuick::NoText:
        result.ByQuickLook = true;
        return result;
    case TQuick::Ask:
        break;
    }
    return Tesseract(page);
}

TUpright::TQuick TUpright::QuickLook(const TIEBitmap& page, double& up)
{
    // Leptonica's patterns are drawn for print at 150 to 300 dpi.
    const int dpi = page.DpiX > 0 ? page.DpiX : 300;
    const int w = page.Width(), h = page.Height();
    // Two parts of the middle of the page: a band across it, a quarter of
    // its height (read as it stands), and a square of 40 % of its sides
    // (read as if the page were turned a quarter). The rest is not read: a
    // text page has lines there, and the count's cost grows with the area.
    const auto part = [&](int x, int y, int pw, int ph) {
        TPixPtr pix = ThresholdPix(page, 128, x, y, std::max(pw, 1), std::max(ph, 1));
        if (dpi < 450) return pix;
        return Checked(pixReduceRankBinary2(pix.get(), 1, nullptr), "the orientation check's copy");
    };
    up = UpDown(part(0, h * 3 / 8, w, h / 4).get());
    if (up >= kQuickUpright) return TQuick::Upright;
    const TPixPtr down = part(w * 3 / 10, h * 3 / 10, w * 4 / 10, h * 4 / 10);
    const double side = UpDown(Checked(pixRotate90(down.get(), 1), "the orientation check's copy").get());
    return std::max(std::fabs(up), std::fabs(side)) < kQuickNoText ? TQuick::NoText : TQuick::Ask;
}

TUprightResult TUpright::Tesseract(const TIEBitmap& page)
{
    TUprightResult result;
    int dpi = page.DpiX > 0 ? page.DpiX : 300;
    // Characters of ordinary print are still a dozen pixels high at 150
    // dpi, enough to tell their orientation, in a quarter of the pixels.
    const bool halve = dpi >= 250;
    TPixPtr pix = halve ? HalfGreyPix(page) : GreyPix(page);
    if (halve) dpi /= 2;
    pixSetResolution(pix.get(), dpi, dpi);
    int orientDeg = 0;
    float orientConf = 0;
    if (!FImpl->Engine().Detect(pix.get(), dpi, orientDeg, orientConf)) return result;
    // Tesseract's orientation is the counter-clockwise turn that sets the
    // text upright, which is the page's angle as the rotate buttons set it.
    result.FoundAngle = ((orientDeg % 360) + 360) % 360;
    result.Confidence = orientConf;
    if (result.FoundAngle == 0) {
        result.Verdict = TUprightVerdict::Upright;
    } else if (orientConf < kMinConfidence) {
        result.Verdict = TUprightVerdict::LowConfidence;
    } else {
        result.Verdict = TUprightVerdict::Turned;
        result.Angle = result.FoundAngle;
        result.Acted = true;
    }
    return result;
}
