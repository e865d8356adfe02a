#pragma once
// What the scanning tests share: SANE's test backend in a private
// configuration, a helper that answers modal windows as they come up, and a
// reset of the backend's options (it keeps them from one opening of a
// device to the next within the process).
#include "SaneTestSupport.h"
#include "TScanDevice.h"
#include "TScanWorker.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>

// Handles each modal window once, in the order they come up: message boxes
// are answered from a list (OK or Yes when the list is empty) and their
// texts recorded; any other window is handed to OnDialog.
class TModalDriver : public QObject {
public:
    explicit TModalDriver(QList<QMessageBox::StandardButton> answers = {}) : FAnswers(std::move(answers))
    {
        connect(&FTimer, &QTimer::timeout, this, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w == FLast || !w->isVisible())
                return;
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                FLast = w;
                Texts.append(box->text());
                QStringList buttons;
                for (QAbstractButton* b : box->buttons())
                    buttons.append(b->text());
                buttons.sort();
                Buttons.append(buttons.join('|'));
                const QMessageBox::StandardButton answer = !FAnswers.isEmpty() ? FAnswers.takeFirst()
                                                           : box->button(QMessageBox::Ok) ? QMessageBox::Ok
                                                                                          : QMessageBox::Yes;
                box->button(answer)->click();
            } else if (OnDialog && OnDialog(w)) {
                FLast = w;
            }
        });
        FTimer.start(10);
    }
    // Returns true once it has dealt with the window.
    std::function<bool(QWidget*)> OnDialog;
    QStringList Texts;
    QStringList Buttons;

private:
    QTimer FTimer;
    QWidget* FLast = nullptr;
    QList<QMessageBox::StandardButton> FAnswers;
};

// The options every test starts from on test:0.
inline void ResetTestDevice(TScanWorker& worker, const std::string& name = "test:0")
{
    worker.Call([&] {
        TScanDevice& d = worker.Open(name);
        d.SetOption("enable-test-options", "no");
        d.SetOption("read-return-value", "Default");
        d.SetOption("read-delay", "no");
        d.SetOption("read-limit", "no");
        d.SetOption("hand-scanner", "no");
        d.SetOption("mode", "Gray");
        d.SetOption("depth", "8");
        d.SetOption("source", "Flatbed");
        d.SetOption("test-picture", "Grid");
    });
}

// Sets options of the open device on the worker.
inline void SetDeviceOptions(TScanWorker& worker, const std::vector<std::pair<std::string, std::string>>& options)
{
    worker.Call([&] {
        for (const auto& [name, value] : options)
            worker.Device()->SetOption(name, value);
    });
}
