#pragma once
// Generic region coding with template 0 and the standard adaptive pixels
// (3,-1), (-3,-1), (2,-2), (-2,-2), arithmetic coded, optionally with
// typical prediction (TPGDON: a row equal to the one above costs one bit).
//
// Contract: the caller owns the coder and the 65536 contexts; both carry on
// from call to call, which is how a symbol dictionary codes its bitmaps one
// after the other with shared statistics. Pixels outside the bitmap read as 0.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class TJbig2ArithEncoder;
class TJbig2Bitmap;

class TJbig2GenericCoder {
public:
    // The adaptive pixel offsets as written into segments: x1 y1 .. x4 y4.
    static const int8_t kAdaptivePixels[8];
    // Context of the typical-prediction bit under template 0.
    static constexpr uint32_t kTypicalContext = 0x9B25;

    TJbig2GenericCoder() : FContexts(65536, 0) {}

    // Returns false, with the coding left unfinished, as soon as the coder
    // holds more than `limit` bytes at the end of a row.
    bool Encode(TJbig2ArithEncoder& coder, const TJbig2Bitmap& bitmap, bool typicalPrediction,
                std::size_t limit = SIZE_MAX);
    // The same for the region of w x h pixels (inside the bitmap) with its
    // top-left corner at (x, y), as if it were a bitmap of its own.
    bool EncodeWindow(TJbig2ArithEncoder& coder, const TJbig2Bitmap& bitmap, int x, int y, int w, int h,
                      bool typicalPrediction, std::size_t limit = SIZE_MAX);
    void ResetContexts() { std::fill(FContexts.begin(), FContexts.end(), 0); }

private:
    std::vector<uint8_t> FContexts;
    std::vector<uint8_t> FRows; // three padded row copies
};
