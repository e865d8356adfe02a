#pragma once
// PackBits (TIFF compression 32773). Each row is coded on its own; no state.
// A short write sets *abort.
#include <cstddef>
#include <cstdint>

class TStream;

void PackBitsEncodeRow(const uint8_t* row, std::size_t length, TStream& stream, bool* abort);
