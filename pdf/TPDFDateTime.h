#pragma once
// A local date and time with its offset from UTC, as PDF dates record it.
#include <string>

struct TPDFDateTime {
    int Year = 1970;
    int Month = 1;  // 1..12
    int Day = 1;    // 1..31
    int Hour = 0;   // 0..23
    int Minute = 0;
    int Second = 0;
    int UtcOffsetMinutes = 0; // east of UTC positive (+180 = three hours east)

    // The current local time and the zone's current offset (tm_gmtoff), so
    // daylight saving time is taken into account.
    static TPDFDateTime Now();
};

// "D:yyyymmddhhmmss" + sign + hh'mm' ; a zero offset is "+00'00'", west of
// UTC is "-".
std::string FormatPDFDate(const TPDFDateTime& dt);
