#pragma once
// Writes JBIG2 segments (header and data) in the embedded organisation that
// PDF's JBIG2Decode filter reads: no file header, and neither end-of-page nor
// end-of-file segments; the caller numbers the segments.
#include <cstdint>
#include <vector>

class TJbig2SegmentWriter {
public:
    enum TType : uint8_t {
        SymbolDictionary = 0,
        ImmediateTextRegion = 6,
        ImmediateGenericRegion = 38,
        PageInformation = 48,
    };

    explicit TJbig2SegmentWriter(std::vector<uint8_t>& out) : FOut(out) {}

    // Appends one segment. `page` is 0 for the globals, 1 within a page's stream.
    void Write(uint32_t number, TType type, const std::vector<uint32_t>& referred, uint32_t page,
               const std::vector<uint8_t>& data);

    // The 19 data bytes of a page information segment: a page of known
    // height, white by default, regions combined with OR, lossless.
    static std::vector<uint8_t> PageInformationData(int width, int height);
    // Appends the 17-byte region information field (combination with OR).
    static void PutRegionInfo(std::vector<uint8_t>& out, int width, int height, int x, int y);
    static void Put32(std::vector<uint8_t>& out, uint32_t v);
    static void Put16(std::vector<uint8_t>& out, uint16_t v);

private:
    std::vector<uint8_t>& FOut;
};
