#include "TUpright.h"

#include "LeptonicaPix.h"
#include "TIEBitmap.h"
#include "TOcrLanguages.h"
#include "VelmaroError.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/osdetect.h>

struct TUpright::TImpl {
    tesseract::TessBaseAPI Api;
};

TUpright::TUpright(const std::string& tessdata) : FImpl(std::make_unique<TImpl>())
{
    const std::string dir = tessdata.empty() ? TOcrLanguages::DefaultFolder() : tessdata;
    TOcrLanguages::Require("osd", dir);
    // The orientation model belongs to the legacy engine.
    if (FImpl->Api.Init(dir.c_str(), "osd", tesseract::OEM_TESSERACT_ONLY) != 0)
        throw EVelmaroError("Tesseract could not load its orientation data", dir + "/osd.traineddata");
    FImpl->Api.SetPageSegMode(tesseract::PSM_OSD_ONLY);
    // "Too few characters" and the like are ours to report, not stderr's.
    FImpl->Api.SetVariable("debug_file", "/dev/null");
}

TUpright::~TUpright() = default;

TUprightResult TUpright::Find(const TIEBitmap& page)
{
    TUprightResult result;
    if (page.IsEmpty()) return result;
    int dpi = page.DpiX > 0 ? page.DpiX : 300;
    // Characters of ordinary print are still a dozen pixels high at 150
    // dpi, enough to tell their orientation, in a quarter of the pixels.
    const bool halve = dpi >= 250;
    TPixPtr pix = halve ? HalfGreyPix(page) : GreyPix(page);
    if (halve) dpi /= 2;
    pixSetResolution(pix.get(), dpi, dpi);
    tesseract::TessBaseAPI& api = FImpl->Api;
    api.SetImage(pix.get());
    api.SetSourceResolution(dpi);
    int orientDeg = 0;
    float orientConf = 0, scriptConf = 0;
    const char* script = nullptr;
    const bool found = api.DetectOrientationScript(&orientDeg, &orientConf, &script, &scriptConf);
    api.Clear();
    if (!found) return result;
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
