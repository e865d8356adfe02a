#pragma once
// LZW (LZWEncoder.h) as a strip encoder (TStripEncoder.h): the rows of the
// strip form one LZW string, started by the first row and ended by Finish.
#include "LZWEncoder.h"
#include "TStripEncoder.h"

class TLZWStripEncoder : public TStripEncoder {
public:
    TLZWStripEncoder(std::size_t rowBytes, TStream& stream, bool* abort)
        : FRowBytes(rowBytes), FStream(stream), FAbort(abort)
    {
    }
    void WriteRow(const uint8_t* row) override { LZWEncode(row, FRowBytes, FStream, FState, FAbort); }
    void Finish() override { LZWEncode(nullptr, 0, FStream, FState, FAbort); }

private:
    std::size_t FRowBytes;
    TStream& FStream;
    bool* FAbort;
    TLZWStatePtr FState;
};
