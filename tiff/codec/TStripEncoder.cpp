#include "TStripEncoder.h"

#include "DeflateEncoder.h"
#include "TCCITTStripEncoder.h"
#include "TJPEGStripEncoder.h"
#include "TLZWStripEncoder.h"
#include "TPackBitsStripEncoder.h"
#include "TRawStripEncoder.h"
#include "TRunLengthStripEncoder.h"

std::unique_ptr<TStripEncoder> MakeStripEncoder(const TStripFormat& f, TStream& stream, bool* abort)
{
    switch (f.Codec) {
    case TStripCodec::MHAligned:
    case TStripCodec::G3OneD:
    case TStripCodec::G3TwoD:
    case TStripCodec::G4: return std::make_unique<TCCITTStripEncoder>(f.Codec, f.Width, f.FillOrder, stream, abort);
    case TStripCodec::LZW: return std::make_unique<TLZWStripEncoder>(f.RowBytes, stream, abort);
    case TStripCodec::PackBits: return std::make_unique<TPackBitsStripEncoder>(f.RowBytes, stream, abort);
    case TStripCodec::Deflate: return std::make_unique<TDeflateEncoder>(stream, f.ZipCompression, abort, f.RowBytes);
    case TStripCodec::JPEG: return std::make_unique<TJPEGStripEncoder>(f.JPEG, f.Width, f.Rows, stream, abort);
    case TStripCodec::RunLength: return std::make_unique<TRunLengthStripEncoder>(f.RowBytes, f.Rows, stream, abort);
    case TStripCodec::None: break;
    }
    return std::make_unique<TRawStripEncoder>(f.RowBytes, stream, abort);
}
