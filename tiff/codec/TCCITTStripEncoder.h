#pragma once
// The CCITT coders of CCITTEncoder.h as a strip encoder (TStripEncoder.h):
// Modified Huffman with byte-aligned rows (TIFF compression 2), Modified
// Huffman after EOLs (Group 3 one-dimensional), Group 3 two-dimensional and
// Group 4. The strip's coding state lives here, reset at construction.
#include "CCITTEncoder.h"
#include "TStripEncoder.h"

class TCCITTStripEncoder : public TStripEncoder {
public:
    // codec is MHAligned, G3OneD, G3TwoD or G4.
    TCCITTStripEncoder(TStripCodec codec, int width, int fillOrder, TStream& stream, bool* abort);
    void WriteRow(const uint8_t* row) override;
    void Finish() override;

private:
    TStripCodec FCodec;
    int FWidth;
    int FFillOrder;
    TStream& FStream;
    bool* FAbort;
    TCCITTState FState;
};
