#pragma once
// Deflate (TIFF compression 32946) through zlib, with the zlib header
// (window bits 15). Feed bytes with Write (any split gives the same output)
// and call Finish once; output reaches the stream in blocks of up to 64 KiB.
// The level is TIFF_ZIPCompression: 0 fastest (zlib 1), 1 default (-1),
// 2 maximum (9); other values take the default. A short write sets *abort
// (abort may be null) and coding goes on. Destroying the encoder without
// Finish leaves the stream unfinished. The constructor throws EVelmaroError
// only when zlib cannot start (out of memory). As a strip encoder
// (TStripEncoder.h) each row is `rowBytes` bytes handed to Write.
#include "TStripEncoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include <zlib.h>

class TStream;

class TDeflateEncoder : public TStripEncoder {
public:
    TDeflateEncoder(TStream& stream, int zipCompression, bool* abort, std::size_t rowBytes = 0);
    ~TDeflateEncoder() override;
    TDeflateEncoder(const TDeflateEncoder&) = delete;
    TDeflateEncoder& operator=(const TDeflateEncoder&) = delete;

    void Write(const uint8_t* data, std::size_t length);
    void WriteRow(const uint8_t* row) override { Write(row, FRowBytes); }
    void Finish() override;

private:
    void Drain(int flush);
    TStream& FStream;
    bool* FAbort;
    std::size_t FRowBytes;
    z_stream FZ{};
    std::vector<uint8_t> FOut;
    bool FFinished = false;
};
