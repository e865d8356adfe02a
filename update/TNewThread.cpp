/*
 * Runs the check once on its own thread and reports through signals; the object deletes itself via
 * deleteLater once the thread has finished.
 */
#include "TNewThread.h"

#include "TNewVersionCheck.h"

#include <exception>

TNewThread::TNewThread(TFeedDownloader downloader, QString feedUrl, QString tmpFolder, QObject* parent)
    : QThread(parent), FDownloader(std::move(downloader)), FFeedUrl(std::move(feedUrl)), FTmpFolder(std::move(tmpFolder))
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TNewThread::StartCheck()
{
    start(QThread::IdlePriority);
}

void TNewThread::run()
{
    emit CheckStarted();
    try {
        ver_mavex = TNewVersionCheck::CheckNewVersion(FDownloader, FFeedUrl, FTmpFolder);
    } catch (const std::exception&) {
        // No connection, a refused or broken feed: the link just stays empty.
        ver_mavex.clear();
    }
    // CheckEnded is posted before VersionRead, so the cursor is restored before the result is
    // handled.
    emit CheckEnded();
    emit VersionRead(ver_mavex);
}
