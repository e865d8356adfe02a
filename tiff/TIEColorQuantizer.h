#pragma once
// Maps the pixels of a 24-bit bitmap to at most n palette entries, for TIFF
// grey and palette pages.
//  - Grey mode: the index of grey value g is g * n / 256 (integer division);
//    the palette is the evenly spaced grey ramp.
//  - Colour mode: a page with at most n distinct colours is mapped exactly
//    (palette sorted by colour value); otherwise the palette comes from a
//    median cut of a 5-bits-per-channel histogram, and each pixel takes the
//    nearest entry of its histogram cell.
// The result depends only on the pixels, so output is deterministic.
#include <cstdint>
#include <unordered_map>
#include <vector>

class TIEBitmap;

class TIEColorQuantizer {
public:
    // bitmap: 24-bit; colors: 2..256.
    TIEColorQuantizer(const TIEBitmap& bitmap, int colors, bool grey);

    int ColorCount() const { return FColors; }
    bool IsGray() const { return FGrey; }
    bool IsExact() const { return FExact; }
    // Index of one pixel given as its blue, green, red bytes.
    int Index(const uint8_t* bgr) const;
    // Index() of each of `width` pixels into out[0 .. width-1].
    void IndexRow(const uint8_t* bgr, int width, uint8_t* out) const;
    // ColorCount() entries, 0xRRGGBB; unused entries are black.
    const std::vector<uint32_t>& Palette() const { return FPalette; }

private:
    void BuildMedianCut(const TIEBitmap& bitmap);

    int FColors;
    bool FGrey;
    bool FExact = false;
    std::vector<uint32_t> FPalette;
    std::unordered_map<uint32_t, uint8_t> FExactIndex;
    std::vector<uint8_t> FCellIndex; // 32768 cells, median-cut mode
    mutable uint32_t FLastColor = 0xFFFFFFFFu;
    mutable int FLastIndex = 0;
};
