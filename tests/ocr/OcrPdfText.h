#pragma once
// What Poppler reads from a PDF page's text: the words of `pdftotext -bbox`
// with their boxes, and the lines of `pdftotext`.
#include "OcrFixture.h"

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace ocrtest {

struct TBoxWord {
    std::string Text;
    TRect Box;  // in pixels at 300 dpi
};

inline std::vector<TBoxWord> BboxWords(const std::string& html)
{
    static const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<TBoxWord> words;
    const double px = 300.0 / 72;
    for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it) {
        const std::smatch& m = *it;
        words.push_back({m[5], {std::stod(m[1]) * px, std::stod(m[2]) * px, std::stod(m[3]) * px, std::stod(m[4]) * px}});
    }
    return words;
}

inline std::vector<std::string> NonEmptyLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        line.erase(0, line.find_first_not_of(" \f"));
        line.erase(line.find_last_not_of(" \f\r") + 1);
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

} // namespace ocrtest
