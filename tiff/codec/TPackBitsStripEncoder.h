#pragma once
// PackBits (PackBitsEncoder.h) as a strip encoder (TStripEncoder.h). Every
// row is coded on its own, so Finish has nothing left to write.
#include "PackBitsEncoder.h"
#include "TStripEncoder.h"

class TPackBitsStripEncoder : public TStripEncoder {
public:
    TPackBitsStripEncoder(std::size_t rowBytes, TStream& stream, bool* abort)
        : FRowBytes(rowBytes), FStream(stream), FAbort(abort)
    {
    }
    void WriteRow(const uint8_t* row) override { PackBitsEncodeRow(row, FRowBytes, FStream, FAbort); }
    void Finish() override {}

private:
    std::size_t FRowBytes;
    TStream& FStream;
    bool* FAbort;
};
