#include "TPageCleanup.h"

#include "BmpPageFile.h"
#include "ImageRotate.h"
#include "JobProgress.h"
#include "QImageBridge.h"
#include "TLocalizer.h"
#include "TPageListModel.h"
#include "TPageLoader.h"
#include "TPageRotator.h"
#include "TPageUndoHistory.h"
#include "TPageView.h"
#include "TScanInfo.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <optional>
#include <vector>

namespace {

// What the worker needs of one page, taken from its record before the run:
// the worker never touches records or the page list.
struct TCleanupJob {
    int Tag = 0;
    QString Source;
    int Index = 0;
    int Rotate = 0;
    QString EditedCopy; // empty: the page has none
};

// The page as the window shows it: its edited copy, else its source turned
// by its angle.
TIEBitmap LoadShown(TPageLoader& loader, const TCleanupJob& job)
{
    if (!job.EditedCopy.isEmpty())
        return LoadBmpPageFile(job.EditedCopy);
    TIEBitmap page = loader.Load(job.Source, job.Index);
    if (job.Rotate != 0)
        RotateBitmap(page, job.Rotate);
    return page;
}

QString Text(const char* key) { return LocalizeText(QString::fromLatin1(key)); }

} // namespace

TPageCleanup::TPageCleanup(TEditHost host, TPageUndoHistory& undo, TPageRotator& rotator, QObject* parent)
    : QObject(parent)
    , FHost(std::move(host))
    , FUndo(undo)
    , FRotator(rotator)
{
}

QString TPageCleanup::Notes(int pageNumber, const TCleanupReport& report, const TCleanupSettings& steps,
                            bool already)
{
    QStringList parts;
    if (report.Blank) {
        if (already)
            parts << Text("CleanupNoteBlank");
    } else {
        if (steps.Upright) {
            switch (report.UprightResult.Verdict) {
            case TUprightVerdict::TooLittleText: parts << Text("CleanupUprightLittleText"); break;
            case TUprightVerdict::LowConfidence: parts << Text("CleanupUprightUnsure"); break;
            case TUprightVerdict::Upright:
                if (already)
                    parts << Text("CleanupUprightAlready");
                break;
            case TUprightVerdict::Turned: break;
            }
        }
        if (steps.Deskew) {
            switch (report.DeskewResult.Verdict) {
            case TDeskewVerdict::TooLittleText: parts << Text("CleanupSkewLittleText"); break;
            case TDeskewVerdict::Unsure: parts << Text("CleanupSkewUnsure"); break;
            case TDeskewVerdict::Straight:
                if (already)
                    parts << Text("CleanupSkewStraight");
                break;
            case TDeskewVerdict::Turned: break;
            }
        }
    }
    if (parts.isEmpty())
        return {};
    return Text("CleanupNotePage") + QString::number(pageNumber) + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

void TPageCleanup::Cancel()
{
    FCancelled = true;
    // The page being worked on is finished; the dialog stays until then.
    if (FProgress)
        if (auto* button = FProgress->findChild<QPushButton*>())
            button->setEnabled(false);
}

bool TPageCleanup::Run(const QList<int>& rows, const TCleanupChoice& choice)
{
    TPageListModel& pages = FHost.Pages();
    std::vector<TCleanupJob> jobs;
    for (int row : rows) {
        if (row < 0 || row >= pages.Count())
            continue;
        TCleanupJob job;
        job.Tag = pages.Tag(row);
        const TScanInfo& r = FHost.RecordOfTag(job.Tag);
        job.Source = r.MultiPageFilePath();
        job.Index = r.MultiPageFileIndex();
        job.Rotate = r.Rotate();
        if (r.BrushYES())
            job.EditedCopy = FHost.EditedCopyPath(job.Tag);
        jobs.push_back(std::move(job));
    }
    if (jobs.empty() || !choice.Any())
        return true;

    FCancelled = false;
    FSteps = choice.Settings();
    FStraightened = FTurned = FBlank = FPagesDone = 0;
    FNotes.clear();
    const bool onePage = jobs.size() == 1;

    QProgressDialog progress(FHost.View().window());
    SetUpJobProgress(progress, QStringLiteral("CleanupProgress"), Text("frmCleanupCaption"),
                     QStringLiteral("0 / %1").arg(jobs.size()), int(jobs.size()));
    connect(&progress, &QProgressDialog::canceled, this, &TPageCleanup::Cancel);
    FProgress = &progress;
    progress.show();

    // Each page's result is handed to this thread as it is ready.
    const TCleanupSettings settings = FSteps;
    const int total = int(jobs.size());
    QFutureWatcher<std::optional<QString>> watcher;
    QEventLoop loop;
    connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([this, jobs, settings, total, onePage]() -> std::optional<QString> {
        TCleanupSteps steps(settings);
        TPageLoader loader;
        for (int i = 0; i < total && !FCancelled.load(); ++i) {
            const TCleanupJob& job = jobs[std::size_t(i)];
            auto page = std::make_shared<TIEBitmap>();
            auto report = std::make_shared<TCleanupReport>();
            QString unreadable;
            try {
                *page = LoadShown(loader, job);
            } catch (const std::exception& e) {
                unreadable = QString::fromUtf8(e.what());
            }
            if (unreadable.isEmpty()) {
                try {
                    *report = steps.Apply(*page, false);
                } catch (const std::exception& e) {
                    // The steps cannot work at all (their data is missing).
                    return QString::fromUtf8(e.what());
                }
            }
            const int tag = job.Tag;
            QMetaObject::invokeMethod(
                this,
                [this, tag, page, report, unreadable, i, total, onePage] {
                    const int row = FHost.Pages().RowOfTag(tag);
                    if (!unreadable.isEmpty()) {
                        FNotes << Text("CleanupNotePage") + QString::number(row + 1) + QStringLiteral(": ") + unreadable;
                    } else {
                        Apply(tag, *report, FSteps, page.get());
                        if (const QString n = Notes(row + 1, *report, FSteps, onePage); !n.isEmpty())
                            FNotes << n;
                    }
                    ++FPagesDone;
                    if (FProgress) {
                        FProgress->setValue(i + 1);
                        FProgress->setLabelText(QStringLiteral("%1 / %2").arg(i + 1).arg(total));
                    }
                },
                Qt::QueuedConnection);
        }
        return std::nullopt;
    }));
    loop.exec();
    // Results posted before the worker ended are applied before the summary.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    FProgress = nullptr;
    progress.hide();

    ShowSummary();
    const std::optional<QString> error = watcher.result();
    if (error && FHost.ShowError)
        FHost.ShowError(QStringLiteral("CleanupFailed"), *error);
    return !error && !FCancelled.load();
}

void TPageCleanup::ShowSummary()
{
    if (!FHost.ShowStatus)
        return;
    QString text = Text("CleanupSummaryStraightened") + QString::number(FStraightened) +
                   Text("CleanupSummaryTurned") + QString::number(FTurned) + Text("CleanupSummaryBlank") +
                   QString::number(FBlank);
    if (!FNotes.isEmpty())
        text += QStringLiteral(" \u2014 ") + FNotes.join(QStringLiteral("; "));
    FHost.ShowStatus(text);
}

void TPageCleanup::Apply(int tag, const TCleanupReport& report, const TCleanupSettings& steps,
                         const TIEBitmap* page)
{
    TPageListModel& pages = FHost.Pages();
    const int row = pages.RowOfTag(tag);
    if (row < 0)
        return;
    // The view is only the caller's when the page came from the list.
    const bool shown = page && row == FHost.SelectedRow();
    QString error;

    if (steps.Blank != TBlankMode::Keep) {
        pages.SetBlank(tag, report.Blank ? Text("BlankPageMark") : QString());
        if (report.Blank) {
            pages.SetChecked(row, false);
            ++FBlank;
        }
    }
    if (report.QuarterTurn != 0) {
        if (FRotator.TurnRow(row, report.QuarterTurn, error)) {
            ++FTurned;
            if (shown)
                FHost.ShowCurImage();
        }
    }
    if (page && report.SkewTurned != 0 && error.isEmpty()) {
        // The steps left the page in the orientation shown before the turn.
        TIEBitmap straight = *page;
        try {
            if (report.QuarterTurn != 0)
                RotateBitmap(straight, report.QuarterTurn);
            FHost.WriteEditedCopy(tag, straight);
            // An edited copy carries every turn.
            FHost.RecordOfTag(tag).SetRotate(0);
            ++FStraightened;
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        if (error.isEmpty()) {
            const QImage image = QImageFromBitmap(straight);
            pages.SetThumbnail(tag, image);
            TPageView& view = FHost.View();
            if (shown && view.HasPage() && view.Image().size() == image.size()) {
                FUndo.SaveUndo();
                QImage& edited = view.BeginImageEdit();
                edited = image.convertToFormat(edited.format());
                view.EndImageEdit(QRect());
            } else if (shown) {
                FHost.ShowCurImage();
            }
        }
    }
    if (!error.isEmpty() && FHost.ShowError)
        FHost.ShowError(QStringLiteral("ErrorEncounteredLoadingFile"), error);
    emit PageApplied(tag);
}

void TPageCleanup::ApplyScanned(int row, const TCleanupReport& report, const TCleanupSettings& steps)
{
    Apply(FHost.Pages().Tag(row), report, steps, nullptr);
    if (const QString notes = Notes(row + 1, report, steps, false); !notes.isEmpty() && FHost.ShowStatus)
        FHost.ShowStatus(notes);
}
