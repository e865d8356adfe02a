#pragma once
// Every bit of n bytes flipped, src to dst (the same bytes are allowed): the
// page bitmap's 1 = white against the 1 = black of scanners, JBIG2 and
// min-is-white files. Runs over every 1-bit page read, scanned or written,
// so it takes eight bytes a step.
#include <cstddef>
#include <cstdint>

void InvertBytes(const uint8_t* src, uint8_t* dst, std::size_t n);
