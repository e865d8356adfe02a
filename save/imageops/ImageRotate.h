#pragma once
// Exact quarter and half turns of a page bitmap. Angles are in degrees,
// counter-clockwise positive (a left turn is +90), and must be a multiple of
// 90; the pixels are moved, never resampled, so a turn is lossless and four
// turns give back the original. A quarter turn swaps width and height and the
// two resolutions; an alpha plane turns with the pixels.
#include "TIEBitmap.h"

// Normalises an angle to 0, 90, 180 or 270; throws EVelmaroError when the
// angle is not a multiple of 90.
int NormalizeQuarterAngle(int angle);

// Turns the bitmap in place by the angle, counter-clockwise.
void RotateBitmap(TIEBitmap& bitmap, int angle);
