#pragma once
// Small text helpers of the command-line parsers.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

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
