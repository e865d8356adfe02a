#pragma once
// Finds the skew of a text page and turns the page back.
//
// The skew is searched within +-15 degrees on a 1-bit copy at about 150 dpi
// (Leptonica's sweep over shears, then a binary search to a hundredth of a
// degree). A page is only judged when it holds enough marks of text size:
// photos, drawings and blank pages are left alone and say why. Stateless;
// any thread may call it.
class TIEBitmap;

enum class TDeskewVerdict {
    Turned,        // the page was turned back by the angle found
    Straight,      // the skew found is below the smallest turn made
    TooLittleText, // not enough marks of text size to judge
    Unsure,        // the skew search gave no clear answer
};

struct TDeskewResult {
    // The skew found, in degrees, counter-clockwise positive (the page's
    // angle convention); 0 when the page was not judged.
    double Angle = 0;
    // Leptonica's confidence: how far the best line alignment stands above
    // the worst (3 and more is trusted); 0 when not judged.
    double Confidence = 0;
    bool Acted = false;
    TDeskewVerdict Verdict = TDeskewVerdict::TooLittleText;
};

class TDeskew {
public:
    static constexpr double kMaxAngle = 15;        // degrees searched either way
    static constexpr double kMinTurn = 0.05;       // smaller skews are left
    static constexpr double kMinConfidence = 3;

    // Judges the page without changing it.
    static TDeskewResult Find(const TIEBitmap& page);
    // Judges the page and, when it is skewed, turns it back in place: the
    // same size, corners brought in white, 1-bit pages stay 1-bit.
    static TDeskewResult Apply(TIEBitmap& page);
    // Turns the page counter-clockwise by the angle in degrees, same size,
    // filled with white.
    static void Turn(TIEBitmap& page, double degrees);
};
