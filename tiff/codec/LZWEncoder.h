#pragma once
// LZW in the TIFF variant (TIFF compression 5; also valid PDF LZWDecode data
// with the default early change).
//
// Contract: all rows of one strip (or of one PDF image) form one continuous
// LZW string. The first call with `state` empty creates the state and emits
// Clear; every call appends bytes; a call with data == nullptr finishes
// (emits the prefix and End of information, pads to a byte, flushes) and frees
// the state. Output is written to the stream in blocks of 254 bytes. A short
// write sets *abort (abort may be null) and coding goes on. Destroying an
// unfinished state is allowed (after an abort); the strip is then incomplete.
#include <cstddef>
#include <cstdint>
#include <memory>

class TStream;
struct TLZWState;

struct TLZWStateDeleter {
    void operator()(TLZWState* s) const;
};
using TLZWStatePtr = std::unique_ptr<TLZWState, TLZWStateDeleter>;

void LZWEncode(const uint8_t* data, std::size_t length, TStream& stream, TLZWStatePtr& state, bool* abort);
