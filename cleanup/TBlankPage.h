#pragma once
// Judges whether a page is blank: after ignoring a margin band, punch holes,
// speckles and the scanner's dark edge shadows, does it hold any ink worth
// keeping? One word or a lone page number is ink worth keeping. The verdict
// only flags the page; nothing is deleted here. Stateless; any thread may
// call it.
//
// Ink is looked for on a copy at about 150 dpi: pixels darker than 60 % of
// the paper's own brightness (so coloured or greyish paper is not ink).
class TIEBitmap;

enum class TBlankReason {
    NoInk,          // blank: nothing darker than the paper
    OnlyIgnored,    // blank: only speckles, holes or edge shadows
    Ink,            // not blank: marks of character size or larger
};

struct TBlankVerdict {
    bool Blank = true;
    TBlankReason Reason = TBlankReason::NoInk;
    int Marks = 0;          // marks kept as ink
    int Speckles = 0;       // marks too small to be ink
    int Holes = 0;          // round marks near an edge the size of a punch hole
    int EdgeShadows = 0;    // marks reaching into the margin band
};

class TBlankPage {
public:
    // The margin band ignored on each side, as a share of the page's side.
    static constexpr double kMargin = 0.03;
    // Marks smaller than this (in millimetres on both sides) are speckles;
    // a full stop of 10-point type is about 0.4 mm.
    static constexpr double kSpeckleMm = 0.6;
    // A mark touching the margin band is an edge shadow only when none of it
    // reaches further in than this share of the page's side.
    static constexpr double kShadowReach = 0.10;

    static TBlankVerdict Judge(const TIEBitmap& page);
};
