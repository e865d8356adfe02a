#include "TScanProgressDialog.h"

#include "TLocalizer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Kilobytes(long long bytes)
{
    return QLocale().toString((bytes + 1023) / 1024) + QStringLiteral(" KB");
}

} // namespace

TScanProgressDialog::TScanProgressDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TScanProgressDialog"));
    setWindowModality(Qt::ApplicationModal);
    setMinimumWidth(380);
    lbScanPage = new QLabel(this);
    lbScanPage->setObjectName(QStringLiteral("lbScanPage"));
    QFont f = lbScanPage->font();
    f.setBold(true);
    lbScanPage->setFont(f);
    lbScanBytes = new QLabel(this);
    lbScanBytes->setObjectName(QStringLiteral("lbScanBytes"));
    pbScan = new QProgressBar(this);
    pbScan->setObjectName(QStringLiteral("pbScan"));
    pbScan->setTextVisible(true);
    btnScanCancel = new QPushButton(this);
    btnScanCancel->setObjectName(QStringLiteral("btnScanCancel"));

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(16, 14, 16, 12);
    l->setSpacing(8);
    l->addWidget(lbScanPage);
    l->addWidget(pbScan);
    l->addWidget(lbScanBytes);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnScanCancel);
    l->addLayout(buttons);
    connect(btnScanCancel, &QPushButton::clicked, this, &TScanProgressDialog::reject);
    GoLocalize();
    SetProgress(1, 0, 0);
}

void TScanProgressDialog::GoLocalize()
{
    setWindowTitle(LocalizeText(QStringLiteral("frmScanProgressCaption")));
    btnScanCancel->setText(LocalizeText(QStringLiteral("btnScanCancel")));
    SetProgress(FPage, FBytes, FExpected);
}

void TScanProgressDialog::SetProgress(int page, long long bytes, long long expected)
{
    FPage = page;
    FBytes = bytes;
    FExpected = expected;
    if (!FCancelling)
        lbScanPage->setText(LocalizeText(QStringLiteral("ScanProgressPage")) + QString::number(page));
    QString read = LocalizeText(QStringLiteral("ScanProgressRead")) + Kilobytes(bytes);
    if (expected > 0)
        read += LocalizeText(QStringLiteral("ScanProgressOf")) + Kilobytes(expected);
    lbScanBytes->setText(read);
    if (expected > 0) {
        pbScan->setRange(0, 1000);
        pbScan->setValue(int(std::min<long long>(1000, bytes * 1000 / expected)));
    } else {
        // Height unknown: a busy bar.
        pbScan->setRange(0, 0);
    }
}

void TScanProgressDialog::reject()
{
    // The scan ends by itself once cancelled; the owner closes the box.
    if (!FCancelling) {
        FCancelling = true;
        btnScanCancel->setEnabled(false);
        lbScanPage->setText(LocalizeText(QStringLiteral("ScanProgressCancelling")));
    }
    emit CancelRequested();
}
