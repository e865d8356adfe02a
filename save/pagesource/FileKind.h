#pragma once
// Kinds of page sources, decided by the file name's extension without regard
// to letter case: PDF for "pdf"; TIFF for "tiff", "tif", "fax", "g3n", "g3f"
// and "xif"; every other file is an image whose format is recognised from its
// content.
#include <QString>

enum class TFileKind { Pdf, Tiff, Image };

TFileKind FileKindOf(const QString& path);
