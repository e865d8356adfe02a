#pragma once
// Small text helpers of the command-line parsers.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>
#include <vector>

inline std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// A whole decimal number, an optional "+" in front; nothing else around it.
inline bool ParseInt(const std::string& text, int& value)
{
    const char* b = text.data();
    const char* e = b + text.size();
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, value);
    return ec == std::errc() && p == e && b != e;
}

// Lists as the messages and help texts write them: "a, b or c", "a, b, c"
// and "a|b|c".
inline std::string JoinWords(const std::vector<std::string>& words, const std::string& separator,
                             const std::string& last)
{
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? last : separator) + words[i];
    return text;
}
inline std::string JoinOr(const std::vector<std::string>& words) { return JoinWords(words, ", ", " or "); }
inline std::string JoinComma(const std::vector<std::string>& words) { return JoinWords(words, ", ", ", "); }
inline std::string JoinBar(const std::vector<std::string>& words) { return JoinWords(words, "|", "|"); }

// One option of a help text: "  SYNTAX", its text from `column` on (or on
// the next line when the syntax reaches that far), the text's further lines
// at column 26.
inline std::string HelpItem(const std::string& syntax, const std::string& text, std::size_t column = 26)
{
    const std::string indent(26, ' ');
    std::string item = "  " + syntax;
    if (item.size() < column)
        item += std::string(column - item.size(), ' ');
    else
        item += "\n" + indent;
    for (char c : text) {
        item += c;
        if (c == '\n') item += indent;
    }
    return item + "\n";
}
