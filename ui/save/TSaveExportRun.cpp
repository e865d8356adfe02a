#include "TSaveExportRun.h"

#include <JobProgress.h>
#include <TLoadCancel.h>
#include <TLocalizer.h>
#include <VelmaroLog.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>

void TSaveExportRun::Feedback::Progress(int done, int total)
{
    TSaveExportRun* run = &FRun;
    QMetaObject::invokeMethod(
        run,
        [run, done, total] {
            if (!run->FProgress)
                return;
            run->FProgress->setMaximum(std::max(total, 1));
            run->FProgress->setValue(std::clamp(done, 0, std::max(total, 1)));
            run->FProgress->setLabelText(run->PageText.arg(done).arg(total));
        },
        Qt::QueuedConnection);
}

void TSaveExportRun::Feedback::FileWritten(const QString& path)
{
    TSaveExportRun* run = &FRun;
    QMetaObject::invokeMethod(
        run,
        [run, path] {
            if (run->OnFileWritten)
                run->OnFileWritten(path);
        },
        Qt::QueuedConnection);
}

TSaveExportRun::TSaveExportRun(QWidget* parent) : QObject(parent), FParent(parent) {}

TSaveExportRun::~TSaveExportRun() = default;

void TSaveExportRun::Cancel()
{
    FCancelled = true;
    // The job ends after the file it is writing; the dialog stays until then.
    if (FProgress)
        if (auto* button = FProgress->findChild<QPushButton*>())
            button->setEnabled(false);
}

bool TSaveExportRun::Run(const Job& job)
{
    FCancelled = false;
    FError.clear();

    QProgressDialog progress(FParent);
    // Cancel must not hide the dialog while the current file is still written.
    SetUpJobProgress(progress, QStringLiteral("SaveProgress"), LocalizeText(QStringLiteral("frmSaveCaption")),
                     PageText.arg(0).arg(0), 0);
    connect(&progress, &QProgressDialog::canceled, this, &TSaveExportRun::Cancel);
    FProgress = &progress;
    progress.show();

    // The worker's outcome: nothing, or the error's message.
    QFutureWatcher<std::optional<QString>> watcher;
    QEventLoop loop;
    connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    // Cancel also stops a PDF page in the middle of its rendering.
    const TLoadCancel::TScope watching(FCancelled);
    watcher.setFuture(QtConcurrent::run([this, &job]() -> std::optional<QString> {
        Feedback feedback(*this);
        try {
            job(feedback);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
            return QString();
        }
        return std::nullopt;
    }));
    loop.exec();
    // Deliver what the worker posted before it ended (the last file's counter).
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    FProgress = nullptr;

    const std::optional<QString> error = watcher.result();
    if (error) {
        FError = *error;
        qCWarning(lcExport).noquote() << "export failed:" << FError;
    }
    return !error;
}
