#pragma once
// How large a page the page sources agree to decode, and how long one page
// may take. A damaged or hostile file can claim any size in a few bytes of
// header; every page source checks the claim against these limits before it
// allocates anything, and refuses with a message naming the file, the size
// claimed and the limit.
//
// One set of limits per process: the window sets them from its settings, the
// command line from its options. Read from any thread (the export prepares
// pages on a worker); set them before pages are loaded.
#include <cstdint>
#include <string>

struct TPageLimits {
    int64_t MaxSide = 40000;          // pixels along either side
    int64_t MaxPixels = 600000000;    // width x height
    int PageTimeoutSeconds = 60;      // rendering one page (PDF), 0 = none

    static TPageLimits Current();
    static void SetCurrent(const TPageLimits& limits);

    // Throws EVelmaroError naming the file and page (from 1) when a page of
    // width x height pixels is beyond the current limits or has no size.
    static void Check(uint64_t width, uint64_t height, const std::string& path, int page);
    // Throws when `available` bytes of compressed data cannot hold a page of
    // width x height pixels, `needed` being the fewest bytes the file's
    // coding could need for it.
    static void CheckData(uint64_t width, uint64_t height, uint64_t available, uint64_t needed,
                          const std::string& path, int page);
};
