#pragma once
// The Scan card: Scan and Preview, the selected scanner with its "..."
// button, the colour and resolution lists and the four check items.
//
// btnScanClick runs the scan on the worker thread (TScanWorker) and waits in
// an event loop of its own: pages are stored through the host as they
// arrive, the window keeps painting, and the host blocks every other page
// operation until the scan has ended. CancelScan may be called while it
// waits (the progress dialog's Cancel, or the window being closed).
//
// With "clean up each page as it arrives" on, the clean-up steps chosen on
// the Edit card run on each page on the worker thread, before the page is
// handed over; what they found is recorded through the host (PageCleaned).
//
// The selected device's SANE name is kept in params.ini under "ScanDevice",
// the clean-up item under "chkitemScanCleanup" (off unless stored as 1).
// Everything here runs on the user-interface thread.
#include "TScanCardHost.h"
#include "TScanPanelSettings.h"
#include "TScanSettings.h"
#include "TScanOption.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class TScanProgressDialog;
class TScanWorker;

class TScanCard : public QWidget {
    Q_OBJECT
public:
    // Rows of the colour list and of the resolution list, with their values
    // (curColor; dpi, 0 for a header or blank row that cannot be chosen).
    static const int ColorValues[3];
    static const int ResolutionValues[12];
    static int ColorRow(int curColor);        // -1 when not in the list
    static int ResolutionRow(int dpi);        // -1 when not in the list

    // Which of the device's sources a scan uses for the check items.
    static TScanSource ChooseSource(const std::vector<TScanOption>& options, bool feeder, bool duplex);
    // Geometry option values that cover the device's whole scan bed.
    static std::vector<std::pair<std::string, std::string>> WholeBedOptions(const std::vector<TScanOption>& options);

    explicit TScanCard(TScanCardHost host, QWidget* parent = nullptr);
    ~TScanCard() override;

    void GoLocalize();
    // Reads the remembered device and the clean-up item from params.ini.
    void LoadOption();

    // The choices stored with the save settings: applied after they are
    // read (a value outside a list leaves that list unchanged) and taken
    // back before they are written.
    void ApplyPanelSettings(const TScanPanelSettings& settings);
    TScanPanelSettings PanelSettings() const;

    // curColor and curResolution from the two lists.
    void ReadScanSettings();
    // The card's choices into the acquisition parameters (and
    // curFeederEnabled, curColor, curResolution).
    void ApplyScanSettings();
    // The scan command.
    void btnScanClick();
    // Shows the selected device and whether it has a duplex feeder; on the
    // window's activation and after a device was chosen.
    void RefreshSourceInfo();
    // Device selection.
    void btnitemcurscannerItemButtonClick();
    // The prescan dialog.
    void btnPreviewClick();
    void chkitemVisibleDialogItemClick() {}

    // The selected device's SANE name (empty: none).
    QString DeviceName() const { return FDeviceName; }
    // Selects a device and remembers it in params.ini.
    void SetDeviceName(const QString& name);

    bool ScanRunning() const { return FScanning; }
    void CancelScan();
    // The acquisition parameters of the last scan.
    const TScanSettings& AcquisitionSettings() const { return FSettings; }
    TScanWorker& Worker() const { return *FWorker; }
    // The progress dialog while a scan shows it, else nullptr.
    TScanProgressDialog* ProgressDialog() const { return FProgress; }

    QPushButton* btnScan = nullptr;
    QPushButton* btnPreview = nullptr;
    QLabel* siScanCurrentScaner = nullptr;
    QLabel* btnitemcurscanner = nullptr;
    QToolButton* btnitemcurscannerButton = nullptr;
    QLabel* siScanScanningOptions = nullptr;
    QLabel* lbScanColor = nullptr;
    QComboBox* lstdispmode = nullptr;
    QLabel* lbScanResolution = nullptr;
    QComboBox* lstresolution = nullptr;
    QLabel* seScanScannerOptions = nullptr;
    QCheckBox* chkitemFeederEnabled = nullptr;
    QCheckBox* chkitemDuplexScanning = nullptr;
    QCheckBox* chkitemShowScannerDialog = nullptr;
    QCheckBox* chkitemVisibleDialog = nullptr;
    QCheckBox* chkitemScanCleanup = nullptr;

signals:
    // A page of the running scan was stored (its number in this scan, from 1).
    void PageStored(int page);
    // A scan has ended, however it ended.
    void ScanFinished();

private:
    void FillResolutionList();
    void SetDuplexVisible(bool visible);
    // Acquires with FSettings; returns true when the scan ended well.
    bool Acquire();

    TScanCardHost FHost;
    TScanWorker* FWorker = nullptr;
    TScanSettings FSettings;
    QString FDeviceName;
    // Whether a device has a duplex feeder, once known.
    QHash<QString, bool> FDuplexOf;
    QString FDuplexQuery;           // device whose options are being read
    bool FScanning = false;
    int FPagesThisScan = 0;
    TScanProgressDialog* FProgress = nullptr;
};
