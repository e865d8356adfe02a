#pragma once
// The one JPEG encoder (libjpeg) behind JPEG files, PDF DCTDecode images and
// TIFF JPEG strips. It writes one complete JPEG file of the whole bitmap.
// A 1-bit bitmap is expanded to 24 bits first and an alpha channel is merged
// onto white. Errors from libjpeg throw EVelmaroError; a short write of the
// stream also throws. Grey and YCbCr files carry a JFIF header with the
// density in dots per inch; RGB and four-component files carry Adobe's
// marker instead (libjpeg's choice; readers would take JFIF components for
// YCbCr). Four-component data is CMYK with black generation, stored inverted
// as Adobe writes it. TJPEGStripEncoder is the same encoder fed a row at a
// time.
#include "TIOParams.h"

#include <cstdint>
#include <vector>

class TIEBitmap;
class TStream;

struct TJPEGEncodeParams {
    int Quality = 80; // 0..100; libjpeg raises 0 to 1
    TIOJPEGColorSpace ColorSpace = ioJPEG_YCbCr;
    TIOJPEGDCTMethod DCTMethod = ioJPEG_ISLOW;
    TIOJPEGChromaSubsampling CromaSubsampling = ioJPEG_HIGH;
    bool OptimalHuffman = false;
    int Smooth = 0;
    bool Progressive = false;
    int DpiX = 300; // 0 means 300
    int DpiY = 300;

    // The JPEG_* members and resolution of a parameter record.
    static TJPEGEncodeParams FromIOParams(const TIOParams& p);
};

void EncodeJPEG(const TIEBitmap& bitmap, const TJPEGEncodeParams& params, TStream& stream);

// Row y of the bitmap as the JPEG encoder takes it: blue, green, red bytes,
// 1-bit pixels expanded, an alpha channel merged onto white. Returns the
// bitmap's own row when it needs no change, else `buffer` (grown to fit).
const uint8_t* JPEGInputRow(const TIEBitmap& bitmap, int y, std::vector<uint8_t>& buffer);
