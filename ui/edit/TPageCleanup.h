#pragma once
// The Edit card's "Clean up" items at work. Run() applies the chosen steps
// (TCleanupSteps) to pages of the page list on a worker thread while a
// progress dialog ("n / m" and Cancel) keeps the window painting; each
// page's result is applied on the user-interface thread as it arrives:
//  - a skew turned back changes the page bitmap. The page shown is changed
//    through the page view's edit path, as one step of its undo history
//    (the Brush card's Undo, also behind the Edit card's, takes it back);
//    every page so changed keeps the result as its edited copy;
//  - a quarter turn found is recorded as the page's angle with the rotate
//    buttons' own turn, so the user sees it and can turn it back;
//  - a blank page is marked in the page list and unchecked, never deleted,
//    so it is left out of the saved file unless the user checks it again.
// A page left alone says why in the status bar.
//
// Cancel only raises a flag: the page being worked on is finished and its
// result applied. Everything here runs on the user-interface thread except
// the job Run hands to the worker.
#include "TCleanupChoice.h"
#include "TEditHost.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>

class QProgressDialog;
class TIEBitmap;
class TPageRotator;
class TPageUndoHistory;

class TPageCleanup : public QObject {
    Q_OBJECT
public:
    TPageCleanup(TEditHost host, TPageUndoHistory& undo, TPageRotator& rotator, QObject* parent = nullptr);

    // Cleans up the pages of the rows, in list order. False when the run was
    // cancelled or stopped by an error (shown through the host); the pages
    // done until then keep their results.
    bool Run(const QList<int>& rows, const TCleanupChoice& choice);
    // Applies what `steps` did to the page of `tag` (a page no longer in
    // the list is skipped). `page` is the page as the steps left it, in the
    // orientation shown before them; nullptr when the steps' result already
    // is the page's source (a scanned page stored after its clean-up): then
    // only the turn and the blank mark are recorded and the view is left to
    // the caller.
    void Apply(int tag, const TCleanupReport& report, const TCleanupSettings& steps, const TIEBitmap* page);
    // A scanned page, cleaned up as it arrived and stored at `row`: Apply
    // without a page, and the reasons a step left it alone in the status bar.
    void ApplyScanned(int row, const TCleanupReport& report, const TCleanupSettings& steps);

    // Why the chosen steps left a page alone, for the status bar: "Page 3:
    // not straightened, too little text to judge its skew". `already`: also
    // say when a page needed nothing ("already straight"). Empty when every
    // step acted.
    static QString Notes(int pageNumber, const TCleanupReport& report, const TCleanupSettings& steps,
                         bool already);

    void Cancel();
    // The progress dialog while Run shows it, else nullptr.
    QProgressDialog* ProgressDialog() const { return FProgress; }

signals:
    // A page's result was applied.
    void PageApplied(int tag);

private:
    void ShowSummary();

    TEditHost FHost;
    TPageUndoHistory& FUndo;
    TPageRotator& FRotator;
    QProgressDialog* FProgress = nullptr;
    std::atomic<bool> FCancelled{false};
    TCleanupSettings FSteps;
    // Counts and notes of the run under way.
    int FStraightened = 0;
    int FTurned = 0;
    int FBlank = 0;
    int FPagesDone = 0;
    QStringList FNotes;
};
