#pragma once
// The data of the two segments of symbol coding, arithmetic coded without
// refinement: a symbol dictionary that exports every symbol it defines, and
// a text region placing symbol instances by their bottom-left corner.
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
    };

    // Dictionary data for `symbols`, which must be sorted by height, then
    // width (they are coded in height classes, and exported in this order).
    static std::vector<uint8_t> DictionaryData(const std::vector<const TJbig2Bitmap*>& symbols);

    // Text region data for a region covering the whole page; `heights` and
    // `widths` give the size of each of the numSymbols symbols. Tries the
    // strip sizes 1, 2, 4 and 8 in turn and stops at the first that is not
    // smaller than the one before; with many instances the trial codes only
    // the first kTrialInstances of them (in the order given, the top of the
    // page), and the whole region once with the strip size chosen.
    static std::vector<uint8_t> TextRegionData(int pageWidth, int pageHeight, const std::vector<TInstance>& instances,
                                               const std::vector<int>& widths, const std::vector<int>& heights);

    static constexpr std::size_t kTrialInstances = 1500;

private:
    static std::vector<uint8_t> TextRegionData(int pageWidth, int pageHeight, const std::vector<TInstance>& sorted,
                                               const std::vector<int>& widths, const std::vector<int>& heights,
                                               int logStrips);
};
