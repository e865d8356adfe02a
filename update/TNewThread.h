#pragma once
// The worker of the new-version check: started once at start-up when the
// check is enabled, at idle priority; it deletes itself when it ends and the
// program never waits for it.
//
// run() (worker thread) fetches and reads the feed; every failure leaves the
// version empty and is never shown. VersionRead is then emitted and, through
// a blocking queued connection, handled on the user-interface thread before
// the worker ends, so only that thread writes what the status bar reads.
#include "TFeedDownloader.h"

#include <QString>
#include <QThread>

class TNewThread : public QThread {
    Q_OBJECT
public:
    TNewThread(TFeedDownloader downloader, QString feedUrl, QString tmpFolder, QObject* parent = nullptr);

    // Starts at idle priority; the thread deletes itself when it ends.
    void StartCheck();

    // The version the feed announced, empty after a failure (worker thread).
    QString ver_mavex;

signals:
    // Emitted on the worker thread before the check starts and after it ends.
    void CheckStarted();
    void CheckEnded();
    // Emitted on the worker thread; connect with Qt::BlockingQueuedConnection
    // to a receiver on the user-interface thread (StartCheck's caller does so
    // through its own connection type).
    void VersionRead(const QString& version);

protected:
    void run() override;

private:
    TFeedDownloader FDownloader;
    QString FFeedUrl;
    QString FTmpFolder;
};
