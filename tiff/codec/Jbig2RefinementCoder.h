#pragma once
// Refinement coding of a bitmap against a reference bitmap, arithmetic
// coded, without typical prediction: how a text region codes a glyph that is
// close to, but not the same as, the dictionary symbol it names.
//
// Contract: the caller owns the coder; the contexts carry on from call to
// call (a text region shares them between all its refined instances). The
// reference's pixel (x - dx, y - dy) stands beside the coded pixel (x, y);
// pixels outside either bitmap read as 0. Template 0 uses the standard
// adaptive pixels (-1, -1) in both bitmaps.
#include <cstdint>
#include <vector>

class TJbig2ArithEncoder;
class TJbig2Bitmap;

class TJbig2RefinementCoder {
public:
    // The adaptive pixels of template 0 as written into segments: x1 y1 x2 y2.
    static const int8_t kAdaptivePixels[4];

    explicit TJbig2RefinementCoder(int templateNumber);

    void Encode(TJbig2ArithEncoder& coder, const TJbig2Bitmap& bitmap, const TJbig2Bitmap& reference, int dx,
                int dy);
    int Template() const { return FTemplate; }

    // Half of v rounded towards minus infinity: a refined instance whose
    // size differs from its symbol's by (dw, dh) sees the symbol moved by
    // (FloorHalf(dw), FloorHalf(dh)), as decoders place it.
    static constexpr int FloorHalf(int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

private:
    int FTemplate;
    std::vector<uint8_t> FContexts;
    std::vector<uint8_t> FPlanes; // the two bitmaps a byte per pixel, padded
};
