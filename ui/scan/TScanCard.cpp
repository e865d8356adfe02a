/*
 * Builds the scan panel and runs scans through a TScanWorker that owns the open device on its own
 * thread. The chosen device name and the clean-up choice are stored under their keys in the work
 * value's params INI. Whether each device has a duplex source is cached per name and read in the
 * background when it is not yet known. btnScanClick opens the device on the worker, checks the
 * colour mode and fills FSettings with source, area and whole-bed options. Acquire then applies
 * those settings, optionally shows the options and progress dialogs, and waits in a local event
 * loop while pages come back to this thread to be stored by the host.
 */
#include "TScanCard.h"

#include "ScanCapabilities.h"
#include "TCleanupChoice.h"
#include "TLocalizer.h"
#include "TScanDevice.h"
#include "TScanProgressDialog.h"
#include "TScanWorker.h"
#include "TWorkerOptionAccess.h"
#include "VelmaroFeatures.h"
#include "TfrmPreview.h"
#include "TfrmScannerOptions.h"
#include "TfrmSelectSource.h"
#include "TmdVelmaroWorkValue.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <sane/saneopts.h>

#include <memory>

namespace {

// Settings keys; the clean-up flag is stored as the text "1" or "0", and only "1" reads back as
// on.
const QString kDeviceKey = QStringLiteral("ScanDevice");
const QString kCleanupKey = QStringLiteral("chkitemScanCleanup");

// Creates a child widget of type T under the given parent, with the given object name.
template <class T>
T* Named(const char* name, QWidget* parent)
{
    auto* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A bold section heading with a thin rule beneath it.
QLabel* Section(const char* name, QWidget* parent)
{
    auto* l = Named<QLabel>(name, parent);
    l->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: #33475b; padding-top: 8px;"
                                    " border-bottom: 1px solid #e1e6ee; }"));
    return l;
}

// The resolution list's header rows and their keys.
const char* HeaderKey(int row)
{
    switch (row) {
    case 0: return "hiLow";
    case 4: return "hiMiddle";
    case 8: return "hiHigh";
    default: return nullptr;
    }
}

// Restores the Scan button, the cursor and the window's page operations on
// every way out of a scan.
class TScanGuard {
public:
    // Disables the Scan button, shows the wait cursor and blocks page operations when the host
    // provides that callback. The destructor undoes these in reverse order. Copying is deleted, so
    // each restore happens exactly once.
    TScanGuard(QPushButton* button, const TScanCardHost& host) : FButton(button), FHost(host)
    {
        FButton->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (FHost.BlockPageOperations)
            FHost.BlockPageOperations(true);
    }
    ~TScanGuard()
    {
        if (FHost.BlockPageOperations)
            FHost.BlockPageOperations(false);
        QApplication::restoreOverrideCursor();
        FButton->setEnabled(true);
    }
    TScanGuard(const TScanGuard&) = delete;
    TScanGuard& operator=(const TScanGuard&) = delete;

private:
    QPushButton* FButton;
    const TScanCardHost& FHost;
};

} // namespace

// Rows of the colour list (black and white, grey, colour) mapped to curColor values 0, 1 and 3; a
// value of 2 has no row.
const int TScanCard::ColorValues[3] = {0, 1, 3};
// The value for each of the 12 resolution rows. Row 0 is a heading, rows 1–3 are 72/96/100, row 4
// is a heading, rows 5–6 are 200/300, row 7 is a blank spacer, row 8 is a heading, rows 9–10 are
// 600/1200 and row 11 is a blank spacer.
const int TScanCard::ResolutionValues[12] = {0, 72, 96, 100, 0, 200, 300, 0, 0, 600, 1200, 0};

// Returns -1 for a colour value with no row, e.g. 2, and ApplyPanelSettings then leaves the list
// as it is.
int TScanCard::ColorRow(int curColor)
{
    for (int i = 0; i < 3; ++i)
        if (ColorValues[i] == curColor)
            return i;
    return -1;
}

// The dpi > 0 test keeps a zero from matching the heading and spacer rows. For example, 300 gives
// row 6 and 150 gives -1.
int TScanCard::ResolutionRow(int dpi)
{
    for (int i = 0; i < 12; ++i)
        if (dpi > 0 && ResolutionValues[i] == dpi)
            return i;
    return -1;
}

// Duplex is chosen only when both the feeder and duplex items are checked. For example, with the
// feeder checked, duplex unchecked and a device that names both sources, the result is Feeder.
// With the feeder unchecked it is Flatbed if the device names one, otherwise Default.
TScanSource TScanCard::ChooseSource(const std::vector<TScanOption>& options, bool feeder, bool duplex)
{
    const TSourceNames names = FindSources(options);
    if (feeder && duplex && !names.Duplex.empty())
        return TScanSource::Duplex;
    if (feeder && !names.Feeder.empty())
        return TScanSource::Feeder;
    if (!names.Flatbed.empty())
        return TScanSource::Flatbed;
    return TScanSource::Default;
}

// Each corner option that is active, settable and range-constrained is set to its range limit. The
// top-left ones get the minimum and the bottom-right ones the maximum. Options missing or
// constrained otherwise are skipped, so the list may hold fewer than four pairs or none.
std::vector<std::pair<std::string, std::string>> TScanCard::WholeBedOptions(const std::vector<TScanOption>& options)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const char* name : {SANE_NAME_SCAN_TL_X, SANE_NAME_SCAN_TL_Y, SANE_NAME_SCAN_BR_X, SANE_NAME_SCAN_BR_Y}) {
        const TScanOption* o = FindScanOption(options, name);
        if (!o || !o->Active() || !o->Settable() || o->Constraint != SANE_CONSTRAINT_RANGE)
            continue;
        // The standard SANE names begin with "tl" for the top-left corner and "br" for the
        // bottom-right, so the first letter selects minimum or maximum.
        const bool corner = name[0] == 't';
        // Formatted with up to 10 significant digits, so fractional limits keep their precision in
        // text form.
        out.emplace_back(name, QString::number(corner ? o->Min : o->Max, 'g', 10).toStdString());
    }
    return out;
}

TScanCard::TScanCard(TScanCardHost host, QWidget* parent) : QWidget(parent), FHost(std::move(host))
{
    setObjectName(QStringLiteral("TScanCard"));
    // The worker is a child of the card, so it lives exactly as long as the card.
    FWorker = new TScanWorker(this);

    btnScan = Named<QPushButton>("btnScan", this);
    btnScan->setMinimumHeight(46);
    QFont big = btnScan->font();
    big.setPointSizeF(big.pointSizeF() * 1.25);
    big.setBold(true);
    btnScan->setFont(big);
    btnScan->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgb(20,101,190); color: white; border: none; border-radius: 4px; }"
        "QPushButton:hover { background: rgb(30,116,210); }"
        "QPushButton:disabled { background: #9fb3c8; }"));
    btnPreview = Named<QPushButton>("btnPreview", this);
    btnPreview->setMinimumHeight(30);

    siScanCurrentScaner = Section("siScanCurrentScaner", this);
    btnitemcurscanner = Named<QLabel>("btnitemcurscanner", this);
    btnitemcurscanner->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btnitemcurscanner->setMinimumHeight(28);
    btnitemcurscanner->setStyleSheet(QStringLiteral("QLabel { padding-left: 2px; }"));
    btnitemcurscannerButton = Named<QToolButton>("btnitemcurscannerButton", this);
    btnitemcurscannerButton->setText(QStringLiteral(". . ."));
    btnitemcurscannerButton->setMinimumSize(40, 28);

    siScanScanningOptions = Section("siScanScanningOptions", this);
    lbScanColor = Named<QLabel>("lbScanColor", this);
    lstdispmode = Named<QComboBox>("lstdispmode", this);
    lbScanResolution = Named<QLabel>("lbScanResolution", this);
    lstresolution = Named<QComboBox>("lstresolution", this);
    lstresolution->setModel(new QStandardItemModel(12, 1, lstresolution));
    lstresolution->setMaxVisibleItems(12);

    seScanScannerOptions = Section("seScanScannerOptions", this);
    chkitemFeederEnabled = Named<QCheckBox>("chkitemFeederEnabled", this);
    chkitemDuplexScanning = Named<QCheckBox>("chkitemDuplexScanning", this);
    chkitemShowScannerDialog = Named<QCheckBox>("chkitemShowScannerDialog", this);
    chkitemVisibleDialog = Named<QCheckBox>("chkitemVisibleDialog", this);
    // All four scanner check items start checked, until ApplyPanelSettings changes them.
    for (QCheckBox* c : {chkitemFeederEnabled, chkitemDuplexScanning, chkitemShowScannerDialog, chkitemVisibleDialog})
        c->setChecked(true);
    chkitemScanCleanup = Named<QCheckBox>("chkitemScanCleanup", this);
    // A build without page clean-up offers none.
    chkitemScanCleanup->setVisible(VELMARO_WITH_CLEANUP);
    // Shown once the device is known to have a duplex feeder.
    chkitemDuplexScanning->setVisible(false);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(12, 4, 12, 4);
    l->setSpacing(6);
    l->addWidget(btnScan);
    l->addWidget(btnPreview);
    l->addWidget(siScanCurrentScaner);
    auto* device = new QHBoxLayout;
    device->setSpacing(4);
    device->addWidget(btnitemcurscanner, 1);
    device->addWidget(btnitemcurscannerButton);
    l->addLayout(device);
    l->addWidget(siScanScanningOptions);
    l->addWidget(lbScanColor);
    l->addWidget(lstdispmode);
    l->addWidget(lbScanResolution);
    l->addWidget(lstresolution);
    l->addWidget(seScanScannerOptions);
    l->addWidget(chkitemFeederEnabled);
    l->addWidget(chkitemDuplexScanning);
    l->addWidget(chkitemShowScannerDialog);
    l->addWidget(chkitemVisibleDialog);
    l->addWidget(chkitemScanCleanup);

    GoLocalize();
    // GoLocalize has just filled the lists, so these defaults (grey and 200 dpi) now select real
    // rows.
    lstdispmode->setCurrentIndex(1);
    lstresolution->setCurrentIndex(5);

    connect(btnScan, &QPushButton::clicked, this, &TScanCard::btnScanClick);
    connect(btnPreview, &QPushButton::clicked, this, &TScanCard::btnPreviewClick);
    connect(btnitemcurscannerButton, &QToolButton::clicked, this, &TScanCard::btnitemcurscannerItemButtonClick);
    connect(chkitemVisibleDialog, &QCheckBox::clicked, this, &TScanCard::chkitemVisibleDialogItemClick);
    // Each toggle by the user is written to the settings at once. LoadOption blocks this signal so
    // that loading a value does not write it back.
    connect(chkitemScanCleanup, &QCheckBox::toggled, this, [this](bool on) {
        FHost.WorkValue().paramsINI().SetValues(kCleanupKey, on ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

TScanCard::~TScanCard()
{
    // Stops a running scan before the card and its worker go away.
    CancelScan();
}

void TScanCard::GoLocalize()
{
    btnScan->setText(LocalizeText(QStringLiteral("btnScan")));
    btnPreview->setText(LocalizeText(QStringLiteral("btnPreview")));
    siScanCurrentScaner->setText(LocalizeText(QStringLiteral("siScanCurrentScaner")));
    btnitemcurscannerButton->setToolTip(LocalizeText(QStringLiteral("frmSelectSourceCaption")));
    siScanScanningOptions->setText(LocalizeText(QStringLiteral("siScanScanningOptions")));
    lbScanColor->setText(LocalizeText(QStringLiteral("lbColor")));
    lbScanResolution->setText(LocalizeText(QStringLiteral("lbResolution")));
    seScanScannerOptions->setText(LocalizeText(QStringLiteral("seScanScannerOptions")));
    chkitemFeederEnabled->setText(LocalizeText(QStringLiteral("chkitemFeederEnabled")));
    chkitemDuplexScanning->setText(LocalizeText(QStringLiteral("chkitemDuplexScanning")));
    chkitemShowScannerDialog->setText(LocalizeText(QStringLiteral("chkitemShowScannerDialog")));
    chkitemVisibleDialog->setText(LocalizeText(QStringLiteral("chkitemVisibleDialog")));
    chkitemScanCleanup->setText(LocalizeText(QStringLiteral("chkitemScanCleanup")));
    chkitemScanCleanup->setToolTip(LocalizeText(QStringLiteral("chkitemScanCleanupHint")));

    // The selection is kept across a language change. The signal blocker stops the clear and
    // refill from reporting index changes.
    const int color = lstdispmode->currentIndex();
    const QSignalBlocker block(lstdispmode);
    lstdispmode->clear();
    for (const char* key : {"imiBlackWhite", "imiGrey", "imiColor"})
        lstdispmode->addItem(LocalizeText(QString::fromLatin1(key)));
    lstdispmode->setCurrentIndex(color);
    FillResolutionList();
    RefreshSourceInfo();
}

void TScanCard::FillResolutionList()
{
    // The cast relies on the 12-row QStandardItemModel set in the constructor. Each call replaces
    // all 12 items in place, so relocalising rebuilds them.
    auto* model = static_cast<QStandardItemModel*>(lstresolution->model());
    const int current = lstresolution->currentIndex();
    const QString dpi = LocalizeText(QStringLiteral("descriptionDPI"));
    for (int row = 0; row < 12; ++row) {
        auto* item = new QStandardItem;
        if (const char* key = HeaderKey(row)) {
            item->setText(LocalizeText(QString::fromLatin1(key)));
            QFont f = lstresolution->font();
            f.setBold(true);
            item->setFont(f);
            item->setFlags(Qt::NoItemFlags);
        } else if (ResolutionValues[row] == 0) {
            item->setFlags(Qt::NoItemFlags);
        } else {
            item->setText(QStringLiteral("    ") + QString::number(ResolutionValues[row]) + QLatin1Char(' ') + dpi);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
        model->setItem(row, 0, item);
    }
    // Setting new items can move the current row, so the row saved above is selected again.
    lstresolution->setCurrentIndex(current);
}

void TScanCard::LoadOption()
{
    // The stored device name is trimmed, so stray spaces in the settings do not make a second name
    // for the same device.
    FDeviceName = FHost.WorkValue().paramsINI().Values(kDeviceKey).trimmed();
    const QSignalBlocker block(chkitemScanCleanup);
    chkitemScanCleanup->setChecked(FHost.WorkValue().paramsINI().Values(kCleanupKey).trimmed() == QLatin1String("1"));
    RefreshSourceInfo();
}

// The name is stored immediately, not only when a scan starts.
void TScanCard::SetDeviceName(const QString& name)
{
    FDeviceName = name;
    FHost.WorkValue().paramsINI().SetValues(kDeviceKey, name);
}

// A colour or resolution without a matching row leaves that list as it is, while the four check
// items are always set.
void TScanCard::ApplyPanelSettings(const TScanPanelSettings& s)
{
    if (const int row = ColorRow(s.Color); row >= 0)
        lstdispmode->setCurrentIndex(row);
    if (const int row = ResolutionRow(s.Resolution); row >= 0)
        lstresolution->setCurrentIndex(row);
    chkitemFeederEnabled->setChecked(s.FeederEnabled);
    chkitemDuplexScanning->setChecked(s.DuplexScanning);
    chkitemShowScannerDialog->setChecked(s.ShowScannerDialog);
    chkitemVisibleDialog->setChecked(s.VisibleDialog);
}

TScanPanelSettings TScanCard::PanelSettings() const
{
    TScanPanelSettings s;
    const TmdVelmaroWorkValue& wv = FHost.WorkValue();
    const int color = lstdispmode->currentIndex();
    // A list index outside the table, or a heading or spacer row for resolution, falls back to the
    // work value's current setting. For example, row 5 gives 200 dpi, but row 4 gives
    // wv.curResolution().
    s.Color = color >= 0 && color < 3 ? ColorValues[color] : wv.curColor();
    const int res = lstresolution->currentIndex();
    s.Resolution = res >= 0 && res < 12 && ResolutionValues[res] > 0 ? ResolutionValues[res] : wv.curResolution();
    s.FeederEnabled = chkitemFeederEnabled->isChecked();
    s.DuplexScanning = chkitemDuplexScanning->isChecked();
    s.ShowScannerDialog = chkitemShowScannerDialog->isChecked();
    s.VisibleDialog = chkitemVisibleDialog->isChecked();
    return s;
}

void TScanCard::ReadScanSettings()
{
    const TScanPanelSettings s = PanelSettings();
    FHost.WorkValue().SetcurColor(s.Color);
    FHost.WorkValue().SetcurResolution(s.Resolution);
}

void TScanCard::ApplyScanSettings()
{
    TmdVelmaroWorkValue& wv = FHost.WorkValue();
    // 1. and 2.
    wv.SetcurFeederEnabled(chkitemFeederEnabled->isChecked());
    // Runs before FSettings is read back below, so FSettings takes the values just written from
    // the panel.
    ReadScanSettings();
    // 3. and 4. The source follows the check items once the device's
    //    sources are known (Acquire).
    FSettings.Resolution = wv.curResolution();
    FSettings.Color = wv.curColor();
}

void TScanCard::SetDuplexVisible(bool visible)
{
    // setVisible on a hidden card would only record the wish; isHidden()
    // tells the wish apart from the card being off screen.
    chkitemDuplexScanning->setVisible(visible);
}

// The device label is shown first. Duplex visibility then comes from the cache, or stays hidden
// while a background query runs.
void TScanCard::RefreshSourceInfo()
{
    btnitemcurscanner->setText(FDeviceName);
    btnitemcurscanner->setToolTip(FDeviceName);
    if (FDeviceName.isEmpty()) {
        SetDuplexVisible(false);
        return;
    }
    if (auto it = FDuplexOf.constFind(FDeviceName); it != FDuplexOf.constEnd()) {
        SetDuplexVisible(it.value());
        return;
    }
    SetDuplexVisible(false);
    // Read once per device, in the background; a device that cannot be
    // opened now simply shows no duplex item.
    if (FScanning || FDuplexQuery == FDeviceName)
        return;
    FDuplexQuery = FDeviceName;
    const std::string name = FDeviceName.toStdString();
    auto duplex = std::make_shared<bool>(false);
    QPointer<TScanCard> self(this);
    // The work function runs on the worker thread and returns its result through the shared bool.
    // The completion callback holds a QPointer, so a card destroyed meanwhile is left alone.
    FWorker->Start([this, name, duplex] { *duplex = HasDuplex(FWorker->Open(name).Options()); },
                   [self, device = FDeviceName, duplex](std::exception_ptr error) {
                       if (!self)
                           return;
                       self->FDuplexQuery.clear();
                       // Only a successful read is cached, so a device that failed to open is
                       // asked again on the next refresh.
                       if (!error)
                           self->FDuplexOf.insert(device, *duplex);
                       // The answer is applied only if that device is still the selected one.
                       if (self->FDeviceName == device)
                           self->SetDuplexVisible(!error && *duplex);
                   });
}

void TScanCard::btnitemcurscannerItemButtonClick()
{
    TfrmSelectSource dialog(*FWorker, FDeviceName, window());
    // Cancelling, or accepting with no selection, keeps the current device; the label is refreshed
    // either way.
    if (dialog.exec() == QDialog::Accepted && !dialog.SelectedName().isEmpty())
        SetDeviceName(dialog.SelectedName());
    RefreshSourceInfo();
}

void TScanCard::btnPreviewClick()
{
    {
        TfrmPreview dialog(FHost, *FWorker, FDeviceName, window());
        dialog.exec();
    }
    // After the preview, the scanner options item is unchecked when a prescan area is enabled and
    // checked when none is.
    chkitemShowScannerDialog->setChecked(!FHost.WorkValue().prescanScanAreaEnable());
}

void TScanCard::CancelScan()
{
    // Only forwards while a scan runs; both the progress dialog's Cancel and the destructor come
    // here.
    if (FScanning)
        FWorker->Cancel();
}

void TScanCard::btnScanClick()
{
    // Ignores clicks that arrive while a scan is already running.
    if (FScanning)
        return;
    // 1.
    if (FDeviceName.isEmpty()) {
        FHost.ShowInformation(QStringLiteral("YouHaveNotSpecifiedAnAcquisitionSource"));
        return;
    }
    const std::string name = FDeviceName.toStdString();
    std::vector<TScanOption> options;
    try {
        // Opens the device and reads its options on the worker thread while this thread waits. Any
        // exception ends the click after ShowScanFailure.
        FWorker->Call([&] { options = FWorker->Open(name).Options(); });
    } catch (...) {
        ShowScanFailure(FHost, std::current_exception());
        return;
    }
    // The options just read also give the duplex answer, so the cache is filled without a
    // background query.
    FDuplexOf.insert(FDeviceName, HasDuplex(options));
    RefreshSourceInfo();
    // 2.
    if (!SupportsColor(options, PanelSettings().Color)) {
        FHost.ShowError(QStringLiteral("TheSelectedColorIsNotSupportedByYourDevice"), QString());
        return;
    }
    bool ok = false;
    {
        // 3. Restored on every way out.
        FScanning = true;
        TScanGuard guard(btnScan, FHost);
        if (FHost.ShowStatus)
            FHost.ShowStatus(QString());
        // 4. to 6.
        ApplyScanSettings();
        FSettings.Source = ChooseSource(options, chkitemFeederEnabled->isChecked(),
                                        chkitemDuplexScanning->isChecked());
        const TmdVelmaroWorkValue& wv = FHost.WorkValue();
        FSettings.AreaEnabled = wv.prescanScanAreaEnable();
        FSettings.Area = {};
        if (FSettings.AreaEnabled) {
            // The area is in pixels of the prescan it was drawn on.
            const TRectangle& a = wv.prescanScanAreaPos();
            // The prescan resolutions fall back to the scan resolution. For example, with no
            // prescan resolution stored and 300 dpi chosen, dx = dy = 300; a missing Y alone takes
            // X.
            const int dx = wv.prescanResolutionX() > 0 ? wv.prescanResolutionX() : FSettings.Resolution;
            const int dy = wv.prescanResolutionY() > 0 ? wv.prescanResolutionY() : dx;
            FSettings.Area = AreaFromPrescan(a.Left(), a.Top(), a.Right(), a.Bottom(), dx, dy);
        }
        // Without an area the whole bed is scanned, whatever area an
        // earlier scan left on the device.
        FSettings.Options.clear();
        if (!FSettings.AreaEnabled)
            FSettings.Options = WholeBedOptions(options);
        // 7. and 8.
        ok = Acquire();
        FScanning = false;
    }
    emit ScanFinished();
    // 10.
    if (ok)
        FHost.ShowCurImage();
}

bool TScanCard::Acquire()
{
    // A copy taken on this thread is what the worker applies. The device may round the resolution;
    // for example, 200 asked and 150 used is reported in the status bar.
    const TScanSettings settings = FSettings;
    int usedDpi = 0;
    try {
        FWorker->Call([&] {
            TScanDevice& d = *FWorker->Device();
            d.ApplySettings(settings);
            usedDpi = d.Resolution();
        });
    } catch (...) {
        ShowScanFailure(FHost, std::current_exception());
        return false;
    }
    if (usedDpi > 0 && usedDpi != settings.Resolution && FHost.ShowStatus)
        FHost.ShowStatus(LocalizeText(QStringLiteral("ScanNearestResolution")) + QString::number(usedDpi) +
                         QLatin1Char(' ') + LocalizeText(QStringLiteral("descriptionDPI")));

    if (chkitemShowScannerDialog->isChecked()) {
        TWorkerOptionAccess access(*FWorker);
        TfrmScannerOptions dialog(access, FHost.ShowError, window());
        // Closing the options dialog without accepting ends the scan quietly with false.
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }

    std::unique_ptr<TScanProgressDialog> progress;
    if (chkitemVisibleDialog->isChecked()) {
        progress = std::make_unique<TScanProgressDialog>(window());
        connect(progress.get(), &TScanProgressDialog::CancelRequested, this, &TScanCard::CancelScan);
        // FProgress is the raw pointer the queued progress updates test. It is set to null before
        // the dialog is destroyed below, so an update handled later finds no dialog.
        FProgress = progress.get();
        progress->show();
    }

    FPagesThisScan = 0;
    QEventLoop loop;
    std::exception_ptr failure;
    bool cancelled = false;
    auto outcome = std::make_shared<TScanOutcome>();
    TScanCallbacks callbacks;
    // The clean-up steps run where the pages arrive, on the worker thread;
    // one object for the scan, so the orientation engine is made once.
    std::shared_ptr<TCleanupSteps> steps;
    // Clean-up runs only when the item is checked and the stored choice selects at least one step.
    if (chkitemScanCleanup->isChecked()) {
        const TCleanupChoice choice = TCleanupChoice::Load(FHost.WorkValue().paramsINI());
        if (choice.Any())
            steps = std::make_shared<TCleanupSteps>(choice.Settings());
    }
    // Both run on the worker thread and hand over to this thread in order.
    callbacks.Page = [this, steps](TIEBitmap&& page) {
        // The page moves into a shared pointer so that the copied lambda sent to this thread can
        // hold it. A clean-up failure leaves the page unchanged, with report null and the reason
        // in failure.
        auto p = std::make_shared<TIEBitmap>(std::move(page));
        std::shared_ptr<TCleanupReport> report;
        QString failure;
        if (steps) {
            try {
                report = std::make_shared<TCleanupReport>(steps->Apply(*p, false));
            } catch (const std::exception& e) {
                // The page is kept as it came; the reason goes to the status bar.
                failure = QString::fromUtf8(e.what());
            }
        }
        FWorker->ToUi([this, p, steps, report, failure] {
            // On this thread: count the page, store it with its resolution, pass any clean-up
            // report, show any failure, then emit the running count.
            ++FPagesThisScan;
            FHost.StorePage(*p, p->DpiX, p->DpiY);
            if (report && FHost.PageCleaned)
                FHost.PageCleaned(*report, steps->Settings());
            if (!failure.isEmpty() && FHost.ShowStatus)
                FHost.ShowStatus(LocalizeText(QStringLiteral("CleanupFailed")) + failure);
            emit PageStored(FPagesThisScan);
        });
    };
    // Shared so that every copy of the Progress callback sees the last reported page and byte
    // count.
    auto lastShown = std::make_shared<std::pair<int, long long>>(0, -1);
    callbacks.Progress = [this, lastShown](int page, long long bytes, long long expected) {
        // At most about a hundred reports a page.
        const long long step = expected > 0 ? std::max<long long>(expected / 100, 1) : 256 * 1024;
        if (page == lastShown->first && bytes - lastShown->second < step && bytes != expected)
            return;
        *lastShown = {page, bytes};
        FWorker->ToUi([this, page, bytes, expected] {
            if (FProgress)
                FProgress->SetProgress(page, bytes, expected);
        });
    };
    // The completion callback records any failure and quits the local loop. Capturing by reference
    // is valid only because this function waits in loop.exec() until then.
    FWorker->Start([this, callbacks, outcome] { *outcome = FWorker->Device()->Acquire(callbacks); },
                   [&](std::exception_ptr error) {
                       failure = error;
                       loop.quit();
                   });
    // The local loop keeps the window painting and runs the page and progress handovers while the
    // worker acquires.
    loop.exec();
    cancelled = outcome->Cancelled;
    FProgress = nullptr;
    progress.reset();
    if (failure) {
        ShowScanFailure(FHost, failure);
        return false;
    }
    // A cancelled acquisition returns false without showing an error.
    return !cancelled;
}
