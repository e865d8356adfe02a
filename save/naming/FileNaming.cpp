#include "FileNaming.h"

#include <climits>
#include <cstdio>
#include <ctime>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length in characters of a UTF-8 text (continuation bytes not counted).
std::size_t Utf8Length(const std::string& s)
{
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

} // namespace

TNameDateTime TNameDateTime::Now()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min};
}

std::string SaveIncDecCounter(const std::string& name, TCounterStep step)
{
    std::string s = name;
    std::size_t last = s.find_last_of("0123456789");
    if (last == std::string::npos) {
        s += " [0]";
        last = s.size() - 2;
    }
    std::size_t first = last;
    while (first > 0 && IsDigit(s[first - 1])) --first;
    const std::size_t len = last - first + 1;

    long long value = 0;
    for (std::size_t i = first; i <= last; ++i) {
        value = value * 10 + (s[i] - '0');
        if (value > INT_MAX) return s; // the counter does not fit: unchanged
    }
    if (step == TCounterStep::Inc) {
        if (value < INT_MAX) ++value;
    } else {
        if (value > 0) --value;
    }
    s.replace(first, len, std::to_string(value));
    return s;
}

std::string FormatNameDateTime(const TNameDateTime& w)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d_%02d%02d", w.Day % 100, w.Month % 100, w.Year % 100, w.Hour % 100,
                  w.Minute % 100);
    return buf;
}

std::string ComposeFileName(const TFileNameParts& p, const TNameDateTime& when)
{
    std::string name = p.BaseName;
    if (p.UseDateTime)
        name += "_" + FormatNameDateTime(when);
    else if (p.UseNumberPages)
        name += "_";
    if (p.UseNumberPages) name += "_" + std::to_string(p.PageCount) + " " + p.PagesWord;
    name += p.Extension;
    return name;
}

bool SaveTestFileName(const std::string& name)
{
    return !name.empty() && name.find_first_of("\"*/:<>?\\|") == std::string::npos;
}

std::string PreviewFileName(const std::string& name)
{
    const std::size_t n = Utf8Length(name);
    if (n <= 50) return name;
    // Skip the first n - 50 characters.
    std::size_t skip = n - 50, i = 0;
    while (i < name.size()) {
        if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80) {
            if (skip == 0) break;
            --skip;
        }
        ++i;
    }
    return "..." + name.substr(i);
}
