// libFuzzer target for one page source, chosen at build time:
// VELMARO_FUZZ_TIFF (every frame of a TIFF), VELMARO_FUZZ_JPEG, VELMARO_FUZZ_PNG.
// Any input may be refused with EVelmaroError (EPageDamaged included); what
// must never happen is a crash, a sanitizer report, a hang or an allocation
// beyond the page limits (run with -rss_limit_mb=2048 -malloc_limit_mb=2048).
#include "FuzzInput.h"
#include "TPageLimits.h"
#include "VelmaroError.h"

#if defined(VELMARO_FUZZ_TIFF)
#include "TTiffFile.h"
#elif defined(VELMARO_FUZZ_JPEG)
#include "JpegFileReader.h"
#elif defined(VELMARO_FUZZ_PNG)
#include "PngFileReader.h"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool limits = [] {
        // Small limits keep each input quick; the checks are the same.
        TPageLimits l;
        l.MaxSide = 4000;
        l.MaxPixels = 4000000;
        TPageLimits::SetCurrent(l);
        return true;
    }();
    (void)limits;
    TFuzzInput in(data, size);
    if (!in.Ok()) return 0;
    try {
#if defined(VELMARO_FUZZ_TIFF)
        TTiffFile tiff(in.Path());
        const int n = tiff.ReadableFrameCount();
        for (int i = 0; i < n && i < 8; ++i) {
            try {
                tiff.ReadFrame(i);
            } catch (const EVelmaroError&) {
            }
        }
#elif defined(VELMARO_FUZZ_JPEG)
        ReadJpegFile(in.Path());
#elif defined(VELMARO_FUZZ_PNG)
        ReadPngFile(in.Path());
#endif
    } catch (const EVelmaroError&) {
    }
    return 0;
}
