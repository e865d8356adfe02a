#pragma once
// The decisions the TIFF writer takes for one page, after normalising the
// caller's parameter record against the bitmap.
#include <cstdint>

struct TIOParams;

// Internal photometric codes (not the TIFF tag values).
enum TTIFFPhotomet : int {
    tpWhiteIsZero = 0,
    tpBlackIsZero = 1, // also grey
    tpRGB = 2,
    tpPalette = 3,
    tpCMYK = 5,
    tpYCbCr = 6,
    tpCIELab = 7,
};

struct TTIFFWriterContext {
    uint16_t Compression = 1; // TIFF compression code to write
    uint32_t T4Options = 0;   // 0 = Group 3 1D, 1 = Group 3 2D
    int FillOrder = 1;
    TTIFFPhotomet Photomet = tpRGB;
    int Predictor = 1;        // 1 none, 2 horizontal differencing
    int BitsPerSample = 8;    // per sample, for grey and palette pages
    int QuantizerColors = 0;  // entries of the grey or palette quantiser; 0 = none
    int jpegquality = 80;
    int jpegcolorspace = 2;   // TIOJPEGColorSpace
    bool Invert = false;      // CCITT: 0 must be white
    bool hasalpha = false;    // an alpha sample is stored after red, green, blue
};
