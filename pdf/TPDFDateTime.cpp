#include "TPDFDateTime.h"

#include <cstdlib>
#include <ctime>

TPDFDateTime TPDFDateTime::Now()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    TPDFDateTime dt;
    if (::localtime_r(&t, &tm) == nullptr) return dt;
    dt.Year = tm.tm_year + 1900;
    dt.Month = tm.tm_mon + 1;
    dt.Day = tm.tm_mday;
    dt.Hour = tm.tm_hour;
    dt.Minute = tm.tm_min;
    dt.Second = tm.tm_sec;
    dt.UtcOffsetMinutes = int(tm.tm_gmtoff / 60);
    return dt;
}

namespace {

void AppendDigits(std::string& out, int value, int width)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (int(digits.size()) < width) out.append(std::size_t(width) - digits.size(), '0');
    out += digits;
}

} // namespace

std::string FormatPDFDate(const TPDFDateTime& dt)
{
    std::string out = "D:";
    AppendDigits(out, dt.Year, 4);
    AppendDigits(out, dt.Month, 2);
    AppendDigits(out, dt.Day, 2);
    AppendDigits(out, dt.Hour, 2);
    AppendDigits(out, dt.Minute, 2);
    AppendDigits(out, dt.Second, 2);
    // Bias as the zone reports it: UTC = local + bias, so west of UTC is positive.
    const int bias = -dt.UtcOffsetMinutes;
    out += bias > 0 ? '-' : '+';
    const int a = std::abs(bias);
    AppendDigits(out, a / 60, 2);
    out += '\'';
    AppendDigits(out, a % 60, 2);
    out += '\'';
    return out;
}
