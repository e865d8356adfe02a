#pragma once
// One recognised word: its text in UTF-8, its ink box in page pixels, the
// engine's confidence (0..100) and the line it belongs to (an index into
// TOcrPage::Lines). Words come in reading order.
#include "TOcrBox.h"

#include <string>

struct TOcrWord {
    std::string Text;
    TOcrBox Box;
    float Confidence = 0;
    int Line = 0;
};
