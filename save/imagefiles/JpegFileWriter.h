#pragma once
// JPEG output files through the project's one JPEG encoder. A 1-bit page
// gives a one-channel greyscale JPEG, any other page a YCbCr colour JPEG.
// The JFIF density is the given resolution in both directions (300 when 0).
#include "TIEBitmap.h"

#include <string>

// The quality of each entry of the quality list: "Best", "Good", "Normal",
// "Medium", "Low" give 100, 75, 50, 25 and 0, the last raised to libjpeg's
// minimum of 1. Indexes outside 0..4 give the "Good" entry.
int JpegQualityForIndex(int index);

// Writes the file atomically: complete under its name, or not at all.
void SaveToFileJPEG(const TIEBitmap& bitmap, int quality, int dpi, const std::string& path);
