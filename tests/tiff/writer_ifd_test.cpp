// The directory writer: entry encoding, block alignment, inline values and
// the rational conversion, as exact bytes.
#include "TIETIFFIFDWriter.h"
#include "TStream.h"
#include "TiffTags.h"

#include <tiffio.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> v) { return std::vector<uint8_t>(v.begin(), v.end()); }

TEST(TIFFIFDWriter, InlineValuesStayInTheEntry)
{
    TMemoryStream s;
    bool abort = false;
    TIETIFFIFDWriter ifd(&abort);
    ifd.WriteSingleShort(TiffTag::PhotometricInterpretation, 1);
    ifd.WriteSingleLong(TiffTag::ImageWidth, 2480);
    ifd.WriteString(s, TiffTag::PageName, "p1");    // 2 characters: in the entry, no zero
    ifd.WriteString(s, TiffTag::DocumentName, "abcd");  // 4 characters: still in the entry
    ifd.WriteMultiShort(s, TiffTag::PageNumber, {3, 7}); // two SHORTs: first and second pair
    ifd.WriteArrayOfByte(s, TiffTag::XMP, TIFF_TYPE_BYTE, {1, 2, 3});
    EXPECT_EQ(s.Size(), 0u) << "nothing here needs a data block";
    ASSERT_EQ(ifd.GetCount(), 6);
    EXPECT_EQ(ifd.GetTag(0), (TIETIFFIFDEntry{TiffTag::PhotometricInterpretation, 3, 1, 1}));
    EXPECT_EQ(ifd.GetTag(1), (TIETIFFIFDEntry{TiffTag::ImageWidth, 4, 1, 2480}));
    EXPECT_EQ(ifd.GetTag(2), (TIETIFFIFDEntry{TiffTag::PageName, 2, 2, uint32_t('p' | '1' << 8)}));
    EXPECT_EQ(ifd.GetTag(3), (TIETIFFIFDEntry{TiffTag::DocumentName, 2, 4, 0x64636261u}));
    EXPECT_EQ(ifd.GetTag(4), (TIETIFFIFDEntry{TiffTag::PageNumber, 3, 2, 3u | 7u << 16}));
    EXPECT_EQ(ifd.GetTag(5), (TIETIFFIFDEntry{TiffTag::XMP, 1, 3, 0x030201u}));
    EXPECT_FALSE(abort);
}

TEST(TIFFIFDWriter, BlocksStartOnEvenOffsets)
{
    TMemoryStream s;
    s.WriteByte(0xAA); // the stream stands at an odd offset
    bool abort = false;
    TIETIFFIFDWriter ifd(&abort);
    ifd.WriteString(s, TiffTag::ImageDescription, "hello");          // padding byte, then at 2
    ifd.WriteMultiShort(s, TiffTag::BitsPerSample, {8, 8, 8});     // 2 + 6 = 8: even, no padding
    ifd.WriteSingleRational(s, TiffTag::XResolution, 300);       // at 14 -> 14
    ifd.WriteMultiLongEx(s, TiffTag::StripOffsets, {0x10, 0x2000}); // at 22
    EXPECT_EQ(s.Data(), Bytes({0xAA, 0, 'h', 'e', 'l', 'l', 'o', 0, 8, 0, 8, 0, 8, 0,
                               44, 1, 0, 0, 1, 0, 0, 0,
                               0x10, 0, 0, 0, 0, 0x20, 0, 0}));
    EXPECT_EQ(ifd.GetTag(0), (TIETIFFIFDEntry{TiffTag::ImageDescription, 2, 6, 2}));
    EXPECT_EQ(ifd.GetTag(1), (TIETIFFIFDEntry{TiffTag::BitsPerSample, 3, 3, 8}));
    EXPECT_EQ(ifd.GetTag(2), (TIETIFFIFDEntry{TiffTag::XResolution, 5, 1, 14}));
    EXPECT_EQ(ifd.GetTag(3), (TIETIFFIFDEntry{TiffTag::StripOffsets, 4, 2, 22}));

    // An odd-length block pushes the next one to the next even offset.
    TMemoryStream t;
    TIETIFFIFDWriter ifd2(&abort);
    ifd2.WriteString(t, TiffTag::ImageDescription, "abcde");  // 6 bytes with the zero, at 0
    ifd2.WriteArrayOfByte(t, TiffTag::IPTC, TIFF_TYPE_UNDEFINED, {1, 2, 3, 4, 5}); // at 6, ends at 11
    ifd2.WriteSingleRational(t, TiffTag::YResolution, 0.5); // padding at 11, then at 12
    EXPECT_EQ(ifd2.GetTag(2).DataPos, 12u);
    EXPECT_EQ(t.Data()[11], 0);
    EXPECT_EQ(t.Size(), 20u);
}

TEST(TIFFIFDWriter, DirectoryIsSortedAndSerialisedLittleEndian)
{
    TMemoryStream s;
    bool abort = false;
    TIETIFFIFDWriter ifd(&abort);
    ifd.WriteSingleShort(TiffTag::ResolutionUnit, 2);
    ifd.WriteSingleLong(TiffTag::ImageWidth, 0x01020304);
    ifd.WriteSingleLong(TiffTag::NewSubfileType, 0);
    ifd.ReorderTags();
    ASSERT_EQ(ifd.GetCount(), 3);
    EXPECT_EQ(ifd.GetTag(0).IdTag, TiffTag::NewSubfileType);
    EXPECT_EQ(ifd.GetTag(1).IdTag, TiffTag::ImageWidth);
    EXPECT_EQ(ifd.GetTag(2).IdTag, TiffTag::ResolutionUnit);
    ifd.WriteDirectory(s, 0x11223344);
    EXPECT_EQ(s.Size(), ifd.DirectorySize());
    EXPECT_EQ(s.Data(), Bytes({3, 0,
                               0xFE, 0, 4, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                               0, 1, 4, 0, 1, 0, 0, 0, 4, 3, 2, 1,
                               0x28, 1, 3, 0, 1, 0, 0, 0, 2, 0, 0, 0,
                               0x44, 0x33, 0x22, 0x11}));
}

TEST(TIFFIFDWriter, ShortWriteSetsTheAbortFlag)
{
    struct Refusing : TMemoryStream {
        std::size_t Write(const void*, std::size_t) override { return 0; }
    } s;
    bool abort = false;
    TIETIFFIFDWriter ifd(&abort);
    ifd.WriteSingleShort(TiffTag::PhotometricInterpretation, 1);
    EXPECT_FALSE(abort) << "inline values write nothing";
    ifd.WriteSingleRational(s, TiffTag::XResolution, 300);
    EXPECT_TRUE(abort);
}

TEST(TIFFIFDWriter, Rationals)
{
    struct Case {
        double value;
        int32_t num;
        uint32_t den;
    };
    const Case cases[] = {
        {300, 300, 1},
        {0, 0, 1},
        {-72, -72, 1},
        {0.5, 1, 2},
        {2.54, 127, 50},
        {-0.25, -1, 4},
        {1e-20, 1, 999999999},      // below 1e-19
        {-1e-20, -1, 999999999},
        {1e20, 999999999, 1},       // above 1e19
        {1.0 / 3.0, 1, 3},
    };
    for (const Case& c : cases) {
        int32_t n = 0;
        uint32_t d = 0;
        TIETIFFIFDWriter::RationalOf(c.value, n, d);
        EXPECT_EQ(n, c.num) << c.value;
        EXPECT_EQ(d, c.den) << c.value;
    }
    // An irrational value: the first convergent within 5e-9, both terms in 31 bits.
    int32_t n = 0;
    uint32_t d = 0;
    TIETIFFIFDWriter::RationalOf(M_PI, n, d);
    EXPECT_LT(std::fabs(M_PI - double(n) / d), 5e-9);
    EXPECT_EQ(n, 103993);
    EXPECT_EQ(d, 33102u);
}

} // namespace

TEST(TIFFTags, NamedTagsAndValuesAreLibtiffsNumbers)
{
    // libtiff's own constants, so a wrong number in the table cannot hide
    // behind tests that read it back through the same table.
    const std::pair<uint32_t, uint32_t> same[] = {
        {TiffTag::NewSubfileType, TIFFTAG_SUBFILETYPE},
        {TiffTag::ImageWidth, TIFFTAG_IMAGEWIDTH},
        {TiffTag::ImageLength, TIFFTAG_IMAGELENGTH},
        {TiffTag::BitsPerSample, TIFFTAG_BITSPERSAMPLE},
        {TiffTag::Compression, TIFFTAG_COMPRESSION},
        {TiffTag::PhotometricInterpretation, TIFFTAG_PHOTOMETRIC},
        {TiffTag::FillOrder, TIFFTAG_FILLORDER},
        {TiffTag::DocumentName, TIFFTAG_DOCUMENTNAME},
        {TiffTag::ImageDescription, TIFFTAG_IMAGEDESCRIPTION},
        {TiffTag::StripOffsets, TIFFTAG_STRIPOFFSETS},
        {TiffTag::SamplesPerPixel, TIFFTAG_SAMPLESPERPIXEL},
        {TiffTag::RowsPerStrip, TIFFTAG_ROWSPERSTRIP},
        {TiffTag::StripByteCounts, TIFFTAG_STRIPBYTECOUNTS},
        {TiffTag::XResolution, TIFFTAG_XRESOLUTION},
        {TiffTag::YResolution, TIFFTAG_YRESOLUTION},
        {TiffTag::PlanarConfiguration, TIFFTAG_PLANARCONFIG},
        {TiffTag::PageName, TIFFTAG_PAGENAME},
        {TiffTag::XPosition, TIFFTAG_XPOSITION},
        {TiffTag::YPosition, TIFFTAG_YPOSITION},
        {TiffTag::T4Options, TIFFTAG_T4OPTIONS},
        {TiffTag::T6Options, TIFFTAG_T6OPTIONS},
        {TiffTag::ResolutionUnit, TIFFTAG_RESOLUTIONUNIT},
        {TiffTag::PageNumber, TIFFTAG_PAGENUMBER},
        {TiffTag::Predictor, TIFFTAG_PREDICTOR},
        {TiffTag::ColorMap, TIFFTAG_COLORMAP},
        {TiffTag::CleanFaxData, TIFFTAG_CLEANFAXDATA},
        {TiffTag::ExtraSamples, TIFFTAG_EXTRASAMPLES},
        {TiffTag::XMP, TIFFTAG_XMLPACKET},
        {TiffTag::IPTC, TIFFTAG_RICHTIFFIPTC},
        {TiffTag::PhotoshopImageResources, TIFFTAG_PHOTOSHOP},
        {TiffTag::ICCProfile, TIFFTAG_ICCPROFILE},
        {TiffCompression::None, COMPRESSION_NONE},
        {TiffCompression::CCITTModifiedHuffman, COMPRESSION_CCITTRLE},
        {TiffCompression::CCITTGroup3, COMPRESSION_CCITTFAX3},
        {TiffCompression::CCITTGroup4, COMPRESSION_CCITTFAX4},
        {TiffCompression::LZW, COMPRESSION_LZW},
        {TiffCompression::JPEG, COMPRESSION_JPEG},
        {TiffCompression::PackBits, COMPRESSION_PACKBITS},
        {TiffCompression::Deflate, COMPRESSION_DEFLATE},
        {TiffPhotometric::WhiteIsZero, PHOTOMETRIC_MINISWHITE},
        {TiffPhotometric::BlackIsZero, PHOTOMETRIC_MINISBLACK},
        {TiffPhotometric::RGB, PHOTOMETRIC_RGB},
        {TiffPhotometric::Palette, PHOTOMETRIC_PALETTE},
        {TiffPhotometric::CMYK, PHOTOMETRIC_SEPARATED},
        {TiffPhotometric::YCbCr, PHOTOMETRIC_YCBCR},
        {TiffPhotometric::CIELab, PHOTOMETRIC_CIELAB},
        {kTiffResolutionInch, RESUNIT_INCH},
        {kTiffPlanarChunky, PLANARCONFIG_CONTIG},
        {kTiffPredictorHorizontal, PREDICTOR_HORIZONTAL},
        {kTiffUnassociatedAlpha, EXTRASAMPLE_UNASSALPHA},
    };
    for (const auto& [ours, libtiffs] : same) EXPECT_EQ(ours, libtiffs);
}
