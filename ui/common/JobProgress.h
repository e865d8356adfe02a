#pragma once
// The progress window of a job that runs on a worker while the window waits
// (an export, a clean-up of pages).
#include <QString>

class QProgressDialog;

// Sets up progress as the window's modal progress of a job: shown at once,
// never closed or reset by reaching its maximum (0 for a job of unknown
// length), with the program's Cancel text. Cancel does not hide it: the
// caller connects canceled() to its own cancel and closes the window when
// the page in hand is done.
void SetUpJobProgress(QProgressDialog& progress, const QString& objectName, const QString& title,
                      const QString& label, int maximum);
