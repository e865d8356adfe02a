#pragma once
// PackBits (TIFF compression 32773). Each row is coded on its own; no state.
// Runs of 4 to 128 equal bytes become run codes, everything else literals of
// up to 128 bytes. A short write sets *abort (abort may be null).
#include <cstddef>
#include <cstdint>

class TStream;

void PackBitsEncodeRow(const uint8_t* row, std::size_t length, TStream& stream, bool* abort);
