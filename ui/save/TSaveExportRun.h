#pragma once
// Runs an export job on a worker thread while a progress dialog ("n / m" and
// Cancel) keeps the window painting.
//
// The job runs on the worker thread and talks back only through the
// thread-safe calls below; everything else here runs on the user-interface
// thread. Cancel only raises a flag: the job finishes the file it is writing
// and stops, so files already written stay whole. The same flag is watched
// by page loads and text recognition (TLoadCancel) for the length of the
// run, so these stop in the middle of a page.
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

class QProgressDialog;
class QWidget;

class TSaveExportRun : public QObject {
    Q_OBJECT
public:
    // What the job calls from the worker thread.
    class Feedback {
    public:
        explicit Feedback(TSaveExportRun& run) : FRun(run) {}
        // Page `done` of `total` is finished (or being worked on).
        void Progress(int done, int total);
        // A file is complete.
        void FileWritten(const QString& path);
        bool Cancelled() const { return FRun.FCancelled.load(); }

    private:
        TSaveExportRun& FRun;
    };
    using Job = std::function<void(Feedback&)>;

    explicit TSaveExportRun(QWidget* parent);
    ~TSaveExportRun() override;

    // Runs the job and returns when it has ended. False when it threw; the
    // error's message is then in Error().
    bool Run(const Job& job);
    const QString& Error() const { return FError; }
    bool WasCancelled() const { return FCancelled.load(); }

    // The progress label with %1 for the page and %2 for the count ("%1 / %2"
    // unless set); set it before Run.
    QString PageText = QStringLiteral("%1 / %2");

    // Called on the user-interface thread after each file.
    std::function<void(const QString& path)> OnFileWritten;

    QProgressDialog* ProgressDialog() const { return FProgress; }
    void Cancel();

private:
    QWidget* FParent;
    QProgressDialog* FProgress = nullptr;
    std::atomic<bool> FCancelled{false};
    QString FError;
};
