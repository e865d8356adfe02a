#include "DeflateEncoder.h"

#include <climits>

#include "TStream.h"
#include "VelmaroError.h"

namespace {

constexpr std::size_t kOutSize = 64 * 1024;

int ZlibLevel(int zipCompression)
{
    switch (zipCompression) {
    case 0: return 1;
    case 2: return 9;
    default: return Z_DEFAULT_COMPRESSION;
    }
}

} // namespace

TDeflateEncoder::TDeflateEncoder(TStream& stream, int zipCompression, bool* abort, std::size_t rowBytes)
    : FStream(stream), FAbort(abort), FRowBytes(rowBytes), FOut(kOutSize)
{
    // Window bits 15: a zlib header and trailer around the deflate data.
    if (deflateInit2(&FZ, ZlibLevel(zipCompression), Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EVelmaroError("Deflate: zlib could not start a compression stream");
}

TDeflateEncoder::~TDeflateEncoder()
{
    deflateEnd(&FZ);
}

void TDeflateEncoder::Write(const uint8_t* data, std::size_t length)
{
    if (FFinished)
        return;
    while (length > 0) {
        // avail_in is 32-bit; feed very large blocks in pieces.
        const uInt chunk = length > UINT_MAX ? UINT_MAX : uInt(length);
        FZ.next_in = const_cast<Bytef*>(data);
        FZ.avail_in = chunk;
        Drain(Z_NO_FLUSH);
        data += chunk;
        length -= chunk;
    }
}

void TDeflateEncoder::Finish()
{
    if (FFinished)
        return;
    FZ.next_in = nullptr;
    FZ.avail_in = 0;
    Drain(Z_FINISH);
    FFinished = true;
}

void TDeflateEncoder::Drain(int flush)
{
    for (;;) {
        FZ.next_out = FOut.data();
        FZ.avail_out = uInt(FOut.size());
        const int rc = deflate(&FZ, flush);
        const std::size_t n = FOut.size() - FZ.avail_out;
        if (n > 0 && FStream.Write(FOut.data(), n) != n && FAbort)
            *FAbort = true;
        if (rc == Z_STREAM_ERROR || rc == Z_STREAM_END)
            return;
        if (flush == Z_FINISH) {
            if (rc == Z_BUF_ERROR && n == 0) // no progress possible; cannot happen with free space
                return;
        } else if (FZ.avail_out != 0) {
            return; // zlib leaves output space only when it took all input
        }
    }
}
