#pragma once
// Where an image of iw x ih goes in an area of aw x ah: scaled to fit when
// allowed (shrinking and enlarging are separate permissions), centred on
// request. Rounding is to the nearest integer, halves to even; centring
// truncates toward zero, so an image wider than the area gets a negative
// offset. Any zero dimension gives (0, 0, 0, 0).
struct TIEPlacementRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TIEPlacementRect&) const = default;
};

TIEPlacementRect PDFPlacementRect(int iw, int ih, int aw, int ah, bool canShrink, bool canEnlarge, bool centerH,
                                  bool centerV);

// Nearest integer, halves to even (2.5 -> 2, 3.5 -> 4).
int RoundHalfEven(double value);
