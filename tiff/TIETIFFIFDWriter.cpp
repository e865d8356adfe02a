/*
 * Collects the entries of one TIFF image file directory and writes them little-endian, first byte
 * lowest. Values of up to four bytes are packed into the entry's value field; larger ones are
 * first written to the stream as a block at an even offset, and the entry keeps that offset.
 * Entries stay in call order until ReorderTags sorts them by tag; WriteDirectory then writes the
 * entry count, the 12-byte entries and the link to the next directory. A short write sets *FAbort
 * instead of throwing, so the caller must test that flag afterwards.
 */
#include "TIETIFFIFDWriter.h"

#include "TStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Low byte first: 0x1234 becomes 0x34, 0x12.
void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Up to four bytes packed into the value field, first byte lowest.
uint32_t PackInline(const uint8_t* bytes, std::size_t count)
{
    uint32_t v = 0;
    // For example the text "ab" packs to 0x6261.
    for (std::size_t i = 0; i < count; ++i) v |= uint32_t(bytes[i]) << (8 * i);
    return v;
}

} // namespace

void TIETIFFIFDWriter::AddTag(uint16_t idTag, uint16_t dataType, uint32_t dataPos, uint32_t dataNum)
{
    // The stored order is tag, type, count, value, which differs from this method's parameter
    // order; dataPos is either the inline value or a block offset.
    FItems.push_back({idTag, dataType, dataNum, dataPos});
}

void TIETIFFIFDWriter::WriteSingleShort(uint16_t tag, uint16_t value) { AddTag(tag, TIFF_TYPE_SHORT, value, 1); }

void TIETIFFIFDWriter::WriteSingleLong(uint16_t tag, uint32_t value) { AddTag(tag, TIFF_TYPE_LONG, value, 1); }

void TIETIFFIFDWriter::WriteSingleRational(TStream& stream, uint16_t tag, double value)
{
    int32_t num = 0;
    uint32_t den = 1;
    // The eight-byte numerator and denominator pair never fits inline, so it always goes to a
    // block.
    RationalOf(value, num, den);
    std::vector<uint8_t> block;
    PutU32(block, uint32_t(num));
    PutU32(block, den);
    AddTag(tag, TIFF_TYPE_RATIONAL, WriteBlock(stream, block), 1);
}

void TIETIFFIFDWriter::WriteString(TStream& stream, uint16_t tag, const std::string& text)
{
    if (text.size() <= 4) {
        // Short texts live in the entry, without a terminating zero.
        AddTag(tag, TIFF_TYPE_ASCII, PackInline(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
               uint32_t(text.size()));
        return;
    }
    std::vector<uint8_t> block(text.begin(), text.end());
    // Longer texts get a terminating zero that is included in the count: "hello" stores 6 bytes.
    block.push_back(0);
    AddTag(tag, TIFF_TYPE_ASCII, WriteBlock(stream, block), uint32_t(block.size()));
}

void TIETIFFIFDWriter::WriteMultiShort(TStream& stream, uint16_t tag, const std::vector<uint16_t>& values)
{
    if (values.size() <= 2) {
        uint32_t v = 0;
        // Up to two shorts fit inline, the first in the low 16 bits.
        for (std::size_t i = 0; i < values.size(); ++i) v |= uint32_t(values[i]) << (16 * i);
        AddTag(tag, TIFF_TYPE_SHORT, v, uint32_t(values.size()));
        return;
    }
    std::vector<uint8_t> block;
    block.reserve(values.size() * 2);
    for (uint16_t v : values) PutU16(block, v);
    AddTag(tag, TIFF_TYPE_SHORT, WriteBlock(stream, block), uint32_t(values.size()));
}

void TIETIFFIFDWriter::WriteMultiLongEx(TStream& stream, uint16_t tag, const std::vector<uint32_t>& values)
{
    // One long fits inline; for an empty vector WriteBlock may write only a padding byte, and the
    // entry's count is 0.
    if (values.size() == 1) {
        WriteSingleLong(tag, values[0]);
        return;
    }
    std::vector<uint8_t> block;
    block.reserve(values.size() * 4);
    for (uint32_t v : values) PutU32(block, v);
    AddTag(tag, TIFF_TYPE_LONG, WriteBlock(stream, block), uint32_t(values.size()));
}

void TIETIFFIFDWriter::WriteArrayOfByte(TStream& stream, uint16_t tag, uint16_t dataType,
                                        const std::vector<uint8_t>& bytes)
{
    if (bytes.size() <= 4) {
        AddTag(tag, dataType, PackInline(bytes.data(), bytes.size()), uint32_t(bytes.size()));
        return;
    }
    AddTag(tag, dataType, WriteBlock(stream, bytes), uint32_t(bytes.size()));
}

void TIETIFFIFDWriter::ReorderTags()
{
    // The stable sort keeps call order among entries with the same tag.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const TIETIFFIFDEntry& a, const TIETIFFIFDEntry& b) { return a.IdTag < b.IdTag; });
}

void TIETIFFIFDWriter::WriteDirectory(TStream& stream, uint32_t nextLink)
{
    std::vector<uint8_t> out;
    out.reserve(std::size_t(DirectorySize()));
    PutU16(out, uint16_t(FItems.size()));
    for (const TIETIFFIFDEntry& e : FItems) {
        PutU16(out, e.IdTag);
        PutU16(out, e.DataType);
        PutU32(out, e.DataNum);
        PutU32(out, e.DataPos);
    }
    // The caller supplies the link, the offset of the following directory.
    PutU32(out, nextLink);
    WriteAll(stream, out.data(), out.size());
}

void TIETIFFIFDWriter::AlignEven(TStream& stream)
{
    // Blocks start at even offsets; an odd position gets one zero byte first.
    if (stream.Position() & 1) {
        const uint8_t zero = 0;
        WriteAll(stream, &zero, 1);
    }
}

void TIETIFFIFDWriter::WriteAll(TStream& stream, const void* data, std::size_t count)
{
    // A failure sets the flag but writing continues, so later writes still run and the caller must
    // check the flag afterwards.
    if (count && stream.Write(data, count) != count) *FAbort = true;
}

uint32_t TIETIFFIFDWriter::WriteBlock(TStream& stream, const std::vector<uint8_t>& bytes)
{
    AlignEven(stream);
    // Offsets are 32 bits in TIFF, so the stream position is cut to 32 bits.
    const uint32_t pos = uint32_t(stream.Position());
    WriteAll(stream, bytes.data(), bytes.size());
    return pos;
}

void TIETIFFIFDWriter::RationalOf(double value, int32_t& numerator, uint32_t& denominator)
{
    // Not a number gives 0/1, whole numbers up to 2147483647 are exact (-5 gives -5/1), magnitudes
    // below 1e-19 give ±1/999999999, larger than 31 bits saturate at ±999999999/1, and anything
    // else is approximated by continued fractions.
    constexpr double kLimit31 = 2147483647.0;
    const int sign = value < 0 ? -1 : 1;
    const double a = std::fabs(value);
    if (std::isnan(value)) {
        numerator = 0;
        denominator = 1;
        return;
    }
    if (a == std::floor(a) && a <= kLimit31) {
        numerator = int32_t(value);
        denominator = 1;
        return;
    }
    if (a < 1e-19) {
        numerator = sign;
        denominator = 999999999;
        return;
    }
    if (a > 1e19 || a > kLimit31) {
        // Too big for a 32-bit numerator either way: saturate.
        numerator = sign * 999999999;
        denominator = 1;
        return;
    }
    // Continued-fraction convergents h/k of a; stop at the first close enough,
    // or at the last one whose terms still fit in 31 bits.
    double hPrev = 1, h = std::floor(a);
    double kPrev = 0, k = 1;
    double rest = a - std::floor(a);
    // For 0.75: h/k starts at 0/1; the term 1 gives 1/1, then the term 3 gives (3 × 1 + 0)/(3 × 1
    // + 1) = 3/4, which is within 5e-9, so the loop stops.
    while (std::fabs(a - h / k) >= 5e-9 && rest > 0) {
        const double x = 1.0 / rest;
        const double term = std::floor(x);
        rest = x - term;
        const double hNext = term * h + hPrev;
        const double kNext = term * k + kPrev;
        // A convergent whose terms would exceed 31 bits is dropped; the previous one is kept.
        if (hNext > kLimit31 || kNext > kLimit31) break;
        hPrev = h;
        h = hNext;
        kPrev = k;
        k = kNext;
    }
    // The sign was stripped for the expansion and is restored on the numerator only.
    numerator = int32_t(sign * h);
    denominator = uint32_t(k);
}
