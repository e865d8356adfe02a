#pragma once
// The one shape of every strip encoder: rows in, then Finish.
//
// Contract (every codec):
//  - MakeStripEncoder creates the encoder of one strip of a TIFF page, or of
//    the whole image of a PDF image stream, for the codec the format names.
//    The encoder writes to `stream`, which must outlive it.
//  - WriteRow once for each of format.Rows rows, top to bottom; each row is
//    format.RowBytes bytes laid out as the codec takes them (below). The
//    encoder does not keep the pointer past the call.
//  - Finish once after the last row: it writes what the codec holds back
//    (carried bits, the end code, zlib's and libjpeg's tails). An encoder
//    destroyed without Finish leaves its strip incomplete, which is what a
//    caller wants after an abort.
//  - Failure policy: a short write of the stream sets *abort (abort may be
//    null) and never throws; the encoder may go on coding, so the caller
//    tests the flag between rows and then drops the encoder without Finish.
//    An encoder throws EVelmaroError only when it cannot code at all (zlib
//    cannot start, libjpeg refuses the image or fails inside); its strip is
//    then lost.
//
// Row layouts:
//  - CCITT (MH, Group 3, Group 4): Width pixels from the most significant bit
//    of the first byte, 0 coded white and 1 black; bits past Width ignored.
//  - JPEG: Width pixels of 3 bytes in the page bitmap's blue, green, red
//    order, as JPEGInputRow gives them.
//  - Every other codec: RowBytes bytes as the file stores them.
//
// A subclass implements WriteRow and Finish under this contract, and a new
// codec is one subclass plus its line in MakeStripEncoder. Codecs that need
// the whole image before they can code (JPEG does not; a symbol coder would)
// gather the rows themselves and code in Finish.
#include "JPEGEncoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class TStream;

enum class TStripCodec {
    None,      // rows as they are (TIFF compression 1, PDF without filter)
    MHAligned, // TIFF compression 2: Modified Huffman, every row byte-aligned
    G3OneD,    // TIFF compression 3, T4Options 0: MH rows, each after an EOL
    G3TwoD,    // T.4 two-dimensional, K unlimited (TIFF 3 with T4Options 1; PDF CCITTFaxDecode K 1)
    G4,        // T.6 (TIFF 4; PDF CCITTFaxDecode K -1)
    LZW,       // TIFF 5; PDF LZWDecode
    PackBits,  // TIFF 32773
    Deflate,   // TIFF 32946, zlib with its header
    JPEG,      // TIFF 7 strip; PDF DCTDecode
    RunLength, // PDF RunLengthDecode only
};

struct TStripFormat {
    TStripCodec Codec = TStripCodec::None;
    int Width = 0;            // pixels of a row
    int Rows = 0;             // rows of the strip
    std::size_t RowBytes = 0; // bytes of each row handed to WriteRow
    int FillOrder = 1;        // CCITT: 1 most significant bit first, 2 least
    int ZipCompression = 1;   // Deflate: TIFF_ZIPCompression 0 fastest, 1 default, 2 maximum
    TJPEGEncodeParams JPEG;   // JPEG
};

class TStripEncoder {
public:
    virtual ~TStripEncoder() = default;
    virtual void WriteRow(const uint8_t* row) = 0;
    virtual void Finish() = 0;
};

std::unique_ptr<TStripEncoder> MakeStripEncoder(const TStripFormat& format, TStream& stream, bool* abort);
