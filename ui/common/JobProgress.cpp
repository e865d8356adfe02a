#include "JobProgress.h"

#include "TLocalizer.h"

#include <QProgressDialog>

void SetUpJobProgress(QProgressDialog& progress, const QString& objectName, const QString& title,
                      const QString& label, int maximum)
{
    progress.setObjectName(objectName);
    progress.setWindowTitle(title);
    progress.setCancelButtonText(LocalizeText(QStringLiteral("bntSaveCancel")));
    progress.setLabelText(label);
    progress.setRange(0, maximum);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumWidth(320);
    QObject::disconnect(&progress, &QProgressDialog::canceled, &progress, &QProgressDialog::cancel);
}
