#pragma once
// The about box: a banner, the program's version, a link to the product's
// site (its Russian page for Russian, else the English one) and a link that
// starts a mail to the support address. Created, shown modally and
// destroyed by the main window; it keeps no state.
#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QUrl;
class TVelmaroWorkValue;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(const TVelmaroWorkValue& wv, QWidget* parent = nullptr);

    void GoLocalize();
    void lblSiteClick();
    void RxLabel1Click();

    // Opens an address with the desktop's handler (tests replace it).
    std::function<void(const QUrl&)> OpenUrl;

    QLabel* Image1 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblSite = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* RxLabel1 = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const TVelmaroWorkValue& FWorkValue;
};
