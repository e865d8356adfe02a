#pragma once
// Finds whether a page is turned by a quarter, half or three-quarter turn.
// The page is not changed: the caller records the turn as the page's angle,
// as the rotate buttons do, so the user sees it and can undo it.
//
// First a quick look with Leptonica's count of ascenders and descenders on
// two parts of the middle of the page made 1-bit, a few milliseconds a page.
// It settles the common cases alone: lines of Latin print that read upright,
// and pages without such lines in either direction (music, photos, blank
// paper), which are left alone. Any sign of a turn goes to Tesseract's
// orientation detection (the "osd" data of Debian's tesseract-ocr-osd),
// which costs some thirty times more and also knows other scripts: some
// read upside down by the count (Hebrew with its points below the line), so
// the count never turns a page by itself.
//
// One object holds at most one Tesseract engine, made on the first page
// that needs it: use it from one thread at a time (one object per worker
// for parallel pages).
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
    // The turn found, whether acted on or not.
    int FoundAngle = 0;
    // Tesseract's confidence, or Leptonica's upright reading when the quick
    // look settled the page alone (ByQuickLook).
    double Confidence = 0;
    bool ByQuickLook = false;
    bool Acted = false;
    TUprightVerdict Verdict = TUprightVerdict::TooLittleText;
};

class TUpright {
public:
    // Tesseract's orientation confidence below which a turn is not trusted.
    static constexpr double kMinConfidence = 2.0;
    // The quick look's readings (Leptonica's confidence: how far the marks
    // of upright lines outnumber those of upside-down ones). Across the
    // middle of real pages, Latin print reads 14 to 43 upright and -43 to
    // -14 upside down, Hebrew with points 10 upside down. A page of at
    // least kQuickUpright is upright.
    static constexpr double kQuickUpright = 12.0;
    // Below this either way there is no such text (music reads at most 3.1,
    // a photo 1.4); the page is left alone without asking Tesseract.
    static constexpr double kQuickNoText = 4.0;

    // tessdata: the folder holding osd.traineddata (default: the language
    // folder the text recognition uses). Throws EVelmaroError when the data
    // is missing, naming the Debian package that brings it.
    explicit TUpright(const std::string& tessdata = {});
    ~TUpright();
    TUpright(const TUpright&) = delete;
    TUpright& operator=(const TUpright&) = delete;

    TUprightResult Find(const TIEBitmap& page);

private:
    enum class TQuick { Upright, NoText, Ask };
    // up: the reading across the page.
    static TQuick QuickLook(const TIEBitmap& page, double& up);
    TUprightResult Tesseract(const TIEBitmap& page);

    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
