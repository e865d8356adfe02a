#pragma once
// The device dialog: the SANE devices with name, vendor, model and type, a
// Refresh button, OK and Cancel. The list is read on the scan worker's
// thread (it can take seconds while network backends look around); the
// dialog says it is searching meanwhile. User-interface thread only.
#include "TScanDevice.h"

#include <QDialog>
#include <QString>

#include <vector>

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class TScanWorker;

class TfrmSelectSource : public QDialog {
    Q_OBJECT
public:
    TfrmSelectSource(TScanWorker& worker, const QString& current, QWidget* parent = nullptr);
    ~TfrmSelectSource() override;

    void GoLocalize();
    // Reads the device list again.
    void btnRefreshClick();
    // The chosen device's name (empty when none is chosen).
    QString SelectedName() const;
    // True while the list is being read.
    bool Searching() const { return FSearching; }

    QLabel* lbSourceState = nullptr;
    QTreeWidget* lvSources = nullptr;
    QPushButton* btnRefresh = nullptr;
    QDialogButtonBox* btnsSource = nullptr;

signals:
    // The list has been read (or failed).
    void Listed();

private:
    void Fill(const std::vector<TScanDeviceInfo>& devices);
    void UpdateButtons();

    TScanWorker& FWorker;
    QString FCurrent;
    bool FSearching = false;
};
