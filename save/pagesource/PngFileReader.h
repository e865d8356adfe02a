#pragma once
// Reading PNG files with libpng straight into page rows: 1-bit grey files
// stay 1-bit (PNG's 0 = black is ours too), everything else becomes 24-bit
// (palettes expanded, 16-bit samples cut to 8, transparency laid onto
// white). The resolution is the pHYs chunk's, 0 when there is none. libpng's
// messages never reach stderr; its errors are raised.
#include "TIEBitmap.h"

#include <string>

// Throws EVelmaroError naming the file and libpng's reason.
TIEBitmap ReadPngFile(const std::string& path);
