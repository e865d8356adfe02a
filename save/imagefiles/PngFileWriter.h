#pragma once
// PNG output files (libpng). A 1-bit page is written as a 1-bit greyscale PNG
// (0 = black, as in the bitmap), any other page as 24-bit RGB; an alpha plane
// is not written. The physical pixel size records round(dpi x 100 / 2.54)
// pixels per metre in both directions (0 when dpi is 0).
//
// libpng's errors end in EVelmaroError; its warnings are dropped. A short
// write of the stream is an error.
#include "TIEBitmap.h"

#include <string>

class TStream;

void WritePng(const TIEBitmap& bitmap, int dpi, TStream& stream);

// Writes the file atomically: complete under its name, or not at all.
void SaveToFilePNG(const TIEBitmap& bitmap, int dpi, const std::string& path);

// Pixels per metre for a resolution in dots per inch.
unsigned PngPixelsPerMetre(int dpi);
