#pragma once
// The data of the two segments of symbol coding, arithmetic coded: a symbol
// dictionary (without refinement) that exports every symbol it defines, and
// a text region placing symbol instances by their bottom-left corner, each
// either the symbol itself or a bitmap refinement-coded against it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Jbig2Bitmap.h"

class TJbig2SymbolCoder {
public:
    struct TInstance {
        uint32_t symbol; // index into the symbols the region refers to
        int x;           // top-left corner on the page
        int y;
        // The bitmap placed when it is not the symbol's own: coded against
        // the symbol, whose pixel (x - dx, y - dy) stands beside its (x, y).
        const TJbig2Bitmap* refined = nullptr;
        int dx = 0;
        int dy = 0;
    };

    // Dictionary data for `symbols`, which must be sorted by height, then
    // width (they are coded in height classes, and exported in this order).
    static std::vector<uint8_t> DictionaryData(const std::vector<const TJbig2Bitmap*>& symbols);

    // Text region data for a region covering the whole page; `symbols` are
    // all the symbols it can name, in order. Refined instances are coded
    // with the refinement template given (0 or 1). Tries the
    // strip sizes 1, 2, 4 and 8 in turn and stops at the first that is not
    // smaller than the one before; with many instances the trial codes only
    // the first kTrialInstances of them (in the order given, the top of the
    // page) and leaves out their refinement bitmaps, which cost about the
    // same in any strip size; then the whole region once with the strip
    // size chosen.
    static std::vector<uint8_t> TextRegionData(int pageWidth, int pageHeight, const std::vector<TInstance>& instances,
                                               const std::vector<const TJbig2Bitmap*>& symbols,
                                               int refinementTemplate = 1);

    static constexpr std::size_t kTrialInstances = 1500;

private:
    static std::vector<uint8_t> TextRegionData(int pageWidth, int pageHeight, const std::vector<TInstance>& sorted,
                                               const std::vector<const TJbig2Bitmap*>& symbols,
                                               int refinementTemplate, int logStrips, bool refinements);
};
