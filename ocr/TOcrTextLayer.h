#pragma once
// The invisible text of a recognised page as PDF page content: every word in
// TOcrFont, drawn in text rendering mode 3 (neither filled nor stroked) over
// its place on the page image, in reading order, so that viewers find,
// select and copy the words where the reader sees them.
//
// A word covers its own columns and its line's letter height (from the
// bottom of the descenders to the top of the ascenders, as the engine
// measured the line, with at least the room type keeps for them; the line's
// ink when the engine gave no measures), so the words
// of a line share one size and one baseline step and copied text keeps its
// lines. The width of a word is met with horizontal scaling (Tz).
#include "TOcrBox.h"
#include "TOcrFont.h"
#include "TOcrPage.h"

#include <string>

// Where the page bitmap lies on the PDF page, in points: X and Y from the
// page's top-left corner (as TIEPDFBuilder::AddImage takes them), its width
// and height, and the page's height, to turn rows into PDF's upward y.
struct TOcrPlacement {
    double PageHeight = 0;
    double X = 0;
    double Y = 0;
    double Width = 0;
    double Height = 0;
};

class TOcrTextLayer {
public:
    // The content to append to the page's content stream: "q BT ... ET Q",
    // leaving the graphics state as it found it; empty when the page has no
    // words. fontResource is the name under which the page's resources hold
    // TOcrFont. The words are set in page pixels under one matrix that
    // lays them on the image, so positions and sizes are whole numbers;
    // numbers are written in the classic locale. The blocks of the codes
    // written are marked in `blocks` when given, for the font's ToUnicode
    // map.
    static std::string PageContent(const TOcrPage& page, const TOcrPlacement& placement,
                                   const std::string& fontResource = "FOcr", TOcrFont::TBlocks* blocks = nullptr);

    // The box the layer gives a word, in page pixels: the word's columns
    // and its line's letter height at the word.
    static TOcrBox LayerBox(const TOcrPage& page, const TOcrWord& word);

    // The word as two-byte character codes (UTF-16 of the Basic Multilingual
    // Plane; a character beyond it or a broken UTF-8 sequence becomes
    // U+FFFD) in a PDF literal string: the bytes as they are, but for
    // parentheses and backslashes, which take a backslash, and the carriage
    // return, written \r. Half the length of hexadecimal, and still shorter
    // once the stream is compressed.
    static std::string StringCodes(const std::string& utf8, int* count = nullptr,
                                   TOcrFont::TBlocks* blocks = nullptr);
};
