#pragma once
// What recognition found on one page: its lines and words in reading order
// (blocks, then paragraphs, then lines, then words), in the pixels of the
// bitmap that was read. Message is empty when all went well; otherwise it
// names the page and says why the words are missing or incomplete (a blank
// page, a page too small or too large for the engine, a cancel, an engine
// failure). A page with a message still keeps whatever words were found.
#include "TOcrLine.h"
#include "TOcrWord.h"

#include <string>
#include <vector>

struct TOcrPage {
    int PageNumber = 0;  // from 1, as the messages name it
    int Width = 0;       // the bitmap's size in pixels
    int Height = 0;
    int DpiX = 0;        // the bitmap's resolution (0 = unknown)
    int DpiY = 0;
    std::vector<TOcrLine> Lines;
    std::vector<TOcrWord> Words;
    std::string Message;
    bool Cancelled = false;

    // The words joined with spaces, one line of text per recognised line.
    std::string Text() const;
};
