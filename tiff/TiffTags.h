#pragma once
// The TIFF field types, tag numbers and field values the writer produces, by
// their TIFF 6.0 names (and the Adobe and metadata tags it copies from the
// parameter record), for the writer, the directory writer and the tests.
#include <cstdint>

// Field types of a directory entry.
enum : uint16_t {
    TIFF_TYPE_BYTE = 1,
    TIFF_TYPE_ASCII = 2,
    TIFF_TYPE_SHORT = 3,
    TIFF_TYPE_LONG = 4,
    TIFF_TYPE_RATIONAL = 5,
    TIFF_TYPE_UNDEFINED = 7,
};

namespace TiffTag {
inline constexpr uint16_t NewSubfileType = 254;
inline constexpr uint16_t ImageWidth = 256;
inline constexpr uint16_t ImageLength = 257;
inline constexpr uint16_t BitsPerSample = 258;
inline constexpr uint16_t Compression = 259;
inline constexpr uint16_t PhotometricInterpretation = 262;
inline constexpr uint16_t FillOrder = 266;
inline constexpr uint16_t DocumentName = 269;
inline constexpr uint16_t ImageDescription = 270;
inline constexpr uint16_t StripOffsets = 273;
inline constexpr uint16_t SamplesPerPixel = 277;
inline constexpr uint16_t RowsPerStrip = 278;
inline constexpr uint16_t StripByteCounts = 279;
inline constexpr uint16_t XResolution = 282;
inline constexpr uint16_t YResolution = 283;
inline constexpr uint16_t PlanarConfiguration = 284;
inline constexpr uint16_t PageName = 285;
inline constexpr uint16_t XPosition = 286;
inline constexpr uint16_t YPosition = 287;
inline constexpr uint16_t T4Options = 292;
inline constexpr uint16_t T6Options = 293;
inline constexpr uint16_t ResolutionUnit = 296;
inline constexpr uint16_t PageNumber = 297;
inline constexpr uint16_t Predictor = 317;
inline constexpr uint16_t ColorMap = 320;
inline constexpr uint16_t CleanFaxData = 327;
inline constexpr uint16_t ExtraSamples = 338;
inline constexpr uint16_t XMP = 700;
inline constexpr uint16_t ImagingAnnotations = 32932;
inline constexpr uint16_t IPTC = 33723;
inline constexpr uint16_t PhotoshopImageResources = 34377;
inline constexpr uint16_t ICCProfile = 34675;
inline constexpr uint16_t PhotoshopImageSource = 37724;
} // namespace TiffTag

// Values of the Compression tag.
namespace TiffCompression {
enum : uint16_t {
    None = 1, CCITTModifiedHuffman = 2, CCITTGroup3 = 3, CCITTGroup4 = 4,
    LZW = 5, JPEG = 7, PackBits = 32773, Deflate = 32946,
};
} // namespace TiffCompression

// Values of the PhotometricInterpretation tag.
namespace TiffPhotometric {
enum : uint16_t { WhiteIsZero = 0, BlackIsZero = 1, RGB = 2, Palette = 3, CMYK = 5, YCbCr = 6, CIELab = 8 };
} // namespace TiffPhotometric

// Other field values the writer uses.
inline constexpr uint16_t kTiffResolutionInch = 2;        // ResolutionUnit
inline constexpr uint16_t kTiffPlanarChunky = 1;          // PlanarConfiguration
inline constexpr uint16_t kTiffPredictorHorizontal = 2;   // Predictor
inline constexpr uint16_t kTiffUnassociatedAlpha = 2;     // ExtraSamples
