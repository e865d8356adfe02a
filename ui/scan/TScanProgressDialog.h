#pragma once
// "Show the scanning process": the page being scanned, the bytes read (and
// expected, when the scanner says) and Cancel. Cancel (or closing the box)
// only asks the scan to stop; the box goes when the scan has ended.
// User-interface thread only.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class TScanProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit TScanProgressDialog(QWidget* parent = nullptr);

    void GoLocalize();
    // Page number (from 1), bytes read of that page, bytes expected (0:
    // unknown, as with a hand scanner).
    void SetProgress(int page, long long bytes, long long expected);

    QLabel* lbScanPage = nullptr;
    QLabel* lbScanBytes = nullptr;
    QProgressBar* pbScan = nullptr;
    QPushButton* btnScanCancel = nullptr;

signals:
    void CancelRequested();

protected:
    void reject() override;

private:
    int FPage = 1;
    long long FBytes = 0;
    long long FExpected = 0;
    bool FCancelling = false;
};
