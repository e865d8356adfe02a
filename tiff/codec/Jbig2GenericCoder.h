#pragma once
// Generic region coding with template 0, arithmetic coded, optionally with
// typical prediction (TPGDON: a row equal to the one above costs one bit).
// The four adaptive pixels are the coder's own: the standard ones (3,-1),
// (-3,-1), (2,-2), (-2,-2) by default, or any others the format allows.
//
// Contract: the caller owns the coder and the 65536 contexts; both carry on
// from call to call, which is how a symbol dictionary codes its bitmaps one
// after the other with shared statistics. Pixels outside the bitmap read as 0.
// The adaptive pixels written into the segment must be those the coder was
// made with (AdaptivePixels()).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class TJbig2ArithEncoder;
class TJbig2Bitmap;

// The adaptive pixel offsets as written into segments: x1 y1 .. x4 y4.
using TJbig2AdaptivePixels = std::array<int8_t, 8>;

class TJbig2GenericCoder {
public:
    static constexpr TJbig2AdaptivePixels kStandardPixels = {3, -1, -3, -1, 2, -2, -2, -2};
    // The sets a generic region of a page chooses from, the standard one
    // first; which one wins is found by coding a sample of the page with
    // each. The second codes large type and the pages of old print in the
    // scan corpus 1.5-4 % smaller, and text with small type or much white
    // up to 5 % larger. (The set (5,-1), (-8,0), (4,-3), (-4,-2) codes dense
    // text 3-4 % smaller, but those pages keep their symbol coding, so on
    // the bench documents it never won a page and only made the choice
    // slower.) A set other than the standard one takes 30-45 % more time to
    // code a page: its wider template leaves about a tenth more pixels out
    // of the white stretches coded at once, and its pixels are gathered
    // from seven places instead of the standard set's one window per row.
    static constexpr std::array<TJbig2AdaptivePixels, 2> kCandidatePixels = {{
        kStandardPixels,
        {-8, 0, -4, -1, 2, -2, -2, -2},
    }};
    // Context of the typical-prediction bit under template 0.
    static constexpr uint32_t kTypicalContext = 0x9B25;

    // Throws EVelmaroError for adaptive pixels the format does not allow: y
    // above 0, y = 0 with x >= 0, or on a pixel the template always reads.
    explicit TJbig2GenericCoder(const TJbig2AdaptivePixels& pixels = kStandardPixels);

    const TJbig2AdaptivePixels& AdaptivePixels() const { return FPixels; }

    // Returns false, with the coding left unfinished, as soon as the coder
    // holds more than `limit` bytes at the end of a row.
    bool Encode(TJbig2ArithEncoder& coder, const TJbig2Bitmap& bitmap, bool typicalPrediction,
                std::size_t limit = SIZE_MAX);
    // The same for the region of w x h pixels (inside the bitmap) with its
    // top-left corner at (x, y), as if it were a bitmap of its own.
    bool EncodeWindow(TJbig2ArithEncoder& coder, const TJbig2Bitmap& bitmap, int x, int y, int w, int h,
                      bool typicalPrediction, std::size_t limit = SIZE_MAX);
    void ResetContexts() { std::fill(FContexts.begin(), FContexts.end(), 0); }

    // Where the template of a set of adaptive pixels reads (the coder's own
    // bookkeeping; public only so that the coding loop can be compiled for
    // each candidate set with the positions as constants).
    struct TSpan {
        int up;    // rows above the coded one
        int first; // first and last pixel read, relative to the coded one
        int last;  // (the coded row's span ends at the coded pixel itself)
        bool gaps; // pixels between the two that the template leaves out
    };
    struct TLayout {
        int x[4];  // the adaptive pixels, x and rows above
        int up[4];
        TSpan spans[7];
        int spanCount;
        int rowsUp; // rows above the coded one that the template reads
    };

private:
    template <class TSource>
    bool EncodeAny(TSource source, TJbig2ArithEncoder& coder, const TJbig2Bitmap& bitmap, int x, int y, int w,
                   int h, bool typicalPrediction, std::size_t limit);
    bool EncodeStandard(TJbig2ArithEncoder& coder, const TJbig2Bitmap& bitmap, int x, int y, int w, int h,
                        bool typicalPrediction, std::size_t limit);

    TJbig2AdaptivePixels FPixels;
    TLayout FLayout;
    int FCandidate; // index in kCandidatePixels, or -1
    std::vector<uint8_t> FContexts;
    std::vector<uint8_t> FRows;  // FLayout.rowsUp + 1 padded row copies
    std::vector<uint8_t*> FRing; // the copies, row y first
};
