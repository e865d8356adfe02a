#pragma once
// The prescan dialog: a quick one-page scan, a scan area drawn on it, and
// "Accept the area (Ok)" to keep the area, its switch, the prescan image
// and the prescan's resolution in the settings object for the rest of the
// run. The prescan runs on the scan worker's thread with its progress shown
// under the buttons; it uses curResolution, curColor and curFeederEnabled
// as the last scan (or the settings file) left them.
// User-interface thread only.
#include "TIEBitmap.h"
#include "TScanCardHost.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TScanAreaView;
class TScanWorker;

class TfrmPreview : public QDialog {
    Q_OBJECT
public:
    TfrmPreview(const TScanCardHost& host, TScanWorker& worker, const QString& deviceName, QWidget* parent = nullptr);
    ~TfrmPreview() override;

    void GoLocalize();
    void FormCreate();
    void btnPreviewPrescanningClick();
    void cbScanAreaEnableClick();
    void btnPreviewAcceptAreaClick();
    // True while a prescan runs.
    bool Prescanning() const { return FPrescanning; }

    TScanAreaView* ImageEnView2 = nullptr;
    QGroupBox* frmPreviewgbUseScanArea = nullptr;
    QCheckBox* cbScanAreaEnable = nullptr;
    QLabel* lbPreviewArea = nullptr;
    QPushButton* btnPreviewPrescanning = nullptr;
    QPushButton* btnPreviewAcceptArea = nullptr;
    QPushButton* btnPreviewOk = nullptr;
    QProgressBar* pbPrescan = nullptr;

signals:
    // A prescan has ended, however it ended.
    void PrescanFinished();

protected:
    void reject() override;

private:
    void ShowAreaText();
    void PrescanDone(std::exception_ptr error, const std::shared_ptr<TIEBitmap>& page);

    TScanCardHost FHost;
    TScanWorker& FWorker;
    QString FDeviceName;
    // The prescan shown (layer 0), with its resolution.
    TIEBitmap FPrescan;
    bool FPrescanning = false;
};
