#pragma once
// The directory entries of one TIFF page (little-endian, classic 32-bit TIFF).
//
// Contract:
//  - Entries are collected in the order they are produced. Values that fit in
//    the 4-byte value field (one SHORT or LONG, two SHORTs, up to four bytes,
//    an ASCII text of up to 4 characters) are kept in the entry. Everything
//    else is written to the stream at once, at its current position, as a data
//    block that starts on an even offset (one zero byte is written first when
//    the position is odd); the entry records the block's offset.
//  - Call ReorderTags before WriteDirectory: TIFF requires ascending tags.
//  - Every write goes through WriteAll: a short write sets *abort (the writer
//    never throws for it; the caller checks the flag before the directory).
#include "TiffTags.h"

#include <cstdint>
#include <string>
#include <vector>

class TStream;

struct TIETIFFIFDEntry {
    uint16_t IdTag = 0;
    uint16_t DataType = 0;
    uint32_t DataNum = 0;
    uint32_t DataPos = 0; // the value itself, or the offset of its block

    bool operator==(const TIETIFFIFDEntry&) const = default;
};

class TIETIFFIFDWriter {
public:
    explicit TIETIFFIFDWriter(bool* abort) : FAbort(abort) {}

    void AddTag(uint16_t idTag, uint16_t dataType, uint32_t dataPos, uint32_t dataNum);
    void WriteSingleShort(uint16_t tag, uint16_t value);
    void WriteSingleLong(uint16_t tag, uint32_t value);
    void WriteSingleRational(TStream& stream, uint16_t tag, double value);
    void WriteString(TStream& stream, uint16_t tag, const std::string& text);
    void WriteMultiShort(TStream& stream, uint16_t tag, const std::vector<uint16_t>& values);
    void WriteMultiLongEx(TStream& stream, uint16_t tag, const std::vector<uint32_t>& values);
    // Bytes as BYTE or UNDEFINED.
    void WriteArrayOfByte(TStream& stream, uint16_t tag, uint16_t dataType, const std::vector<uint8_t>& bytes);

    // Stable sort by tag number, ascending.
    void ReorderTags();
    int GetCount() const { return int(FItems.size()); }
    const TIETIFFIFDEntry& GetTag(int index) const { return FItems.at(std::size_t(index)); }

    // Writes the entry count, the entries as they stand and the next-IFD link
    // at the stream's current position (the caller aligns it first).
    void WriteDirectory(TStream& stream, uint32_t nextLink);
    // Size in bytes of the directory WriteDirectory writes.
    uint64_t DirectorySize() const { return 2 + 12 * uint64_t(FItems.size()) + 4; }

    // Writes one zero byte when the stream position is odd.
    void AlignEven(TStream& stream);
    // Writes bytes; a short write sets the abort flag.
    void WriteAll(TStream& stream, const void* data, std::size_t count);

    // A rational as numerator and denominator (the sign in the numerator).
    static void RationalOf(double value, int32_t& numerator, uint32_t& denominator);

private:
    // Aligns, then writes a block and returns its offset.
    uint32_t WriteBlock(TStream& stream, const std::vector<uint8_t>& bytes);

    std::vector<TIETIFFIFDEntry> FItems;
    bool* FAbort;
};
