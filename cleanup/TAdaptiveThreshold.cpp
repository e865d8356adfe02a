#include "TAdaptiveThreshold.h"

#include "LeptonicaPix.h"
#include "TIEBitmap.h"

#include <leptonica/allheaders.h>

#include <algorithm>

TIEBitmap TAdaptiveThreshold::Apply(const TIEBitmap& page)
{
    if (page.IsEmpty() || page.PixelFormat() == TIEPixelFormat::ie1g) return page;
    TPixPtr grey = GreyPix(page);
    const int dpi = page.DpiX > 0 ? page.DpiX : 300;
    // Half the window's side; Leptonica wants the page at least a window
    // and a little more on each side.
    int half = std::max(2, dpi / 12);
    half = std::min(half, (std::min(page.Width(), page.Height()) - 3) / 2);
    if (half < 2) {
        TPixPtr binary = Checked(pixThresholdToBinary(grey.get(), 128), "black and white");
        return BitmapFromPix(binary.get(), page.DpiX, page.DpiY);
    }
    Pix* out = nullptr;
    if (pixSauvolaBinarize(grey.get(), half, float(kFactor), 1, nullptr, nullptr, nullptr, &out) != 0) out = nullptr;
    TPixPtr binary = Checked(out, "black and white");
    return BitmapFromPix(binary.get(), page.DpiX, page.DpiY);
}
