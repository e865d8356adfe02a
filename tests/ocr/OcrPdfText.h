#pragma once
// What Poppler reads from a PDF page's text: the words of `pdftotext -bbox`
// with their boxes, and the lines of `pdftotext`.
#include "../pdf/PdfTestSupport.h"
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

// Poppler reads a page (from 1) of pdf with the fixture's words in order,
// each on its drawn word (IoU >= 0.7); qpdf finds the file clean and
// pdffonts the text layer's font embedded. dir holds the readers' files.
inline void ExpectLayerOnDrawnWords(const std::string& pdf, int page, const TFixturePage& fixture,
                                    const std::string& dir)
{
    const std::string pages = " -f " + std::to_string(page) + " -l " + std::to_string(page) + " ";
    std::string out;
    ASSERT_EQ(pdftest::RunCommand("pdftotext -enc UTF-8 -bbox" + pages + pdf + " " + dir + "/bbox.html", &out), 0)
        << out;
    const std::vector<TBoxWord> words = BboxWords(pdftest::ReadAll(dir + "/bbox.html"));
    ASSERT_EQ(words.size(), fixture.Words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(words[i].Text, fixture.Words[i].Text);
        EXPECT_GE(IoU(words[i].Box, fixture.Words[i].Logical), 0.7) << words[i].Text;
    }
    EXPECT_EQ(pdftest::RunCommand("qpdf --check " + pdf, &out), 0) << out;
    EXPECT_NE(out.find("No syntax or stream encoding errors"), std::string::npos) << out;
    ASSERT_EQ(pdftest::RunCommand("pdffonts " + pdf, &out), 0) << out;
    const std::vector<std::string> fontLines = NonEmptyLines(out);
    ASSERT_EQ(fontLines.size(), 3u) << out;  // header, rule, the one font
    EXPECT_TRUE(std::regex_search(fontLines[2], std::regex("^VelmaroOcrText +CID TrueType +Identity-H +yes ")))
        << out;
}

} // namespace ocrtest
