#pragma once
// No compression (TIFF compression 1, a PDF stream without filter) as a
// strip encoder (TStripEncoder.h): each row goes to the stream as it is.
#include "TStripEncoder.h"
#include "TStream.h"

class TRawStripEncoder : public TStripEncoder {
public:
    TRawStripEncoder(std::size_t rowBytes, TStream& stream, bool* abort)
        : FRowBytes(rowBytes), FStream(stream), FAbort(abort)
    {
    }
    void WriteRow(const uint8_t* row) override
    {
        if (FStream.Write(row, FRowBytes) != FRowBytes && FAbort) *FAbort = true;
    }
    void Finish() override {}

private:
    std::size_t FRowBytes;
    TStream& FStream;
    bool* FAbort;
};
