#include "SaveToPdf.h"

#include "ColorConversion.h"
#include "ImageBrightContrast.h"
#include "ImageCrop.h"
#include "ImageRotate.h"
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

TIEBitmap PrepareExportPage(const TScanInfo& r, int tag, const TExportSettings& s, TPageLoader& loader)
{
    const QString source =
        r.BrushYES() ? QString::fromStdString(s.PathTmp + std::to_string(tag) + ".bmp") : r.MultiPageFilePath();
    const int index = r.BrushYES() ? 0 : r.MultiPageFileIndex();
    TIEBitmap bmp;
    try {
        // The edited copy is already turned.
        bmp = loader.Load(source, index);
        ApplyExportSteps(bmp, r, r.BrushYES(), s);
    } catch (const std::bad_alloc&) {
        // Out of memory names the page it happened on, not just itself.
        throw EVelmaroError("not enough memory for page " + std::to_string(index + 1), source.toStdString());
    }
    return bmp;
}

void ApplyExportSteps(TIEBitmap& bmp, const TScanInfo& r, bool turned, const TExportSettings& s)
{
    if (!turned) RotateBitmap(bmp, r.Rotate());
    if (s.Crop) {
        const TRectangle& c = r.CropPos();
        CropBitmap(bmp, c.Left(), c.Top(), c.Right(), c.Bottom());
    }
    if (r.ContrastBrightnessZERRO() == 1)
        ImageBrightContrast(bmp, 0, bmp.Width(), 0, bmp.Height(), r.Contrast(), r.Brightness());
    ApplyExportColour(bmp, s);
}

void ApplyExportColour(TIEBitmap& bmp, const TExportSettings& s)
{
    if (s.SaveColorPaper == ColorOptions()[ColorBW].Code)
        ConvertToBlackWhite(bmp, s.ConvertToBWThreshold);
    else if (s.SaveColorPaper == ColorOptions()[ColorGrey].Code)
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

// The export with text recognition: pages prepared up to their colour mode
// go to the engines a few ahead of the writer; each comes back with its
// words, is made black and white or grey, and is written with them.
TExportResult SaveSearchable(const TScanInfoList& records, const std::vector<int>& tags, const TExportSettings& s,
                             TExportStream& out, const TExportCallbacks& cb)
{
    const int total = int(tags.size());
    TOcrQueue queue(s.OcrLanguages);
    TExportSettings beforeColour = s;
    beforeColour.SaveColorPaper = ColorOptions()[ColorColor].Code;
    TPageLoader loader;
    std::deque<std::shared_ptr<const TIEBitmap>> pages;
    const auto cancelled = [&] { return cb.Cancelled && cb.Cancelled(); };
    int next = 0;
    for (int i = 0; i < total; ++i) {
        while (next < total && int(pages.size()) < queue.Capacity() && !cancelled()) {
            const int tag = tags[std::size_t(next)];
            pages.push_back(std::make_shared<const TIEBitmap>(
                PrepareExportPage(records.Items(tag), tag, beforeColour, loader)));
            queue.Submit(pages.back(), next + 1);
            ++next;
        }
        if (cancelled()) {
            queue.Cancel();
            TExportResult result = out.Abandon();
            result.Cancelled = true;
            return result;
        }
        if (cb.Progress) cb.Progress(i + 1, total);
        const TOcrPage text = queue.Next();
        if (cb.PageRecognised) cb.PageRecognised(text);
        TIEBitmap page = *pages.front();
        pages.pop_front();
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
    TExportStream out(s, naming, cb, total);
    if (!s.OcrLanguages.empty() && FormatByExt(s.SaveFileEXT)->Format == TSaveFormat::PDF)
        return SaveSearchable(records, tags, s, out, cb);
    const bool threaded = s.Threads >= 2;
    TPagePrefetcher pages(
        total,
        [&](int i, TPageLoader& loader) {
            const int tag = tags[std::size_t(i)];
            return PrepareExportPage(records.Items(tag), tag, s, loader);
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
        AddExportPage(out, page, nullptr, records.Items(tags[std::size_t(i)]));
    }
    return out.Finish();
}
