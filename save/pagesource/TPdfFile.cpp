#include "TPdfFile.h"

#include "EPageDamaged.h"
#include "PageThumbnail.h"
#include "QImageBridge.h"
#include "TLoadCancel.h"
#include "TPageFilesReader.h"
#include "TPageLimits.h"
#include "VelmaroError.h"

#include <poppler-qt6.h>

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace {

// A program that holds this reader loads all its pages with its own readers,
// not with the module's (see TPageFiles).
[[maybe_unused]] const bool kOwnReaders = [] {
    TPageFiles::UseInProcess([]() -> TPageFiles* { return new TPageFilesReader; });
    return true;
}();

// Poppler reports through one process-wide function; each thread keeps the
// first message of its current call.
thread_local QString tlsPopplerMessage;

void CollectPopplerMessage(const QString& message, const QVariant&)
{
    if (tlsPopplerMessage.isEmpty()) tlsPopplerMessage = message;
}

void InstallPopplerHandler()
{
    static std::once_flag once;
    std::call_once(once, [] { Poppler::setDebugErrorFunction(CollectPopplerMessage, QVariant()); });
}

std::string Reason(const std::string& what)
{
    std::string msg = what;
    if (!tlsPopplerMessage.isEmpty()) msg += " (" + tlsPopplerMessage.toStdString() + ")";
    tlsPopplerMessage.clear();
    return msg;
}

std::string PageName(int index) { return "page " + std::to_string(index + 1); }

// A missing or substituted font changes how text looks, not what the file
// holds; a damaged hint table of a linearized file only slows reading: not
// damage.
bool IsFontMessage(const QString& message)
{
    return message.contains(QLatin1String("font"), Qt::CaseInsensitive) ||
           message.contains(QLatin1String("hint"), Qt::CaseInsensitive);
}

// Poppler asks between drawing steps whether to stop: at the page's
// deadline, or when the user or a signal cancelled. The payload is the
// deadline in milliseconds since the epoch.
bool ShouldStop(const QVariant& deadline)
{
    return TLoadCancel::Requested() || QDateTime::currentMSecsSinceEpoch() > deadline.toLongLong();
}

// A renderer scales an image to the size it is drawn at before clipping it
// to the page: an image drawn a few million pixels wide (a degenerate or
// hostile matrix) would take gigabytes and minutes within one drawing step,
// where asking whether to stop cannot help. It is held to the page limits.
void CheckImageExtent(const TPdfPageLayout& layout, double dpi, const std::string& path, int index)
{
    if (layout.LargestImageAreaPt <= 0) return;
    const double scale = dpi / 72.0;
    const TPageLimits limits = TPageLimits::Current();
    const double w = layout.WidestImagePt * scale;
    const double h = layout.TallestImagePt * scale;
    const double area = layout.LargestImageAreaPt * scale * scale;
    const auto pixels = [](double v) { return std::to_string(std::llround(std::min(v, 1e18))); };
    if (!(w <= double(limits.MaxSide)) || !(h <= double(limits.MaxSide)))
        throw EVelmaroError(PageName(index) + " draws an image " + pixels(std::max(w, h)) +
                                " pixels long, more than the limit of " + std::to_string(limits.MaxSide) +
                                " pixels a side",
                            path);
    if (!(area <= double(limits.MaxPixels)))
        throw EVelmaroError(PageName(index) + " draws an image of " + pixels(area / 1e6) +
                                " megapixels, more than the limit of " + std::to_string(limits.MaxPixels / 1000000) +
                                " megapixels",
                            path);
}

} // namespace

TPdfFile::TPdfFile(const QString& path) : FPath(path)
{
    InstallPopplerHandler();
    tlsPopplerMessage.clear();
    const std::string p = path.toStdString();
    if (!QFileInfo(path).isFile()) throw EVelmaroError("the file does not exist", p);
    FDoc = Poppler::Document::load(path);
    if (!FDoc) throw EVelmaroError(Reason("not a readable PDF file"), p);
    if (FDoc->isLocked()) throw EVelmaroError("the PDF file is protected by a password", p);
    if (FDoc->numPages() <= 0) throw EVelmaroError(Reason("the PDF file has no readable pages"), p);
    FDoc->setRenderHint(Poppler::Document::Antialiasing, true);
    FDoc->setRenderHint(Poppler::Document::TextAntialiasing, true);
    FDoc->setPaperColor(Qt::white);
    try {
        FReader = std::make_unique<TPdfPageReader>(path);
    } catch (const EVelmaroError&) {
        throw EVelmaroError(Reason("not a readable PDF file"), p);
    }
    tlsPopplerMessage.clear();
}

TPdfFile::~TPdfFile()
{
    FReader.reset();
    FDoc.reset();
}

int TPdfFile::PageCount() const { return FDoc->numPages(); }

void TPdfFile::CheckIndex(int index) const
{
    if (index < 0 || index >= FDoc->numPages())
        throw EVelmaroError("there is no page " + std::to_string(index + 1) + " (the file has " +
                                std::to_string(FDoc->numPages()) + ")",
                            FPath.toStdString());
}

TPdfPageLayout TPdfFile::Layout(int index)
{
    tlsPopplerMessage.clear();
    CheckIndex(index);
    return FReader->Layout(index);
}

QImage TPdfFile::Render(int index, double dpi, const TPdfPageLayout& layout)
{
    CheckImageExtent(layout, dpi, FPath.toStdString(), index);
    std::unique_ptr<Poppler::Page> page = FDoc->page(index);
    if (!page) throw EVelmaroError(Reason("cannot read " + PageName(index)), FPath.toStdString());
    const int seconds = TPageLimits::Current().PageTimeoutSeconds;
    const qint64 deadline = seconds > 0 ? QDateTime::currentMSecsSinceEpoch() + qint64(seconds) * 1000
                                        : std::numeric_limits<qint64>::max();
    QImage img = page->renderToImage(dpi, dpi, -1, -1, -1, -1, Poppler::Page::Rotate0, nullptr, nullptr, ShouldStop,
                                     QVariant(deadline));
    if (TLoadCancel::Requested())
        throw EVelmaroError("cancelled while rendering " + PageName(index), FPath.toStdString());
    if (seconds > 0 && QDateTime::currentMSecsSinceEpoch() > deadline)
        throw EVelmaroError("rendering " + PageName(index) + " took longer than " + std::to_string(seconds) +
                                " seconds",
                            FPath.toStdString());
    if (img.isNull()) throw EVelmaroError(Reason("cannot render " + PageName(index)), FPath.toStdString());
    // Poppler cannot hold a page bitmap of 2 GB or more (a page around
    // 24,000 pixels a side, within the limits): it then hands back a 1 x 1
    // image instead of failing, which must not pass for the page.
    const double wantW = layout.PageWidthPt * dpi / 72.0;
    const double wantH = layout.PageHeightPt * dpi / 72.0;
    if (wantW >= 1 && wantH >= 1 && (std::abs(img.width() - wantW) > 1.5 || std::abs(img.height() - wantH) > 1.5))
        throw EVelmaroError("cannot render " + PageName(index) + ": the renderer drew " + std::to_string(img.width()) +
                                " x " + std::to_string(img.height()) + " pixels of a page " +
                                std::to_string(std::lround(wantW)) + " x " + std::to_string(std::lround(wantH)) +
                                " pixels large",
                            FPath.toStdString());
    return img;
}

TIEBitmap TPdfFile::RenderPage(int index)
{
    tlsPopplerMessage.clear();
    CheckIndex(index);
    // What Poppler reports while this page is drawn or its image decoded is
    // data it could not read (a damaged stream, an object missing from a cut
    // file): the page is damaged, not merely emptier. So is JPEG data that
    // the layout's check finds damaged. A cross-reference table rebuilt when
    // the file was opened was reported before this.
    std::string damage;
    const TPdfPageLayout layout = FReader->Layout(index, &damage);
    TPageLimits::Check(uint64_t(layout.Width), uint64_t(layout.Height), FPath.toStdString(), index + 1);
    TIEBitmap out;
    if (layout.ImagePage) {
        out = FReader->ReadImagePage(index);
    } else {
        out = BitmapFromQImage(Render(index, layout.RenderDpi, layout));
        out.DpiX = out.DpiY = layout.RenderDpi;
    }
    const QString message = tlsPopplerMessage;
    tlsPopplerMessage.clear();
    if (damage.empty() && !message.isEmpty() && !IsFontMessage(message)) damage = message.toStdString();
    if (!damage.empty()) throw EPageDamaged(damage, FPath.toStdString(), index + 1, std::move(out));
    return out;
}

QImage TPdfFile::Thumbnail(int index, int boxWidth, int boxHeight, TPdfPageLayout& layout, std::string* damage)
{
    tlsPopplerMessage.clear();
    CheckIndex(index);
    layout = FReader->Layout(index, damage);
    QImage thumb;
    if (layout.ImagePage) {
        TPageLimits::Check(uint64_t(layout.Width), uint64_t(layout.Height), FPath.toStdString(), index + 1);
        thumb = PageThumbnail(FReader->ReadImagePage(index), boxWidth, boxHeight);
    } else {
        const double scale = std::min(boxWidth / layout.PageWidthPt, boxHeight / layout.PageHeightPt);
        thumb = Render(index, 72.0 * scale, layout);
        if (thumb.width() > boxWidth || thumb.height() > boxHeight)
            thumb = thumb.scaled(boxWidth, boxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (damage && damage->empty() && !tlsPopplerMessage.isEmpty() && !IsFontMessage(tlsPopplerMessage))
        *damage = tlsPopplerMessage.toStdString();
    tlsPopplerMessage.clear();
    return thumb;
}
