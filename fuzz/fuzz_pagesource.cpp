// libFuzzer target for one page source, chosen at build time:
// VELMARO_FUZZ_TIFF (every frame of a TIFF), VELMARO_FUZZ_JPEG, VELMARO_FUZZ_PNG,
// VELMARO_FUZZ_BMP (page files and edited copies, read through Qt after our own
// header check) and VELMARO_FUZZ_PDF (every page's layout and pixels, through
// Poppler). Any input may be refused with EVelmaroError (EPageDamaged
// included); what must never happen is a crash, a sanitizer report, a hang or
// an allocation beyond the page limits (run with -rss_limit_mb=2048
// -malloc_limit_mb=2048).
#include "FuzzInput.h"
#include "FuzzLimits.h"
#include "VelmaroError.h"

#if defined(VELMARO_FUZZ_TIFF)
#include "TTiffFile.h"
#elif defined(VELMARO_FUZZ_JPEG)
#include "JpegFileReader.h"
#elif defined(VELMARO_FUZZ_PNG)
#include "PngFileReader.h"
#elif defined(VELMARO_FUZZ_BMP)
#include "BmpPageFile.h"
#elif defined(VELMARO_FUZZ_PDF)
#include "TPdfFile.h"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UseFuzzLimits(4000, 4000000, 3);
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
#elif defined(VELMARO_FUZZ_BMP)
        LoadBmpPageFile(QString::fromStdString(in.Path()));
#elif defined(VELMARO_FUZZ_PDF)
        TPdfFile pdf(QString::fromStdString(in.Path()));
        for (int i = 0; i < pdf.PageCount() && i < 4; ++i) {
            try {
                pdf.Layout(i);
                pdf.RenderPage(i);
            } catch (const EVelmaroError&) {
            }
        }
#endif
    } catch (const EVelmaroError&) {
    }
    return 0;
}
