#pragma once
// The parameter record handed to the writers with each page. The PDF builder,
// the TIFF writer and the JPEG encoder read these members; the TIFF writer and
// the PDF builder also write some of them back (sample layout, compression),
// and the caller sees the changes. Defaults are those of a fresh record.
#include <cstdint>
#include <string>
#include <vector>

enum TIOTIFFCompression : int {
    ioTIFF_UNCOMPRESSED = 0,
    ioTIFF_CCITT1D = 1,
    ioTIFF_G3FAX1D = 2,
    ioTIFF_G3FAX2D = 3,
    ioTIFF_G4FAX = 4,
    ioTIFF_LZW = 5,
    ioTIFF_OLDJPEG = 6,
    ioTIFF_JPEG = 7,
    ioTIFF_PACKBITS = 8,
    ioTIFF_ZIP = 9,
    ioTIFF_DEFLATE = 10,
    ioTIFF_UNKNOWN = 11,
};

enum TIOTIFFPhotometInterpret : int {
    ioTIFF_WHITEISZERO = 0,
    ioTIFF_BLACKISZERO = 1,
    ioTIFF_RGB = 2,
    ioTIFF_RGBPALETTE = 3,
    ioTIFF_TRANSPMASK = 4,
    ioTIFF_CMYK = 5,
    ioTIFF_YCBCR = 6,
    ioTIFF_CIELAB = 7,
};

enum TIOJPEGColorSpace : int { ioJPEG_RGB, ioJPEG_GRAYLEV, ioJPEG_YCbCr, ioJPEG_CMYK, ioJPEG_YCbCrK };
enum TIOJPEGDCTMethod : int { ioJPEG_ISLOW, ioJPEG_IFAST, ioJPEG_FLOAT };
enum TIOJPEGChromaSubsampling : int { ioJPEG_MEDIUM, ioJPEG_HIGH, ioJPEG_NONE };

enum TIOPDFCompression : int {
    ioPDF_UNCOMPRESSED = 0,
    ioPDF_RLE = 1,
    ioPDF_G4FAX = 2,
    ioPDF_G3FAX2D = 3,
    ioPDF_JPEG = 4,
    ioPDF_LZW = 5,
    ioPDF_JBIG2 = 6, // bilevel pages only; others are stored unfiltered
};

// Placement options of an image on a PDF page.
enum TIEPDFImageOption : unsigned { iepioShrinkOnly = 1u << 0, iepioCentered = 1u << 1 };

struct TIOParams {
    // Sample layout requested (and adjusted by the writers).
    int BitsPerSample = 8;
    int SamplesPerPixel = 3;
    // Set by a caller that knows every pixel of the page has equal blue,
    // green and red (a grey scan stored as it came): the TIFF writer takes
    // the page for grey without looking at every pixel first. Only ever set
    // from knowledge, never as a guess: a colour page marked so is stored
    // as grey.
    bool KnownGrey = false;

    // Resolution in pixels per inch.
    int DpiX = 300;
    int DpiY = 300;

    // TIFF
    TIOTIFFCompression TIFF_Compression = ioTIFF_UNCOMPRESSED;
    TIOTIFFPhotometInterpret TIFF_PhotometInterpret = ioTIFF_RGB;
    int TIFF_ImageIndex = 0;
    int TIFF_FillOrder = 1;
    int TIFF_StripCount = 0;
    int TIFF_ZIPCompression = 1;
    int TIFF_JPEGQuality = 80;
    TIOJPEGColorSpace TIFF_JPEGColorSpace = ioJPEG_YCbCr;
    uint32_t TIFF_NewSubfileType = 0;
    int TIFF_PageNumber = -1;
    int TIFF_PageCount = -1;
    std::string TIFF_DocumentName;
    std::string TIFF_ImageDescription;
    std::string TIFF_PageName;
    double TIFF_XPos = 0;
    double TIFF_YPos = 0;

    // Optional metadata blocks, each written as its own TIFF tag when present.
    std::vector<uint8_t> IPTC_Data;        // 33723
    std::vector<uint8_t> XMP_Data;         // 700
    std::vector<uint8_t> ICC_Profile;      // 34675
    std::vector<uint8_t> ImagingAnnot;     // 32932
    std::vector<uint8_t> PS_ImageResources; // 34377
    std::vector<uint8_t> PS_ImageSource;   // 37724

    // JPEG
    int JPEG_Quality = 80;
    TIOJPEGColorSpace JPEG_ColorSpace = ioJPEG_YCbCr;
    TIOJPEGDCTMethod JPEG_DCTMethod = ioJPEG_ISLOW;
    TIOJPEGChromaSubsampling JPEG_CromaSubsampling = ioJPEG_HIGH;
    bool JPEG_OptimalHuffman = false;
    int JPEG_Smooth = 0;
    bool JPEG_Progressive = false;

    // PDF
    int PDF_PaperWidth = 595;
    int PDF_PaperHeight = 842;
    int PDF_PageMargin = 0;
    unsigned PDF_ImageOptions = 0; // TIEPDFImageOption bits
    TIOPDFCompression PDF_Compression = ioPDF_G4FAX;
};
