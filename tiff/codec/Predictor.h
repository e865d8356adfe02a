#pragma once
// Horizontal differencing (TIFF predictor 2) of 8-bit samples, the step the
// writer applies to a row before LZW. Each sample becomes its difference,
// modulo 256, from the same sample of the pixel to its left; the first
// pixel is kept. Works in place on one row of `bytes` bytes with `samples`
// samples per pixel.
#include <cstddef>
#include <cstdint>

void HorizontalDifference8(uint8_t* row, std::size_t bytes, int samples);
