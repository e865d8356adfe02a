// The directory writer: entry encoding, block alignment, inline values and
// the rational conversion, as exact bytes.
#include "TIETIFFIFDWriter.h"
#include "TStream.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> v) { return std::vector<uint8_t>(v.begin(), v.end()); }

TEST(TIFFIFDWriter, InlineValuesStayInTheEntry)
{
    TMemoryStream s;
    bool abort = false;
    TIETIFFIFDWriter ifd(&abort);
    ifd.WriteSingleShort(262, 1);
    ifd.WriteSingleLong(256, 2480);
    ifd.WriteString(s, 285, "p1");    // 2 characters: in the entry, no zero
    ifd.WriteString(s, 269, "abcd");  // 4 characters: still in the entry
    ifd.WriteMultiShort(s, 297, {3, 7}); // two SHORTs: first and second pair
    ifd.WriteArrayOfByte(s, 700, TIFF_TYPE_BYTE, {1, 2, 3});
    EXPECT_EQ(s.Size(), 0u) << "nothing here needs a data block";
    ASSERT_EQ(ifd.GetCount(), 6);
    EXPECT_EQ(ifd.GetTag(0), (TIETIFFIFDEntry{262, 3, 1, 1}));
    EXPECT_EQ(ifd.GetTag(1), (TIETIFFIFDEntry{256, 4, 1, 2480}));
    EXPECT_EQ(ifd.GetTag(2), (TIETIFFIFDEntry{285, 2, 2, uint32_t('p' | '1' << 8)}));
    EXPECT_EQ(ifd.GetTag(3), (TIETIFFIFDEntry{269, 2, 4, 0x64636261u}));
    EXPECT_EQ(ifd.GetTag(4), (TIETIFFIFDEntry{297, 3, 2, 3u | 7u << 16}));
    EXPECT_EQ(ifd.GetTag(5), (TIETIFFIFDEntry{700, 1, 3, 0x030201u}));
    EXPECT_FALSE(abort);
}

TEST(TIFFIFDWriter, BlocksStartOnEvenOffsets)
{
    TMemoryStream s;
    s.WriteByte(0xAA); // the stream stands at an odd offset
    bool abort = false;
    TIETIFFIFDWriter ifd(&abort);
    ifd.WriteString(s, 270, "hello");          // padding byte, then at 2
    ifd.WriteMultiShort(s, 258, {8, 8, 8});     // 2 + 6 = 8: even, no padding
    ifd.WriteSingleRational(s, 282, 300);       // at 14 -> 14
    ifd.WriteMultiLongEx(s, 273, {0x10, 0x2000}); // at 22
    EXPECT_EQ(s.Data(), Bytes({0xAA, 0, 'h', 'e', 'l', 'l', 'o', 0, 8, 0, 8, 0, 8, 0,
                               44, 1, 0, 0, 1, 0, 0, 0,
                               0x10, 0, 0, 0, 0, 0x20, 0, 0}));
    EXPECT_EQ(ifd.GetTag(0), (TIETIFFIFDEntry{270, 2, 6, 2}));
    EXPECT_EQ(ifd.GetTag(1), (TIETIFFIFDEntry{258, 3, 3, 8}));
    EXPECT_EQ(ifd.GetTag(2), (TIETIFFIFDEntry{282, 5, 1, 14}));
    EXPECT_EQ(ifd.GetTag(3), (TIETIFFIFDEntry{273, 4, 2, 22}));

    // An odd-length block pushes the next one to the next even offset.
    TMemoryStream t;
    TIETIFFIFDWriter ifd2(&abort);
    ifd2.WriteString(t, 270, "abcde");  // 6 bytes with the zero, at 0
    ifd2.WriteArrayOfByte(t, 33723, TIFF_TYPE_UNDEFINED, {1, 2, 3, 4, 5}); // at 6, ends at 11
    ifd2.WriteSingleRational(t, 283, 0.5); // padding at 11, then at 12
    EXPECT_EQ(ifd2.GetTag(2).DataPos, 12u);
    EXPECT_EQ(t.Data()[11], 0);
    EXPECT_EQ(t.Size(), 20u);
}

TEST(TIFFIFDWriter, DirectoryIsSortedAndSerialisedLittleEndian)
{
    TMemoryStream s;
    bool abort = false;
    TIETIFFIFDWriter ifd(&abort);
    ifd.WriteSingleShort(296, 2);
    ifd.WriteSingleLong(256, 0x01020304);
    ifd.WriteSingleLong(254, 0);
    ifd.ReorderTags();
    ASSERT_EQ(ifd.GetCount(), 3);
    EXPECT_EQ(ifd.GetTag(0).IdTag, 254);
    EXPECT_EQ(ifd.GetTag(1).IdTag, 256);
    EXPECT_EQ(ifd.GetTag(2).IdTag, 296);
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
    ifd.WriteSingleShort(262, 1);
    EXPECT_FALSE(abort) << "inline values write nothing";
    ifd.WriteSingleRational(s, 282, 300);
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
