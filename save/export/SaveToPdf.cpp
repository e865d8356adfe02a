#include "SaveToPdf.h"

#include "ColorConversion.h"
#include "ImageBrightContrast.h"
#include "ImageCrop.h"
#include "ImageRotate.h"
#include "TAdaptiveThreshold.h"
#include "TIEBitmap.h"
#include "TOcrQueue.h"
#include "TExportStream.h"
#include "TPageLoader.h"
#include "TPagePrefetcher.h"
#include "TScanInfoList.h"
#include "VelmaroError.h"

#include <deque>
#include <memory>
#include <new>

TIEBitmap PrepareExportPage(const TScanInfo& r, int tag, const TExportSettings& s, TPageLoader& loader,
                            TCleanupSteps* cleanup, TCleanupReport* cleaned)
{
    const QString source =
        r.BrushYES() ? QString::fromStdString(s.PathTmp + std::to_string(tag) + ".bmp") : r.MultiPageFilePath();
    const int index = r.BrushYES() ? 0 : r.MultiPageFileIndex();
    TIEBitmap bmp;
    try {
        // The edited copy is already turned.
        bmp = loader.Load(source, index);
        TCleanupReport report = ApplyExportSteps(bmp, r, r.BrushYES(), s, cleanup);
        if (cleaned) *cleaned = std::move(report);
    } catch (const std::bad_alloc&) {
        // Out of memory names the page it happened on, not just itself.
        throw EVelmaroError("not enough memory for page " + std::to_string(index + 1), source.toStdString());
    }
    return bmp;
}

TCleanupReport ApplyExportSteps(TIEBitmap& bmp, const TScanInfo& r, bool turned, const TExportSettings& s,
                                TCleanupSteps* cleanup)
{
    if (!turned) RotateBitmap(bmp, r.Rotate());
    if (s.Crop) {
        const TRectangle& c = r.CropPos();
        CropBitmap(bmp, c.Left(), c.Top(), c.Right(), c.Bottom());
    }
    if (r.ContrastBrightnessZERRO() == 1)
        ImageBrightContrast(bmp, 0, bmp.Width(), 0, bmp.Height(), r.Contrast(), r.Brightness());
    // Clean-up judges blank pages as the user edited them, before they lose
    // their grey levels to black and white; it turns them after.
    if (!cleanup) {
        ApplyExportColour(bmp, s);
        return {};
    }
    return cleanup->Apply(bmp, true, [&s](TIEBitmap& page) { ApplyExportColour(page, s); });
}

void ApplyExportColour(TIEBitmap& bmp, const TExportSettings& s)
{
    if (s.SaveColorPaper == ColorOptions()[ColorBW].Code) {
        if (s.BlackWhiteMethod == TBlackWhiteMethod::Adaptive)
            bmp = TAdaptiveThreshold::Apply(bmp);
        else
            ConvertToBlackWhite(bmp, s.ConvertToBWThreshold);
    } else if (s.SaveColorPaper == ColorOptions()[ColorGrey].Code)
        ConvertToGrey(bmp);
}

namespace {

// A writer's own message (an encoder's size limit, say) names the page it
// could not write.
void AddExportPage(TExportStream& out, const TIEBitmap& page, const TOcrPage* text, const TScanInfo& r)
{
    try {
        out.AddPage(page, text);
    } catch (const EVelmaroError& e) {
        if (!e.Path().empty()) throw;
        throw EVelmaroError(std::string(e.what()) + " (writing page " + std::to_string(r.MultiPageFileIndex() + 1) +
                                ")",
                            r.MultiPageFilePath().toStdString());
    }
}

// Reports the clean-up of page `page` (from 1); true when the page is left
// out.
bool ReportCleanup(const TExportCallbacks& cb, const TCleanupSteps* cleanup, int page, const TCleanupReport& report)
{
    if (cleanup && cb.PageCleaned) cb.PageCleaned(page, report);
    return report.LeftOut;
}

// The export with text recognition: pages prepared up to their colour mode
// go to the engines a few ahead of the writer; each comes back with its
// words, is made black and white or grey, and is written with them. A page
// the clean-up leaves out is not read.
TExportResult SaveSearchable(const TScanInfoList& records, const std::vector<int>& tags, const TExportSettings& s,
                             TExportStream& out, TCleanupSteps* cleanup, const TExportCallbacks& cb)
{
    struct TPending {
        std::shared_ptr<const TIEBitmap> Page; // null when left out
        TCleanupReport Cleaned;
    };
    const int total = int(tags.size());
    TOcrQueue queue(s.OcrLanguages);
    const auto abandon = [&] {
        queue.Cancel();
        TExportResult result = out.Abandon();
        result.Cancelled = true;
        return result;
    };
    TExportSettings beforeColour = s;
    beforeColour.SaveColorPaper = ColorOptions()[ColorColor].Code;
    TPageLoader loader;
    std::deque<TPending> pages;
    int reading = 0; // pages with the engines
    const auto cancelled = [&] { return cb.Cancelled && cb.Cancelled(); };
    int next = 0;
    for (int i = 0; i < total; ++i) {
        while (next < total && reading < queue.Capacity() && !cancelled()) {
            const int tag = tags[std::size_t(next)];
            TPending pending;
            TIEBitmap page = PrepareExportPage(records.Items(tag), tag, beforeColour, loader, cleanup, &pending.Cleaned);
            if (!pending.Cleaned.LeftOut) {
                pending.Page = std::make_shared<const TIEBitmap>(std::move(page));
                queue.Submit(pending.Page, next + 1);
                ++reading;
            }
            pages.push_back(std::move(pending));
            ++next;
        }
        if (cancelled()) return abandon();
        if (cb.Progress) cb.Progress(i + 1, total);
        TPending pending = std::move(pages.front());
        pages.pop_front();
        if (ReportCleanup(cb, cleanup, i + 1, pending.Cleaned)) continue;
        const TOcrPage text = queue.Next();
        --reading;
        if (cb.PageRecognised) cb.PageRecognised(text);
        // A page cut short by the cancel is not written.
        if (text.Cancelled || cancelled()) return abandon();
        TIEBitmap page = *pending.Page;
        pending.Page.reset();
        ApplyExportColour(page, s);
        AddExportPage(out, page, &text, records.Items(tags[std::size_t(i)]));
    }
    return out.Finish();
}

} // namespace

TExportResult SaveToPdf(const TScanInfoList& records, const std::vector<int>& tags, const TExportSettings& s,
                        const TExportNaming& naming, const TExportCallbacks& cb)
{
    const int total = int(tags.size());
    // Blank pages left out make the page count known only at the end.
    TExportStream out(s, naming, cb, s.Cleanup.Blank == TBlankMode::Skip ? TExportStream::UnknownCount : total);
    // Used by one thread at a time: the page preparer's.
    std::unique_ptr<TCleanupSteps> cleanup;
    if (s.Cleanup.Any()) cleanup = std::make_unique<TCleanupSteps>(s.Cleanup);
    if (!s.OcrLanguages.empty() && FormatByExt(s.SaveFileEXT)->Format == TSaveFormat::PDF)
        return SaveSearchable(records, tags, s, out, cleanup.get(), cb);
    const bool threaded = s.Threads >= 2;
    // Each report is written by the preparer before its page is handed over.
    std::vector<TCleanupReport> cleaned(cleanup ? tags.size() : 0);
    TPagePrefetcher pages(
        total,
        [&](int i, TPageLoader& loader) {
            const int tag = tags[std::size_t(i)];
            return PrepareExportPage(records.Items(tag), tag, s, loader, cleanup.get(),
                                     cleanup ? &cleaned[std::size_t(i)] : nullptr);
        },
        threaded);
    for (int i = 0; i < total; ++i) {
        if (cb.Cancelled && cb.Cancelled()) {
            // An unfinished one-file document is dropped with its temporary file.
            TExportResult result = out.Abandon();
            result.Cancelled = true;
            return result;
        }
        if (cb.Progress) cb.Progress(i + 1, total);
        TIEBitmap page = pages.Next();
        if (cleanup && ReportCleanup(cb, cleanup.get(), i + 1, cleaned[std::size_t(i)])) continue;
        AddExportPage(out, page, nullptr, records.Items(tags[std::size_t(i)]));
    }
    return out.Finish();
}
