#include "Jbig2SegmentWriter.h"

#include <cassert>

void TJbig2SegmentWriter::Put32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void TJbig2SegmentWriter::Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void TJbig2SegmentWriter::Write(uint32_t number, TType type, const std::vector<uint32_t>& referred, uint32_t page,
                                const std::vector<uint8_t>& data)
{
    // Up to four referred segments fit the short form of the count; the
    // encoder never refers to more than two.
    assert(referred.size() <= 4 && page < 256);
    Put32(FOut, number);
    FOut.push_back(uint8_t(type)); // page association in one byte, not deferred
    FOut.push_back(uint8_t(referred.size() << 5)); // retention bits all 0
    // Referred numbers take 1, 2 or 4 bytes by the size of this segment's number.
    for (uint32_t r : referred) {
        assert(r < number);
        if (number <= 256)
            FOut.push_back(uint8_t(r));
        else if (number <= 65536)
            Put16(FOut, uint16_t(r));
        else
            Put32(FOut, r);
    }
    FOut.push_back(uint8_t(page));
    Put32(FOut, uint32_t(data.size()));
    FOut.insert(FOut.end(), data.begin(), data.end());
}

std::vector<uint8_t> TJbig2SegmentWriter::PageInformationData(int width, int height)
{
    std::vector<uint8_t> d;
    Put32(d, uint32_t(width));
    Put32(d, uint32_t(height));
    Put32(d, 0); // resolution unknown: the PDF page gives the size
    Put32(d, 0);
    d.push_back(0x01); // eventually lossless; default pixel 0; OR
    Put16(d, 0);       // not striped
    return d;
}

void TJbig2SegmentWriter::PutRegionInfo(std::vector<uint8_t>& out, int width, int height, int x, int y)
{
    Put32(out, uint32_t(width));
    Put32(out, uint32_t(height));
    Put32(out, uint32_t(x));
    Put32(out, uint32_t(y));
    out.push_back(0x00); // OR onto the page
}
