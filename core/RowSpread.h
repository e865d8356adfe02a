#pragma once
// Row helpers between one-byte grey samples and the page bitmap's 24-bit
// blue-green-red pixels. Every page a scanner or a grey PNG delivers passes
// through SpreadGreyRow, and every grey page the TIFF writer stores passes
// through the others, so they take sixteen pixels a step where the
// processor has SSSE3 (every x86-64 of the last fifteen years) and one at a
// time elsewhere; both give the same bytes.
#include <cstdint>

// grey[x] into blue, green and red of bgr pixel x, for x < width.
void SpreadGreyRow(const uint8_t* grey, uint8_t* bgr, int width);

// The green byte of each of width bgr pixels into grey (for a page whose
// channels are equal, its grey level).
void GatherGreyRow(const uint8_t* bgr, uint8_t* grey, int width);

// A grey page's sixteen levels straight from its 24-bit rows, two pixels a
// byte: the high four bits of the green byte of bgr pixel x (level * 16 /
// 256) go to the high half of byte x / 2 for even x, to its low half for
// odd x; an odd last pixel leaves the low half 0.
void PackGreenNibbles(const uint8_t* bgr, uint8_t* packed, int width);

// Blue and red of each of width 3-byte pixels exchanged, src to dst (the
// same row is allowed): the page's blue-green-red to the red-green-blue of
// scanners and files, or back.
void SwapRedBlue(const uint8_t* src, uint8_t* dst, int width);

// True when each of width bgr pixels has equal blue, green and red.
bool RowIsGrey(const uint8_t* bgr, int width);
