#pragma once
// The clean-up steps chosen for an export, a scan or the window, applied to
// one page bitmap: blank-page judging, upright (quarter turns), deskew. Each
// step is off by default; with all of them off a page is not touched.
//
// Order: a page judged blank gets no other step (there is nothing to turn);
// upright comes before deskew, as the skew search reads horizontal lines.
//
// One object holds at most one orientation engine (made on first use when
// upright is on): use it from one thread at a time, one object per worker.
#include "TBlankPage.h"
#include "TDeskew.h"
#include "TUpright.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TIEBitmap;

// What happens to a page judged blank.
enum class TBlankMode {
    Keep,  // pages are not judged (the default)
    Flag,  // judged and reported; the page stays (the window marks it and unchecks it)
    Skip,  // judged, reported and left out of the output
};

struct TCleanupSettings {
    bool Deskew = false;
    bool Upright = false;
    TBlankMode Blank = TBlankMode::Keep;
    // Folder of osd.traineddata for upright; empty: the recognition's folder.
    std::string Tessdata;

    bool Any() const { return Deskew || Upright || Blank != TBlankMode::Keep; }
};

// What the steps did to one page.
struct TCleanupReport {
    bool Blank = false;          // judged blank (only when blank pages are judged)
    bool LeftOut = false;        // blank and TBlankMode::Skip: the caller leaves it out
    int QuarterTurn = 0;         // counter-clockwise turn made upright (0, 90, 180, 270)
    double SkewTurned = 0;       // degrees turned back by deskew, counter-clockwise positive
    TBlankVerdict BlankVerdict;  // valid when blank pages were judged
    TUprightResult UprightResult;
    TDeskewResult DeskewResult;
    // One line for each step that was asked to act and left the page alone
    // ("deskew: too little text to judge the skew; ...").
    std::vector<std::string> Messages;

    bool Changed() const { return QuarterTurn != 0 || SkewTurned != 0; }
};

class TCleanupSteps {
public:
    explicit TCleanupSteps(TCleanupSettings settings);
    ~TCleanupSteps();
    TCleanupSteps(const TCleanupSteps&) = delete;
    TCleanupSteps& operator=(const TCleanupSteps&) = delete;

    const TCleanupSettings& Settings() const { return FSettings; }

    // Applies the chosen steps to the page in place and says what they did.
    // turnQuarter = false: the quarter turn is only found and reported (the
    // window records it as the page's angle); the deskew is still judged on
    // the page as it reads and applied to the page as it stands (a turn by
    // an angle is the same in either orientation). Throws EVelmaroError (the
    // orientation data missing, Leptonica out of memory).
    //
    // colour, when given, is the output's colour mode: it is applied to
    // every page not left out, after the blank verdict (which reads the
    // page's own grey levels) and before upright and deskew, so that a page
    // made black and white is judged and turned as 1 bit, a fraction of the
    // work on its grey or colour rows.
    TCleanupReport Apply(TIEBitmap& page, bool turnQuarter = true,
                         const std::function<void(TIEBitmap&)>& colour = {});

private:
    TCleanupSettings FSettings;
    std::unique_ptr<TUpright> FUpright;
};
