#pragma once
// Output file names: a base name carrying a counter, optionally followed by
// the date and time and by the number of pages, then the format's extension.
// Plain functions on UTF-8 strings; no Qt.
//
//   base [ "_" ddmmyy_hhmm ] [ "_" if only the page count ] [ "_" n " " word ] ext
//
// Examples for base "scan", 3 pages, word "pages", 5 March 2026 09:07, PDF:
// "scan.pdf", "scan_050326_0907.pdf", "scan__3 pages.pdf",
// "scan_050326_0907_3 pages.pdf".
#include <string>

enum class TCounterStep { Inc, Dec };

// Local date and time as the date part needs them.
struct TNameDateTime {
    int Year = 2000; // four digits; the name keeps the last two
    int Month = 1;   // 1..12
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    static TNameDateTime Now(); // the current local time
};

struct TFileNameParts {
    std::string BaseName;      // counter included
    bool UseDateTime = false;
    bool UseNumberPages = false;
    int PageCount = 0;         // number of checked pages
    std::string PagesWord = "pages";
    std::string Extension;     // ".pdf", ".tif", ".jpeg" or ".png"
};

// The name with its counter, the last run of decimal digits, increased or
// decreased by one. A name without digits counts as name + " [0]". A counter
// that does not fit a signed 32-bit number is left alone; increasing stops at
// 2147483647 and decreasing at 0. The new number has no leading zeros
// ("img007" increases to "img8").
std::string SaveIncDecCounter(const std::string& name, TCounterStep step);

// The date part "ddmmyy_hhmm".
std::string FormatNameDateTime(const TNameDateTime& when);

// The composed file name (no folder).
std::string ComposeFileName(const TFileNameParts& parts, const TNameDateTime& when);

// Whether a name may be used: not empty and none of the characters
// " * / : < > ? \ | in it. Callers test the composed name, not only the
// base name, since the page word becomes part of it too.
bool SaveTestFileName(const std::string& name);

// The composed name as the save dialog previews it: names longer than 50
// characters are shown as "..." followed by their last 50 characters.
std::string PreviewFileName(const std::string& name);
