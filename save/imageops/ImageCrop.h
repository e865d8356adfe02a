#pragma once
// Cutting a page to its crop frame.
#include "TIEBitmap.h"

// Replaces the bitmap by the rectangle of `width` columns from column x and
// `height` rows from row y; parts of the rectangle outside the bitmap become
// white. The pixel format, the resolution and an alpha plane (opaque outside)
// are kept. Throws EVelmaroError when width or height is not positive.
void CropBitmap(TIEBitmap& bitmap, int x, int y, int width, int height);
