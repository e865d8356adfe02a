#pragma once
// Page files and edited copies: BMP files at the bitmap's own depth (1-bit
// pages stay 1-bit) with the resolution in their header.
#include "TIEBitmap.h"

#include <QString>

// Writes the bitmap as BMP; the file appears complete or not at all (written
// beside the target and renamed). Throws EVelmaroError on failure.
void SaveBmpPageFile(const TIEBitmap& bitmap, const QString& path);

// Reads a page file or edited copy back (any image format is accepted).
TIEBitmap LoadBmpPageFile(const QString& path);
