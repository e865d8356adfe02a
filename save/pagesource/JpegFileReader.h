#pragma once
// Reading JPEG files with libjpeg straight into page rows (blue, green, red),
// with the JFIF density as the resolution (0 when the file has none). A file
// that ends before its image data does, or whose data libjpeg finds corrupt,
// is an error (EPageDamaged), not a half-grey page. The size in the header is
// checked against TPageLimits, and against what the file can hold, before
// the page is allocated.
#include "TIEBitmap.h"

#include <string>

// Throws EVelmaroError naming the file and libjpeg's reason. Returns an empty
// bitmap for CMYK files, which the caller reads another way.
TIEBitmap ReadJpegFile(const std::string& path);
