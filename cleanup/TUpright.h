#pragma once
// Finds whether a page is turned by a quarter, half or three-quarter turn,
// with Tesseract's orientation detection (the "osd" data of Debian's
// tesseract-ocr-osd). The page is not changed: the caller records the turn
// as the page's angle, as the rotate buttons do, so the user sees it and can
// undo it.
//
// One object holds one Tesseract engine: use it from one thread at a time
// (one object per worker for parallel pages).
#include <memory>
#include <string>

class TIEBitmap;

enum class TUprightVerdict {
    Upright,     // the page reads as it stands
    Turned,      // Angle turns it upright
    LowConfidence, // a turn was found, too unsure to act on
    TooLittleText, // Tesseract found too few characters to judge
};

struct TUprightResult {
    // The counter-clockwise turn in degrees (0, 90, 180 or 270) that makes
    // the page upright: the page's angle to record. 0 unless Acted.
    int Angle = 0;
    // The turn Tesseract found, whether acted on or not.
    int FoundAngle = 0;
    double Confidence = 0;
    bool Acted = false;
    TUprightVerdict Verdict = TUprightVerdict::TooLittleText;
};

class TUpright {
public:
    // Tesseract's orientation confidence below which a turn is not trusted.
    static constexpr double kMinConfidence = 2.0;

    // tessdata: the folder holding osd.traineddata (default: the language
    // folder the text recognition uses). Throws EVelmaroError when the data
    // is missing, naming the Debian package that brings it.
    explicit TUpright(const std::string& tessdata = {});
    ~TUpright();
    TUpright(const TUpright&) = delete;
    TUpright& operator=(const TUpright&) = delete;

    TUprightResult Find(const TIEBitmap& page);

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
