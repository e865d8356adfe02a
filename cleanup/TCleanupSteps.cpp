#include "TCleanupSteps.h"

#include "ImageRotate.h"
#include "TIEBitmap.h"

#include <cstdio>

namespace {

std::string Degrees(double angle)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", angle);
    return text;
}

std::string DeskewLeftAlone(const TDeskewResult& r)
{
    switch (r.Verdict) {
    case TDeskewVerdict::TooLittleText:
        return "deskew: too little text to judge the skew; the page was left as it is";
    case TDeskewVerdict::Unsure:
        return "deskew: no clear skew found (confidence " + Degrees(r.Confidence) +
               "); the page was left as it is";
    default:
        return {};
    }
}

std::string UprightLeftAlone(const TUprightResult& r)
{
    switch (r.Verdict) {
    case TUprightVerdict::TooLittleText:
        return "upright: too little text to judge the orientation; the page was left as it is";
    case TUprightVerdict::LowConfidence:
        return "upright: a turn of " + std::to_string(r.FoundAngle) + " degrees is too unsure (confidence " +
               Degrees(r.Confidence) + "); the page was left as it is";
    default:
        return {};
    }
}

} // namespace

TCleanupSteps::TCleanupSteps(TCleanupSettings settings) : FSettings(std::move(settings)) {}

TCleanupSteps::~TCleanupSteps() = default;

TCleanupReport TCleanupSteps::Apply(TIEBitmap& page, bool turnQuarter, const std::function<void(TIEBitmap&)>& colour)
{
    TCleanupReport report;
    if (FSettings.Blank != TBlankMode::Keep) {
        report.BlankVerdict = TBlankPage::Judge(page);
        if (report.BlankVerdict.Blank) {
            report.Blank = true;
            report.LeftOut = FSettings.Blank == TBlankMode::Skip;
            if (colour && !report.LeftOut) colour(page);
            return report;
        }
    }
    if (colour) colour(page);
    // With the quarter turn only reported, deskew reads an upright copy.
    TIEBitmap uprightCopy;
    const TIEBitmap* reading = &page;
    if (FSettings.Upright) {
        if (!FUpright) FUpright = std::make_unique<TUpright>(FSettings.Tessdata);
        report.UprightResult = FUpright->Find(page);
        if (report.UprightResult.Acted) {
            report.QuarterTurn = report.UprightResult.Angle;
            if (turnQuarter) {
                RotateBitmap(page, report.QuarterTurn);
            } else if (FSettings.Deskew) {
                uprightCopy = page;
                RotateBitmap(uprightCopy, report.QuarterTurn);
                reading = &uprightCopy;
            }
        } else if (std::string why = UprightLeftAlone(report.UprightResult); !why.empty()) {
            report.Messages.push_back(std::move(why));
        }
    }
    if (FSettings.Deskew) {
        report.DeskewResult = TDeskew::Find(*reading);
        if (report.DeskewResult.Verdict == TDeskewVerdict::Turned) {
            TDeskew::Turn(page, -report.DeskewResult.Angle);
            report.DeskewResult.Acted = true;
            report.SkewTurned = -report.DeskewResult.Angle;
        } else if (std::string why = DeskewLeftAlone(report.DeskewResult); !why.empty()) {
            report.Messages.push_back(std::move(why));
        }
    }
    return report;
}
