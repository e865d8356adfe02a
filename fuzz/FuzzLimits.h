#pragma once
// The page limits the fuzzers run with, set once per process: small enough
// that each input is quick, and a page time limit under libFuzzer's own
// (-timeout=10), so that a timeout finding is what the page limit cannot stop.
#include "TPageLimits.h"

inline void UseFuzzLimits(int64_t maxSide, int64_t maxPixels, int pageSeconds)
{
    static const bool once = [&] {
        TPageLimits l;
        l.MaxSide = maxSide;
        l.MaxPixels = maxPixels;
        l.PageTimeoutSeconds = pageSeconds;
        TPageLimits::SetCurrent(l);
        return true;
    }();
    (void)once;
}
