#pragma once
// A small picture of a page bitmap for the thumbnail strip: block averages
// over the page (cheap even for a 300 dpi page, 1-bit pages counted bit by
// bit), then a smooth scale of that small image into the box.
#include "TIEBitmap.h"

#include <QImage>

// The page scaled to fit boxWidth x boxHeight, aspect kept; a page that
// fits already is returned at its own size.
QImage PageThumbnail(const TIEBitmap& page, int boxWidth, int boxHeight);
