#pragma once
// "Show the scanner dialog": the device's options, built from its SANE
// option descriptors, in their groups. Booleans are check boxes; numbers
// with a range are spin boxes, numbers from a list and strings from a list
// are drop-down lists; free strings and arrays are text fields; buttons are
// buttons. Inactive options are disabled, read-only options are shown but
// cannot be changed, advanced options appear with "Show advanced options".
//
// Every change is set on the device at once, and the whole form is read
// again afterwards, since one option may switch others on or off or change
// their ranges (SANE_INFO_RELOAD_OPTIONS). OK lets the scan go on with
// these values; Cancel scans nothing. User-interface thread only.
#include "IScanOptionAccess.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <functional>
#include <vector>

class QCheckBox;
class QDialogButtonBox;
class QScrollArea;
class QVBoxLayout;

class TfrmScannerOptions : public QDialog {
    Q_OBJECT
public:
    using ErrorFn = std::function<void(const QString& key, const QString& detail)>;
    TfrmScannerOptions(IScanOptionAccess& access, ErrorFn showError, QWidget* parent = nullptr);

    void GoLocalize();
    // Reads the descriptors and values again and rebuilds the form.
    void Reload();
    // The control made for an option, by its name (nullptr when none).
    QWidget* OptionWidget(const QString& name) const { return FWidgets.value(name); }
    // Sets an option from its control's text form, reports a refusal and
    // reloads the form.
    void Apply(const QString& name, const QString& value);

    QCheckBox* cbShowAdvanced = nullptr;
    QScrollArea* sbOptions = nullptr;
    QDialogButtonBox* btnsOptions = nullptr;

private:
    QWidget* MakeControl(const TScanOption& o, const QString& value, QWidget* parent);
    void ShowFailure(std::exception_ptr error);

    IScanOptionAccess& FAccess;
    ErrorFn FShowError;
    std::vector<TScanOption> FOptions;
    QHash<QString, QWidget*> FWidgets;
    bool FBuilding = false;
};
