#pragma once
// Moving pages between TIEBitmap and Leptonica's Pix, for the clean-up steps
// and the text recognition.
// Every Pix is held by a TPixPtr, which destroys it with pixDestroy.
#include <memory>

class TIEBitmap;
struct Pix;

struct TPixDeleter {
    void operator()(Pix* pix) const;
};
using TPixPtr = std::unique_ptr<Pix, TPixDeleter>;

// An 8-bit grey Pix of the page: the output's luminance rule for colour
// pixels, an alpha plane laid over white, 1-bit pixels as 0 and 255.
TPixPtr GreyPix(const TIEBitmap& bitmap);
// GreyPix at half the size (as pixScaleAreaMap2 halves it: each pixel the
// mean of a square of four, an odd last row or column dropped), made in one
// pass over the page without the full-size copy.
TPixPtr HalfGreyPix(const TIEBitmap& bitmap);
// A 1-bit Pix of a 1-bit page (Leptonica's 1 = black, ours 1 = white).
TPixPtr BinaryPix(const TIEBitmap& bitmap);
// BinaryPix at half the size, as pixReduceRankBinary2 at level 1 halves it
// (a pixel is black when any of its square of four is; an odd last row or
// column dropped), made in one pass over the page without the full-size
// copy.
TPixPtr HalfBinaryPix(const TIEBitmap& bitmap);
// A 1-bit Pix of a rectangle of any page (x, y, w, h inside it): a 24-bit
// pixel is black when its luminance (the output's rule, alpha laid over
// white) is below the threshold; a 1-bit page's pixels as they are.
TPixPtr ThresholdPix(const TIEBitmap& bitmap, int threshold, int x, int y, int w, int h);
// A 32-bit colour Pix of a 24-bit page (alpha over white).
TPixPtr ColourPix(const TIEBitmap& bitmap);

// The copy the clean-up steps judge a page on, at about 150 dpi: a page of
// 250 dpi and more (or of unknown resolution and wider than 1800 pixels,
// taken for 300 dpi) is halved. A 1-bit page gives a 1-bit copy (any black
// pixel of four makes the halved pixel black, so thin strokes survive),
// others an 8-bit grey one. dpi: the copy's resolution.
TPixPtr JudgingPix(const TIEBitmap& bitmap, int& dpi);

// The page in the bitmap's own format from a Pix of 1, 8 or 32 bits
// (8 and 32 bits become 24-bit).
TIEBitmap BitmapFromPix(const Pix* pix, int dpiX, int dpiY);

// Throws EVelmaroError naming the step when Leptonica gave no Pix.
TPixPtr Checked(Pix* pix, const char* step);
