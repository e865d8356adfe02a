#pragma once
// Image files other than PDF and TIFF (BMP page files and edited copies, PNG,
// JPEG, GIF and whatever Qt's image plugins read). JPEG and PNG files are
// read with libjpeg and libpng directly, the others through Qt. The format is recognised
// from the content, never from the extension: a file whose extension names
// another format is read as what it is, the same way it was opened.
#include "TIEBitmap.h"

#include <QString>

// Reads the first image of the file. 1-bit images stay 1-bit, others become
// 24-bit; the resolution is the file's own (0 when it stores none). Throws
// EVelmaroError naming the file when it is missing, not a recognised image
// format, or damaged (a JPEG or PNG cut short is an error, not a partial page).
TIEBitmap LoadImageFile(const QString& path);

// The format name recognised from the content ("png", "jpeg", "bmp", ...),
// empty when none is.
QString ImageFormatOf(const QString& path);
