#pragma once
// One recognised text line of a page: where its ink is, where its letters
// sit and how tall its letters are, as the engine measured them.
#include "TOcrBaseline.h"
#include "TOcrBox.h"

#include <optional>

struct TOcrLine {
    TOcrBox Box;                           // the ink of the whole line
    std::optional<TOcrBaseline> Baseline;  // absent when the engine gave none
    // The engine's letter heights in pixels: RowHeight runs from the bottom
    // of the descenders to the top of the ascenders; Descenders is how far
    // the descenders reach below the baseline (0 or negative); Ascenders is
    // how far the ascenders rise above the x-height. All 0 when unknown.
    float RowHeight = 0;
    float Descenders = 0;
    float Ascenders = 0;
    int Block = 0;      // reading order of the text block, from 0
    int Paragraph = 0;  // reading order of the paragraph on the page, from 0
};
