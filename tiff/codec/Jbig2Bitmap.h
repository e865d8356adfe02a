#pragma once
// A 1-bit image as the JBIG2 coders use it: 1 = black, rows packed from the
// most significant bit, each row `Stride()` bytes. Bits past the width in a
// row's last byte are always 0 (the coders read them as the white border).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class TJbig2Bitmap {
public:
    TJbig2Bitmap() = default;
    TJbig2Bitmap(int width, int height)
        : FWidth(width), FHeight(height), FStride((std::size_t(width) + 7) / 8),
          FBits(FStride * std::size_t(height), 0)
    {
    }
    // Copies rows of `stride` bytes (1 = black), clearing the bits past the width.
    TJbig2Bitmap(int width, int height, const uint8_t* rows, std::size_t stride);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    std::size_t Stride() const { return FStride; }
    const uint8_t* Row(int y) const { return FBits.data() + std::size_t(y) * FStride; }
    uint8_t* Row(int y) { return FBits.data() + std::size_t(y) * FStride; }
    const std::vector<uint8_t>& Bits() const { return FBits; }

    bool Get(int x, int y) const { return (Row(y)[x >> 3] >> (7 - (x & 7))) & 1; }
    void Set(int x, int y) { Row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7)); }
    // Sets pixels x0..x1 (inclusive) of row y.
    void SetSpan(int y, int x0, int x1);
    // XORs `part` into this bitmap with its top-left corner at (x, y); the
    // part must lie inside.
    void XorAt(const TJbig2Bitmap& part, int x, int y);
    bool IsBlank() const;
    std::size_t CountBlack() const;
    // Pixels x..x+w-1 of row y (inside the bitmap) into dst from its first
    // bit on: (w + 7) / 8 bytes, the bits past w cleared.
    void CopyRowBits(int x, int y, int w, uint8_t* dst) const;
    // Row y a byte per pixel (0 or 1) into dst: Stride() * 8 bytes, the
    // pixels past the width 0.
    void ExpandRow(int y, uint8_t* dst) const;
    // The smallest rectangle holding every black pixel, as x, y, w, h; all 0
    // for a blank bitmap.
    void BlackBounds(int& x, int& y, int& w, int& h) const;

    // Up to 64 pixels of packed row bytes from p on, the first pixel in bit
    // 63; bytes from `available` on read as white.
    static uint64_t Word(const uint8_t* p, std::size_t available = 8)
    {
        uint64_t w = 0;
        if (available >= 8) {
            std::memcpy(&w, p, 8);
        } else {
            uint8_t buf[8] = {};
            std::memcpy(buf, p, available);
            std::memcpy(&w, buf, 8);
        }
        if constexpr (std::endian::native == std::endian::little)
            w = __builtin_bswap64(w);
        return w;
    }

    // Bits set in v, without a call into the compiler's library (the build
    // targets processors that may lack a population count instruction).
    static std::size_t Ones(uint64_t v)
    {
        v = v - ((v >> 1) & 0x5555555555555555ULL);
        v = (v & 0x3333333333333333ULL) + ((v >> 2) & 0x3333333333333333ULL);
        v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
        return std::size_t((v * 0x0101010101010101ULL) >> 56);
    }

    bool operator==(const TJbig2Bitmap& o) const
    {
        return FWidth == o.FWidth && FHeight == o.FHeight && FBits == o.FBits;
    }

private:
    int FWidth = 0;
    int FHeight = 0;
    std::size_t FStride = 0;
    std::vector<uint8_t> FBits;
};
