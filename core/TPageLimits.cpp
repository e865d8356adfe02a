/*
 * Holds the one process-wide set of page limits in atomics; Current copies them into a record and
 * SetCurrent replaces them. Check and CheckData turn a rejected page claim into an EVelmaroError
 * naming the file.
 */
#include "TPageLimits.h"

#include "VelmaroError.h"

#include <atomic>

namespace {

// Plain atomics: a worker thread reads them while the window may not.
std::atomic<int64_t> gMaxSide{TPageLimits{}.MaxSide};
std::atomic<int64_t> gMaxPixels{TPageLimits{}.MaxPixels};
std::atomic<int> gTimeout{TPageLimits{}.PageTimeoutSeconds};

std::string Claimed(uint64_t w, uint64_t h, int page)
{
    return "page " + std::to_string(page) + " claims " + std::to_string(w) + " x " + std::to_string(h) + " pixels";
}

// "600 megapixels", or the plain count below a million.
std::string Area(uint64_t pixels)
{
    // The division truncates: 1,999,999 pixels read as "1 megapixels".
    return pixels >= 1000000 ? std::to_string(pixels / 1000000) + " megapixels" : std::to_string(pixels) + " pixels";
}

} // namespace

TPageLimits TPageLimits::Current()
{
    TPageLimits l;
    l.MaxSide = gMaxSide.load();
    l.MaxPixels = gMaxPixels.load();
    l.PageTimeoutSeconds = gTimeout.load();
    return l;
}

void TPageLimits::SetCurrent(const TPageLimits& l)
{
    // A limit of zero or below falls back to its default. A timeout of 0 is kept, since it means
    // no timeout; only a negative one is replaced.
    gMaxSide = l.MaxSide > 0 ? l.MaxSide : TPageLimits{}.MaxSide;
    gMaxPixels = l.MaxPixels > 0 ? l.MaxPixels : TPageLimits{}.MaxPixels;
    gTimeout = l.PageTimeoutSeconds >= 0 ? l.PageTimeoutSeconds : TPageLimits{}.PageTimeoutSeconds;
}

void TPageLimits::Check(uint64_t w, uint64_t h, const std::string& path, int page)
{
    // A zero side is refused before the limits are read.
    if (w == 0 || h == 0) throw EVelmaroError("page " + std::to_string(page) + " has no size", path);
    const TPageLimits l = Current();
    // The side check comes before the area check. With the defaults, 40000 x 20000 passes the side
    // check but fails the area check: 800 megapixels against 600.
    if (w > uint64_t(l.MaxSide) || h > uint64_t(l.MaxSide))
        throw EVelmaroError(Claimed(w, h, page) + ", more than the limit of " + std::to_string(l.MaxSide) +
                                " pixels a side",
                            path);
    // Both sides are below 2^32 here, so the product cannot overflow.
    if (w * h > uint64_t(l.MaxPixels))
        throw EVelmaroError(Claimed(w, h, page) + " (" + Area(w * h) + "), more than the limit of " +
                                Area(uint64_t(l.MaxPixels)),
                            path);
}

void TPageLimits::CheckData(uint64_t w, uint64_t h, uint64_t available, uint64_t needed, const std::string& path,
                            int page)
{
    // Only the two byte counts are compared; the caller works out `needed` from the file's coding.
    if (available < needed)
        throw EVelmaroError(Claimed(w, h, page) + ", which its " + std::to_string(available) +
                                " bytes of image data cannot hold (at least " + std::to_string(needed) +
                                " are needed); the file is damaged",
                            path);
}
