#pragma once
// Lossless JBIG2 for the pages of one document, in the embedded organisation
// PDF's JBIG2Decode filter reads: one stream per page and, when symbols are
// shared between pages, one globals stream (the page streams refer to it).
//
// Contract:
//  - AddPage copies a 1-bit page (1 = black, rows from the most significant
//    bit, `stride` bytes apart; bits past the width are ignored) and finds its
//    connected components; Finish() codes every page and returns the streams
//    in the order the pages were added. The encoder is spent after Finish().
//  - Every stream decodes to exactly the page it was given. Components are
//    sorted into classes of near matches; a class met twice or more becomes
//    a symbol (its most frequent bitmap, or for a class of bitmaps met once
//    or twice each the pixels most of them agree on), and every instance
//    that is not that bitmap pixel for pixel is refinement-coded against
//    it, so each glyph is placed exactly. A bitmap met once that joins no
//    class is refined from the nearest symbol within twice the margin, when
//    there is one. Symbols used on two or more pages
//    go to the globals' dictionary, the others to their page's. A page's
//    text region places them and a generic region holds every other pixel.
//    Symbols are tried only on pages where the symbols' pixels are a tenth
//    of the black ones or more, and a page whose symbol coding is not
//    smaller than generic coding of the whole page is coded generic. Pages of 512 rows or more
//    are first coded generic in four bands (an eighth of the page); where
//    the symbol coding is under 85 % of what those promise for the page,
//    it is kept without the whole page being coded generic.
//  - Finish() codes the pages side by side on up to one thread per
//    processor (TOptions::threads); the encoder itself is for one thread.
//  - Bad arguments (empty page, short stride) throw EVelmaroError. The pages
//    are held until Finish(), about a byte per eight pixels each.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Jbig2Bitmap.h"

struct TJbig2Output {
    std::vector<uint8_t> globals; // empty when no symbol is shared
    std::vector<std::vector<uint8_t>> pages;
};

class TJbig2Encoder {
public:
    struct TOptions {
        bool symbols = true;      // false: every page as one generic region
        int maxSymbolSize = 256;  // larger components stay in the generic region
        int matchPercent = 20;    // near matches differ in at most this share of their black pixels
        int refinementTemplate = 0;  // of the refined instances (0 or 1)
        // Keeps a page's symbol coding even where coding the whole page
        // generic would be smaller (to check how decoders read symbols).
        bool keepSymbolCoding = false;
        // Threads that code the pages in Finish(); 0: one per processor.
        // The streams are the same whatever the number.
        int threads = 0;
    };

    TJbig2Encoder();
    explicit TJbig2Encoder(const TOptions& options);
    ~TJbig2Encoder();

    void AddPage(int width, int height, const uint8_t* rows, std::size_t stride);
    TJbig2Output Finish();

    // The stream of one page coded as a single generic region; empty when
    // its coded data would pass `limit` bytes (coding stops there).
    static std::vector<uint8_t> EncodeGeneric(const TJbig2Bitmap& page, std::size_t limit = SIZE_MAX);

private:
    struct TState;
    std::vector<uint8_t> EncodePage(std::size_t index, const std::vector<int>& globalIndex,
                                    const std::vector<const TJbig2Bitmap*>& globals);

    TOptions FOptions;
    std::unique_ptr<TState> FState;
};
