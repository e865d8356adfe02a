#include "TCCITTStripEncoder.h"

TCCITTStripEncoder::TCCITTStripEncoder(TStripCodec codec, int width, int fillOrder, TStream& stream, bool* abort)
    : FCodec(codec), FWidth(width), FFillOrder(fillOrder), FStream(stream), FAbort(abort)
{
    FState.Reset();
}

void TCCITTStripEncoder::WriteRow(const uint8_t* row)
{
    switch (FCodec) {
    case TStripCodec::MHAligned: EncodeMHRowAligned(row, FWidth, FStream, FFillOrder, FAbort); break;
    case TStripCodec::G3OneD: EncodeMHRow(row, FWidth, FStream, true, FFillOrder, FAbort, FState); break;
    case TStripCodec::G3TwoD: EncodeG3Row(row, FWidth, FStream, FFillOrder, FAbort, FState); break;
    default: EncodeG4Row(row, FWidth, FStream, FFillOrder, FAbort, FState); break;
    }
}

void TCCITTStripEncoder::Finish()
{
    // Each coder's finishing call: no row, width 0. Aligned MH rows carry
    // nothing over, so that strip has nothing to finish.
    switch (FCodec) {
    case TStripCodec::MHAligned: break;
    case TStripCodec::G3OneD: EncodeMHRow(nullptr, 0, FStream, false, FFillOrder, FAbort, FState); break;
    case TStripCodec::G3TwoD: EncodeG3Row(nullptr, 0, FStream, FFillOrder, FAbort, FState); break;
    default: EncodeG4Row(nullptr, 0, FStream, FFillOrder, FAbort, FState); break;
    }
}
