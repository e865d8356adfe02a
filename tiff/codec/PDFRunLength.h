#pragma once
// PDF RunLengthDecode data: runs of 2 to 128 equal bytes as (257 - r, byte),
// literals of 1 to 128 bytes as (length - 1, bytes), then 128 (end of data).
// A literal ends at the byte after which a repeat starts, so that byte is
// the literal's last one. Output is at most 2n + 1 bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

std::vector<uint8_t> PDFRunLengthEncode(const uint8_t* data, std::size_t n);
