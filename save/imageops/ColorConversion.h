#pragma once
// The colour modes of the output: grey and black and white. Both use the
// luminance L = (21 red + 71 green + 8 blue) div 100 (Luminance).
#include "Luminance.h"
#include "TIEBitmap.h"

#include <cstdint>

// How a page is made black and white: one fixed threshold on the luminance
// for the whole page (ConvertToBlackWhite), or a local threshold that
// follows the paper around each pixel (the clean-up's TAdaptiveThreshold),
// which keeps text on coloured or unevenly lit paper and puts no black
// blocks on photos.
enum class TBlackWhiteMethod { Threshold, Adaptive };

// Every pixel becomes (L, L, L); the bitmap is made 24-bit first when it is not.
void ConvertToGrey(TIEBitmap& bitmap);

// A 1-bit bitmap of the same size: white where L >= threshold, black below.
// A bitmap that is already 1-bit is left unchanged. An alpha plane is dropped.
void ConvertToBlackWhite(TIEBitmap& bitmap, int threshold);
