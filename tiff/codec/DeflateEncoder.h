#pragma once
// Deflate (TIFF compression 32946) through zlib, with the zlib header
// (window bits 15). Feed bytes with Write and call Finish once; the level is
// TIFF_ZIPCompression: 0 fastest (zlib 1), 1 default (-1), 2 maximum (9).
// A short write sets *abort.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <zlib.h>

class TStream;

class TDeflateEncoder {
public:
    TDeflateEncoder(TStream& stream, int zipCompression, bool* abort);
    ~TDeflateEncoder();
    TDeflateEncoder(const TDeflateEncoder&) = delete;
    TDeflateEncoder& operator=(const TDeflateEncoder&) = delete;

    void Write(const uint8_t* data, std::size_t length);
    void Finish();

private:
    void Drain(int flush);
    TStream& FStream;
    bool* FAbort;
    z_stream FZ{};
    std::vector<uint8_t> FOut;
    bool FFinished = false;
};
