#pragma once
// Moving pages between TIEBitmap and QImage without needless conversions.
// Both keep rows padded to 4 bytes, 1-bit rows most significant bit first and
// 24-bit pixels as blue, green, red (QImage::Format_BGR888), so most moves are
// one copy of the pixel buffer.
#include "TIEBitmap.h"

#include <QImage>

// A page bitmap from any QImage. Two-colour images (Format_Mono and
// Format_MonoLSB) stay 1-bit, with their colour table honoured so that the
// lighter colour becomes white; every other image becomes 24-bit, with
// transparent parts laid onto white. The resolution comes from the image's
// dots per metre (0 when the image has none).
TIEBitmap BitmapFromQImage(const QImage& image);

// A QImage sharing the bitmap's pixels (no copy): Format_Mono with the colour
// table black, white for 1-bit bitmaps, Format_BGR888 for 24-bit ones. Valid
// while the bitmap lives and is not reallocated; the alpha plane is not
// carried.
QImage WrapBitmap(const TIEBitmap& bitmap);

// A deep copy as a QImage (Format_Mono or Format_BGR888, or Format_ARGB32
// when the bitmap has an alpha plane), with the resolution set.
QImage QImageFromBitmap(const TIEBitmap& bitmap);

// Dots per metre from dots per inch and back, rounded.
int DpiToDotsPerMeter(int dpi);
int DotsPerMeterToDpi(int dotsPerMeter);
