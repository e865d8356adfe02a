#pragma once
// Reading JPEG files with libjpeg straight into page rows (blue, green, red),
// with the JFIF density as the resolution (0 when the file has none). A file
// that ends before its image data does, or whose data libjpeg finds corrupt,
// is an error (EPageDamaged), not a half-grey page. The size in the header is
// checked against TPageLimits, and against what the file can hold, before
// the page is allocated.
#include "TIEBitmap.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Throws EVelmaroError naming the file and libjpeg's reason. Returns an empty
// bitmap for CMYK files, which the caller reads another way.
TIEBitmap ReadJpegFile(const std::string& path);

// Checks JPEG data held in memory (an image stream of a PDF file, say) for
// lost data the way ReadJpegFile does, decoding at an eighth of its size so
// that the check costs little more than reading the Huffman codes. Returns
// libjpeg's first message about lost data, or its error; empty when every
// scan decodes whole.
std::string JpegDataDamage(const uint8_t* data, std::size_t size);
