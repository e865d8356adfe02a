#pragma once
// Black and white by a local threshold (Sauvola's rule on Leptonica): each
// pixel is compared with the mean and spread of the grey levels around it,
// so text stays black on coloured, shaded or unevenly lit paper, and a
// photo's even dark areas do not become black blocks (where the spread is
// small the threshold sits below the local mean). Stateless; any thread may
// call it.
class TIEBitmap;

class TAdaptiveThreshold {
public:
    // Sauvola's k: how far below the local mean a pixel of a flat area must
    // be to count as ink.
    static constexpr double kFactor = 0.34;

    // The 1-bit page of a page of any format (a 1-bit page comes back as it
    // is), with the page's resolution. The window is about 4 mm across.
    static TIEBitmap Apply(const TIEBitmap& page);
};
