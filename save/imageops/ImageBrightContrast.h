#pragma once
// The one brightness-and-contrast routine, shared by the page view's preview
// and the export.
#include "TIEBitmap.h"

// Adjusts columns x1 .. x2-1 and rows y1 .. y2-1 in place: every channel is
// stretched (contrast > 0) or flattened (contrast < 0) around that channel's
// mean over the rectangle, then shifted by brightness. Converts the bitmap to
// 24 bits first, except when both values are 0: then nothing changes at all.
// Contrast runs from -100 to 100; brightness from -100 to 512.
void ImageBrightContrast(TIEBitmap& bitmap, int x1, int x2, int y1, int y2, int contrast, int brightness);
