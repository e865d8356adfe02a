#pragma once
// Makes thumbnails off the user-interface thread, so that opening a long
// PDF or a large multi-page TIFF never freezes the window.
//
// Add() queues the pages of one file; they are split into chunks that run on
// a private thread pool, each chunk with its own document (Poppler documents
// and libtiff handles are not shared between threads). A PDF page that is
// one scanned image, TIFF frames and images are read in full (the pixel size
// and resolution come with them) and scaled down; other PDF pages are
// rendered directly at thumbnail size.
//
// Results are delivered on the loader's thread (the user-interface thread)
// through the signals below, in no particular order. Cancel() drops what is
// queued and discards the results of work still running; the destructor
// cancels and waits for the running chunks.
#include "FileKind.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <memory>

struct TThumbnailRequest {
    int Tag = 0;
    QString Path;
    int Index = 0;
};

class TThumbnailLoader : public QObject {
    Q_OBJECT
public:
    static constexpr int ThumbWidth = 150;
    static constexpr int ThumbHeight = 170;

    explicit TThumbnailLoader(QObject* parent = nullptr);
    ~TThumbnailLoader() override;

    // Queues the pages of one file (all of the same file).
    void Add(const QList<TThumbnailRequest>& pages);
    void Cancel();
    bool IsBusy() const { return FDone < FTotal; }
    int Done() const { return FDone; }
    int Total() const { return FTotal; }
    // Processes events until idle; false on timeout (tests, benchmarks).
    bool WaitForIdle(int timeoutMs);

    // What a chunk reports for one page.
    struct TResult {
        QImage Thumb;
        int Width = 0;    // full-size pixels, as the page is shown
        int Height = 0;
        int Dpi = 0;      // 0 when the source has none
        QString Error;    // empty on success
        // A damaged page (EPageDamaged): the thumbnail shows what was read
        // and this holds the reason; empty for a sound page.
        QString Damage;
    };

    // One thumbnail made on the calling thread (the open dialog's preview).
    static TResult MakeThumbnail(const QString& path, int index);

signals:
    void ThumbnailReady(int tag, const QImage& thumb, int width, int height, int dpi);
    void ThumbnailFailed(int tag, const QString& message);
    // After ThumbnailReady, for a page whose source is damaged.
    void ThumbnailDamaged(int tag, const QString& message);
    void Progress(int done, int total);
    void Finished();

private:
    struct TShared;
    void Deliver(quint64 generation, int tag, const TResult& result);

    QThreadPool FPool;
    std::shared_ptr<TShared> FShared;
    int FDone = 0;
    int FTotal = 0;
};
