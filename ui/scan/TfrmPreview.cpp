#include "TfrmPreview.h"

#include "QImageBridge.h"
#include "ScanCapabilities.h"
#include "TLocalizer.h"
#include "TScanAreaView.h"
#include "TScanCard.h"
#include "TScanWorker.h"
#include "TmdVelmaroWorkValue.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>

TfrmPreview::TfrmPreview(const TScanCardHost& host, TScanWorker& worker, const QString& deviceName, QWidget* parent)
    : QDialog(parent), FHost(host), FWorker(worker), FDeviceName(deviceName)
{
    setObjectName(QStringLiteral("frmPreview"));
    resize(1002, 662);
    if (const QScreen* s = screen()) {
        QRect r(QPoint(0, 0), size());
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
    ImageEnView2 = new TScanAreaView(this);
    auto* right = new QWidget(this);
    right->setFixedWidth(197);
    frmPreviewgbUseScanArea = new QGroupBox(right);
    frmPreviewgbUseScanArea->setObjectName(QStringLiteral("frmPreviewgbUseScanArea"));
    cbScanAreaEnable = new QCheckBox(frmPreviewgbUseScanArea);
    cbScanAreaEnable->setObjectName(QStringLiteral("cbScanAreaEnable"));
    cbScanAreaEnable->setChecked(true);
    lbPreviewArea = new QLabel(frmPreviewgbUseScanArea);
    lbPreviewArea->setObjectName(QStringLiteral("lbPreviewArea"));
    lbPreviewArea->setTextFormat(Qt::RichText);
    auto* gl = new QVBoxLayout(frmPreviewgbUseScanArea);
    gl->addWidget(cbScanAreaEnable);
    gl->addWidget(lbPreviewArea);
    btnPreviewPrescanning = new QPushButton(right);
    btnPreviewPrescanning->setObjectName(QStringLiteral("btnPreviewPrescanning"));
    btnPreviewAcceptArea = new QPushButton(right);
    btnPreviewAcceptArea->setObjectName(QStringLiteral("btnPreviewAcceptArea"));
    btnPreviewOk = new QPushButton(right);
    btnPreviewOk->setObjectName(QStringLiteral("btnPreviewOk"));
    for (QPushButton* b : {btnPreviewPrescanning, btnPreviewAcceptArea, btnPreviewOk}) {
        b->setMinimumHeight(32);
        b->setAutoDefault(false);
    }
    pbPrescan = new QProgressBar(right);
    pbPrescan->setObjectName(QStringLiteral("pbPrescan"));
    pbPrescan->setRange(0, 1000);
    pbPrescan->setTextVisible(false);
    pbPrescan->setMaximumHeight(10);
    pbPrescan->hide();

    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(8, 8, 8, 8);
    rl->addWidget(frmPreviewgbUseScanArea);
    rl->addStretch(1);
    rl->addWidget(btnPreviewPrescanning);
    rl->addWidget(pbPrescan);
    rl->addSpacing(12);
    rl->addWidget(btnPreviewAcceptArea);
    rl->addWidget(btnPreviewOk);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(ImageEnView2, 1);
    l->addWidget(right);

    connect(btnPreviewPrescanning, &QPushButton::clicked, this, &TfrmPreview::btnPreviewPrescanningClick);
    connect(btnPreviewAcceptArea, &QPushButton::clicked, this, &TfrmPreview::btnPreviewAcceptAreaClick);
    connect(btnPreviewOk, &QPushButton::clicked, this, &TfrmPreview::reject);
    connect(cbScanAreaEnable, &QCheckBox::clicked, this, &TfrmPreview::cbScanAreaEnableClick);
    connect(ImageEnView2, &TScanAreaView::AreaChanged, this, &TfrmPreview::ShowAreaText);
    GoLocalize();
    FormCreate();
}

TfrmPreview::~TfrmPreview()
{
    if (FPrescanning) {
        FWorker.Cancel();
        FWorker.WaitIdle();
    }
}

void TfrmPreview::GoLocalize()
{
    setWindowTitle(LocalizeText(QStringLiteral("frmPreviewCaption")));
    frmPreviewgbUseScanArea->setTitle(LocalizeText(QStringLiteral("frmPreviewgbUseScanArea")));
    cbScanAreaEnable->setText(LocalizeText(QStringLiteral("cbScanAreaEnable")));
    btnPreviewPrescanning->setText(LocalizeText(QStringLiteral("btnPreviewPrescanning")));
    btnPreviewAcceptArea->setText(LocalizeText(QStringLiteral("btnPreviewAcceptArea")));
    btnPreviewOk->setText(LocalizeText(QStringLiteral("btnPreviewOk")));
    ImageEnView2->SetHint(LocalizeText(QStringLiteral("PreviewEmptyHint")));
    ShowAreaText();
}

void TfrmPreview::ShowAreaText()
{
    if (!ImageEnView2->HasArea() || ImageEnView2->ImageSize().isEmpty()) {
        lbPreviewArea->setText(QString());
        return;
    }
    // The area in centimetres of the page, as the rulers show it.
    const QRect a = ImageEnView2->Area();
    const double dx = FPrescan.DpiX > 0 ? FPrescan.DpiX : 0;
    const double dy = FPrescan.DpiY > 0 ? FPrescan.DpiY : dx;
    auto cm = [](int px, double dpi) {
        return dpi > 0 ? QString::number(px * 2.54 / dpi, 'f', 2) + QStringLiteral(" cm") : QString::number(px);
    };
    const QString row = QStringLiteral("<tr><td>%1</td><td align=\"right\">&nbsp;%2</td></tr>");
    lbPreviewArea->setText(QStringLiteral("<table>") +
                           row.arg(LocalizeText(QStringLiteral("lbPreviewLeft")), cm(a.x(), dx)) +
                           row.arg(LocalizeText(QStringLiteral("lbPreviewTop")), cm(a.y(), dy)) +
                           row.arg(LocalizeText(QStringLiteral("lbPreviewWidth")), cm(a.width(), dx)) +
                           row.arg(LocalizeText(QStringLiteral("lbPreviewHeight")), cm(a.height(), dy)) +
                           QStringLiteral("</table>"));
}

void TfrmPreview::FormCreate()
{
    const TmdVelmaroWorkValue& wv = FHost.WorkValue();
    // 1.
    cbScanAreaEnable->setChecked(wv.prescanScanAreaEnable());
    // 3. No prescan accepted yet in this run: the view stays empty.
    const TIEBitmap& last = wv.prescanBitmap();
    if (last.Width() == 0 && last.Height() == 0)
        return;
    // 4. and 5.
    FPrescan = last;
    if (wv.prescanResolutionX() > 0) {
        FPrescan.DpiX = wv.prescanResolutionX();
        FPrescan.DpiY = wv.prescanResolutionY();
    }
    ImageEnView2->SetImage(QImageFromBitmap(FPrescan), FPrescan.DpiX, FPrescan.DpiY);
    const TRectangle& a = wv.prescanScanAreaPos();
    ImageEnView2->SetArea(QRect(a.Left(), a.Top(), a.Right() - a.Left(), a.Bottom() - a.Top()));
    cbScanAreaEnableClick();
}

void TfrmPreview::cbScanAreaEnableClick()
{
    if (!ImageEnView2->HasArea())
        return;
    ImageEnView2->SetAreaEnabled(cbScanAreaEnable->isChecked());
}

void TfrmPreview::btnPreviewPrescanningClick()
{
    if (FPrescanning)
        return;
    const TmdVelmaroWorkValue& wv = FHost.WorkValue();
    // 1.
    if (FDeviceName.isEmpty()) {
        FHost.ShowInformation(QStringLiteral("YouHaveNotSpecifiedAnAcquisitionSource"));
        return;
    }
    const std::string name = FDeviceName.toStdString();
    std::vector<TScanOption> options;
    try {
        FWorker.Call([&] { options = FWorker.Open(name).Options(); });
    } catch (...) {
        PrescanDone(std::current_exception(), nullptr);
        return;
    }
    // 2.
    if (!SupportsColor(options, wv.curColor())) {
        FHost.ShowError(QStringLiteral("TheSelectedColorIsNotSupportedByYourDevice"), QString());
        return;
    }
    // 3. The values of the last scan, not the card's current choices.
    TScanSettings settings;
    settings.Color = wv.curColor();
    settings.Resolution = wv.curResolution() > 0 ? wv.curResolution() : 200;
    settings.Source = TScanCard::ChooseSource(options, wv.curFeederEnabled(), false);
    settings.AreaEnabled = false;
    settings.Options = TScanCard::WholeBedOptions(options);
    // 4.
    FPrescanning = true;
    btnPreviewPrescanning->setEnabled(false);
    btnPreviewAcceptArea->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // 5.
    ImageEnView2->Clear();
    FPrescan = TIEBitmap();
    ShowAreaText();
    pbPrescan->setValue(0);
    pbPrescan->show();
    // 6. One page; a feeder is stopped after it.
    auto page = std::make_shared<TIEBitmap>();
    auto got = std::make_shared<bool>(false);
    QPointer<TfrmPreview> self(this);
    TScanCallbacks callbacks;
    callbacks.Page = [this, page, got](TIEBitmap&& p) {
        if (!*got) {
            *page = std::move(p);
            *got = true;
            FWorker.Cancel();
        }
    };
    callbacks.Progress = [this, self](int, long long bytes, long long expected) {
        if (expected <= 0)
            return;
        const int permille = int(std::min<long long>(1000, bytes * 1000 / expected));
        FWorker.ToUi([self, permille] {
            if (self)
                self->pbPrescan->setValue(permille);
        });
    };
    FWorker.Start(
        [this, settings, callbacks] {
            TScanDevice& d = *FWorker.Device();
            d.ApplySettings(settings);
            d.Acquire(callbacks);
        },
        [self, page, got](std::exception_ptr error) {
            if (self)
                self->PrescanDone(*got ? nullptr : error, *got ? page : nullptr);
        });
}

void TfrmPreview::PrescanDone(std::exception_ptr error, const std::shared_ptr<TIEBitmap>& page)
{
    if (FPrescanning) {
        FPrescanning = false;
        QApplication::restoreOverrideCursor();
    }
    btnPreviewPrescanning->setEnabled(true);
    btnPreviewAcceptArea->setEnabled(true);
    pbPrescan->hide();
    if (error) ShowScanFailure(FHost, error);
    // 7. A failed prescan leaves an empty image with an empty area.
    if (page)
        FPrescan = *page;
    else
        FPrescan = TIEBitmap();
    ImageEnView2->SetImage(FPrescan.Width() > 0 ? QImageFromBitmap(FPrescan) : QImage(), FPrescan.DpiX,
                           FPrescan.DpiY);
    cbScanAreaEnableClick();
    ShowAreaText();
    emit PrescanFinished();
}

void TfrmPreview::btnPreviewAcceptAreaClick()
{
    if (FPrescanning)
        return;
    // 1. Nothing to store without a prescan.
    if (ImageEnView2->HasArea()) {
        // 2.
        TmdVelmaroWorkValue& wv = FHost.WorkValue();
        const QRect a = ImageEnView2->Area();
        wv.SetprescanScanAreaEnable(cbScanAreaEnable->isChecked());
        wv.prescanScanAreaPos() = TRectangle(a.x(), a.y(), a.x() + a.width(), a.y() + a.height());
        wv.prescanBitmap() = FPrescan;
        wv.SetprescanResolutionX(FPrescan.DpiX);
        wv.SetprescanResolutionY(FPrescan.DpiY > 0 ? FPrescan.DpiY : FPrescan.DpiX);
    }
    accept();
}

void TfrmPreview::reject()
{
    if (FPrescanning) {
        // The prescan stops first; the dialog closes once it has.
        FWorker.Cancel();
        FWorker.WaitIdle();
    }
    QDialog::reject();
}
