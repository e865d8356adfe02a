#pragma once
// Blue, green, red pixels (the page bitmap's order) to red, green, blue (the
// order of TIFF and PDF samples), or back: the swap is its own inverse.
// `width` pixels of 3 bytes are read from `src`; with `alpha` (one byte a
// pixel) each output pixel gets it as a fourth byte. `src` and `dst` may be
// the same row only without alpha.
#include "RowSpread.h"

#include <cstddef>
#include <cstdint>

inline void SwapRedBlueRow(const uint8_t* src, int width, uint8_t* dst, const uint8_t* alpha = nullptr)
{
    if (alpha) {
        for (int x = 0; x < width; ++x, src += 3, dst += 4) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = alpha[x];
        }
        return;
    }
    SwapRedBlue(src, dst, width);
}
