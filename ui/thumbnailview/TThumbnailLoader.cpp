#include "TThumbnailLoader.h"

#include "EPageDamaged.h"
#include "PageThumbnail.h"
#include "FileKind.h"
#include "TPageLoader.h"
#include "TPdfFile.h"
#include "VelmaroError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>

struct TThumbnailLoader::TShared {
    std::atomic<quint64> Generation{0};
};

namespace {

// One document per chunk, so one document per thread. A PDF page is loaded
// as TPdfFile loads it for the page view and the export, so the caption's
// size and resolution are those of the page the user edits and saves.
class TPdfThumbnailer {
public:
    explicit TPdfThumbnailer(const QString& path)
    {
        try {
            FDoc = std::make_unique<TPdfFile>(path);
        } catch (const std::exception& e) {
            FError = QString::fromUtf8(e.what());
        }
    }

    TThumbnailLoader::TResult Make(int index)
    {
        TThumbnailLoader::TResult r;
        if (!FDoc) {
            r.Error = FError;
            return r;
        }
        try {
            TPdfPageLayout layout;
            std::string damage;
            r.Thumb =
                FDoc->Thumbnail(index, TThumbnailLoader::ThumbWidth, TThumbnailLoader::ThumbHeight, layout, &damage);
            r.Width = layout.Width;
            r.Height = layout.Height;
            r.Dpi = layout.DpiX;
            if (!damage.empty())
                r.Damage = QString::fromStdString(EPageDamaged(damage, FDoc->Path().toStdString(), index + 1).what());
        } catch (const std::exception& e) {
            r.Error = QString::fromUtf8(e.what());
        }
        return r;
    }

private:
    std::unique_ptr<TPdfFile> FDoc;
    QString FError;
};

TThumbnailLoader::TResult FromBitmap(const TIEBitmap& bmp)
{
    TThumbnailLoader::TResult r;
    r.Width = bmp.Width();
    r.Height = bmp.Height();
    r.Dpi = bmp.DpiX;
    r.Thumb = PageThumbnail(bmp, TThumbnailLoader::ThumbWidth, TThumbnailLoader::ThumbHeight);
    return r;
}

// Page `index` of an image file or TIFF: a damaged page with something read
// gives the thumbnail of that part and the reason.
TThumbnailLoader::TResult LoadThumbnail(TPageLoader& loader, const QString& path, int index)
{
    TThumbnailLoader::TResult r;
    try {
        r = FromBitmap(loader.Load(path, index));
    } catch (const EPageDamaged& e) {
        if (!e.Partial().IsEmpty())
            r = FromBitmap(e.Partial());
        (r.Thumb.isNull() ? r.Error : r.Damage) = QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        r.Error = QString::fromUtf8(e.what());
    }
    return r;
}

} // namespace

TThumbnailLoader::TThumbnailLoader(QObject* parent) : QObject(parent), FShared(std::make_shared<TShared>())
{
    FPool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

TThumbnailLoader::~TThumbnailLoader()
{
    Cancel();
    FPool.waitForDone();
}

TThumbnailLoader::TResult TThumbnailLoader::MakeThumbnail(const QString& path, int index)
{
    if (FileKindOf(path) == TFileKind::Pdf)
        return TPdfThumbnailer(path).Make(index);
    TPageLoader loader;
    return LoadThumbnail(loader, path, index);
}

void TThumbnailLoader::Add(const QList<TThumbnailRequest>& pages)
{
    if (pages.isEmpty())
        return;
    if (!IsBusy()) {
        FDone = 0;
        FTotal = 0;
    }
    FTotal += int(pages.size());
    emit Progress(FDone, FTotal);

    // Chunks small enough that both threads work on a long document and the
    // first thumbnails come quickly, large enough that opening the document
    // per chunk costs little.
    const int workers = FPool.maxThreadCount();
    const int chunk = std::clamp(int(pages.size()) / (2 * workers), 1, 8);
    const quint64 generation = FShared->Generation.load();
    const bool pdf = FileKindOf(pages.first().Path) == TFileKind::Pdf;
    for (int start = 0; start < pages.size(); start += chunk) {
        const QList<TThumbnailRequest> part = pages.mid(start, chunk);
        std::shared_ptr<TShared> shared = FShared;
        FPool.start([this, shared, part, generation, pdf] {
            std::unique_ptr<TPdfThumbnailer> pdfDoc;
            TPageLoader loader;
            for (const TThumbnailRequest& req : part) {
                if (shared->Generation.load() != generation)
                    return;
                TResult r;
                if (pdf) {
                    if (!pdfDoc)
                        pdfDoc = std::make_unique<TPdfThumbnailer>(req.Path);
                    r = pdfDoc->Make(req.Index);
                } else {
                    r = LoadThumbnail(loader, req.Path, req.Index);
                }
                // The loader outlives every chunk (its destructor waits), so
                // the queued call always finds it.
                QMetaObject::invokeMethod(
                    this, [this, generation, tag = req.Tag, r] { Deliver(generation, tag, r); },
                    Qt::QueuedConnection);
            }
        });
    }
}

void TThumbnailLoader::Deliver(quint64 generation, int tag, const TResult& result)
{
    if (generation != FShared->Generation.load())
        return;
    ++FDone;
    if (result.Error.isEmpty()) {
        emit ThumbnailReady(tag, result.Thumb, result.Width, result.Height, result.Dpi);
        if (!result.Damage.isEmpty())
            emit ThumbnailDamaged(tag, result.Damage);
    } else
        emit ThumbnailFailed(tag, result.Error);
    emit Progress(FDone, FTotal);
    if (FDone >= FTotal)
        emit Finished();
}

void TThumbnailLoader::Cancel()
{
    ++FShared->Generation;
    FPool.clear();
    const bool wasBusy = IsBusy();
    FDone = 0;
    FTotal = 0;
    if (wasBusy) {
        emit Progress(0, 0);
        emit Finished();
    }
}

bool TThumbnailLoader::WaitForIdle(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (IsBusy()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}
