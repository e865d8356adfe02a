/*
 * Builds the scanner-options form from the option list an IScanOptionAccess returns, and writes
 * each user change straight back through it. Reload reads the descriptors and current values,
 * skips what should not be shown, and lays out one control per option inside group boxes on a
 * fresh scroll page. MakeControl picks each control and wires its signal to Apply or to a button
 * press. Apply sets the value, reports failures through the error callback and queues another
 * Reload on the event loop. FBuilding is set only while Reload runs, and makes Apply ignore
 * signals raised while controls are filled in.
 */
#include "TfrmScannerOptions.h"

#include "EScanError.h"
#include "TLocalizer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Any other unit, such as none, gets no suffix.
QString UnitSuffix(SANE_Unit unit)
{
    switch (unit) {
    case SANE_UNIT_PIXEL: return QStringLiteral(" px");
    case SANE_UNIT_BIT: return QStringLiteral(" bit");
    case SANE_UNIT_MM: return QStringLiteral(" mm");
    case SANE_UNIT_DPI: return QStringLiteral(" dpi");
    case SANE_UNIT_PERCENT: return QStringLiteral(" %");
    case SANE_UNIT_MICROSECOND: return QStringLiteral(" \u00B5s");
    default: return {};
    }
}

// Numbers as the device takes them: whole numbers plain, fixed-point with
// a point and no more digits than needed.
QString NumberText(double v, SANE_Value_Type type)
{
    // For example, 2.5 gives "2.5" and 300.0 gives "300".
    if (type == SANE_TYPE_INT)
        return QString::number(qRound64(v));
    return QString::number(v, 'g', 10);
}

// Counts the decimals of the quantization step by multiplying it by ten until it is whole, capped
// at six. A step of 0.5 gives 1, and 0.01 gives 2 within the 1e-9 tolerance. A whole step such as
// 1 still gives 1, and an option without a step gets 2.
int Decimals(const TScanOption& o)
{
    if (o.Quant > 0) {
        int d = 0;
        double q = o.Quant;
        while (d < 6 && std::fabs(q - std::round(q)) > 1e-9) {
            q *= 10;
            ++d;
        }
        return std::max(d, 1);
    }
    return 2;
}

} // namespace

// Builds the checkbox, scroll area and button box, localizes them and fills the form at once;
// toggling the advanced box rebuilds the form.
TfrmScannerOptions::TfrmScannerOptions(IScanOptionAccess& access, ErrorFn showError, QWidget* parent)
    : QDialog(parent), FAccess(access), FShowError(std::move(showError))
{
    setObjectName(QStringLiteral("frmScannerOptions"));
    resize(560, 640);
    cbShowAdvanced = new QCheckBox(this);
    cbShowAdvanced->setObjectName(QStringLiteral("cbShowAdvanced"));
    sbOptions = new QScrollArea(this);
    sbOptions->setObjectName(QStringLiteral("sbOptions"));
    // The page fills the area's width and there is no horizontal bar, so over-wide combo boxes are
    // held back by their settings in Reload.
    sbOptions->setWidgetResizable(true);
    sbOptions->setFrameShape(QFrame::NoFrame);
    sbOptions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    btnsOptions = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* l = new QVBoxLayout(this);
    l->addWidget(cbShowAdvanced);
    l->addWidget(sbOptions, 1);
    l->addWidget(btnsOptions);
    connect(btnsOptions, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(btnsOptions, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cbShowAdvanced, &QCheckBox::toggled, this, [this] { Reload(); });
    GoLocalize();
    Reload();
}

void TfrmScannerOptions::GoLocalize()
{
    setWindowTitle(LocalizeText(QStringLiteral("frmScannerOptionsCaption")));
    cbShowAdvanced->setText(LocalizeText(QStringLiteral("cbShowAdvancedOptions")));
    btnsOptions->button(QDialogButtonBox::Ok)->setText(LocalizeText(QStringLiteral("btnScannerOptionsScan")));
    btnsOptions->button(QDialogButtonBox::Cancel)->setText(LocalizeText(QStringLiteral("btnScanCancel")));
}

// Turns a failure into a message key and a detail for the callback. An EScanError gives the key
// for its status, with its detail after a newline. Any other std::exception gives the key
// "ScanErrorFailed" with its text. Nothing is shown when no callback was given.
void TfrmScannerOptions::ShowFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EScanError& e) {
        if (FShowError)
            FShowError(QString::fromLatin1(ScanStatusKey(e.Status())),
                        QLatin1Char('\n') + QString::fromStdString(e.Detail()));
    } catch (const std::exception& e) {
        if (FShowError)
            FShowError(QStringLiteral("ScanErrorFailed"), QString::fromUtf8(e.what()));
    }
}

void TfrmScannerOptions::Apply(const QString& name, const QString& value)
{
    // Signals raised while Reload fills in new controls are dropped, so building the form never
    // writes values back to the device.
    if (FBuilding)
        return;
    // A refused value is reported, yet the form is still reloaded so the control returns to what
    // the device holds. The reload is queued because Reload deletes the page that holds the
    // control whose signal is running.
    try {
        FAccess.SetOption(name.toStdString(), value.toStdString());
    } catch (...) {
        ShowFailure(std::current_exception());
    }
    // Rebuilt after the control's own signal has returned.
    QTimer::singleShot(0, this, [this] { Reload(); });
}

void TfrmScannerOptions::Reload()
{
    // The scroll position is kept across the rebuild so a change far down the form does not jump
    // back to the top.
    const int scroll = sbOptions->verticalScrollBar()->value();
    try {
        // If the list cannot be read, the form becomes empty and the failure is reported.
        FOptions = FAccess.Options();
    } catch (...) {
        FOptions.clear();
        ShowFailure(std::current_exception());
    }
    FBuilding = true;
    // Cleared before the old page is deleted, so OptionWidget never hands out a control that is
    // about to go away.
    FWidgets.clear();
    auto* page = new QWidget;
    auto* pl = new QVBoxLayout(page);
    pl->setContentsMargins(0, 0, 8, 0);
    QGroupBox* box = nullptr;
    QFormLayout* form = nullptr;
    // The first shown option always opens a box because form is still null. After that, a new box
    // starts whenever the group name differs from the previous option's, so a group that reappears
    // later gets a second box.
    QString group = QStringLiteral("\x01");
    const bool advanced = cbShowAdvanced->isChecked();
    for (const TScanOption& o : FOptions) {
        // Group headers and nameless entries get no control, and advanced options appear only
        // while the checkbox is on.
        if (o.Type == SANE_TYPE_GROUP || o.Name.empty())
            continue;
        if (o.Advanced() && !advanced)
            continue;
        // An option the device does not let the program see is left out.
        if (!(o.Cap & SANE_CAP_SOFT_DETECT) && o.Type != SANE_TYPE_BUTTON && !o.Settable())
            continue;
        const QString g = QString::fromStdString(o.Group);
        if (!form || g != group) {
            group = g;
            box = new QGroupBox(g, page);
            form = new QFormLayout(box);
            form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
            form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
            pl->addWidget(box);
        }
        QString value;
        // A value is read only for active, readable options that are not buttons; a failed read
        // leaves the control empty.
        if (o.Active() && o.Type != SANE_TYPE_BUTTON && (o.Cap & SANE_CAP_SOFT_DETECT)) {
            try {
                value = QString::fromStdString(FAccess.OptionText(o.Name));
            } catch (...) {
                // Shown without a value.
            }
        }
        QWidget* control = MakeControl(o, value, box);
        // A long list entry must not widen the form beyond the dialog.
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            combo->setMinimumContentsLength(16);
        }
        control->setObjectName(QString::fromStdString(o.Name));
        control->setToolTip(QString::fromStdString(o.Desc));
        // Inactive or read-only options stay visible but cannot be used; the label follows only
        // the active state.
        control->setEnabled(o.Active() && o.Settable());
        FWidgets.insert(control->objectName(), control);
        // Booleans and buttons carry their title on the control itself, so they take a row without
        // a label.
        if (o.Type == SANE_TYPE_BUTTON || o.Type == SANE_TYPE_BOOL) {
            form->addRow(QString(), control);
        } else {
            auto* label = new QLabel(QString::fromStdString(o.Title) + QLatin1Char(':'), box);
            label->setToolTip(QString::fromStdString(o.Desc));
            label->setEnabled(o.Active());
            form->addRow(label, control);
        }
    }
    pl->addStretch(1);
    // takeWidget hands back the previous page, which is null on the first build; deleting it
    // destroys every old control at once.
    delete sbOptions->takeWidget();
    sbOptions->setWidget(page);
    FBuilding = false;
    sbOptions->verticalScrollBar()->setValue(scroll);
}

// Chooses the control from the option's type and constraint; every control sends its new value in
// text form to Apply under the option's name.
QWidget* TfrmScannerOptions::MakeControl(const TScanOption& o, const QString& value, QWidget* parent)
{
    const QString name = QString::fromStdString(o.Name);
    switch (o.Type) {
    case SANE_TYPE_BOOL: {
        auto* c = new QCheckBox(QString::fromStdString(o.Title), parent);
        // Booleans travel as "yes" and "no"; any other text read from the device leaves the box
        // unchecked.
        c->setChecked(value == QLatin1String("yes"));
        connect(c, &QCheckBox::toggled, this,
                [this, name](bool on) { Apply(name, on ? QStringLiteral("yes") : QStringLiteral("no")); });
        return c;
    }
    case SANE_TYPE_BUTTON: {
        auto* b = new QPushButton(QString::fromStdString(o.Title), parent);
        // A press carries no value, so it goes straight to PressButton and then queues a reload,
        // as Apply does.
        connect(b, &QPushButton::clicked, this, [this, name] {
            try {
                FAccess.PressButton(name.toStdString());
            } catch (...) {
                ShowFailure(std::current_exception());
            }
            QTimer::singleShot(0, this, [this] { Reload(); });
        });
        return b;
    }
    case SANE_TYPE_STRING:
        if (o.Constraint == SANE_CONSTRAINT_STRING_LIST) {
            auto* c = new QComboBox(parent);
            for (const std::string& s : o.Strings)
                c->addItem(QString::fromStdString(s));
            // findText returns -1 when the current value is not in the list, which leaves the box
            // with nothing selected.
            c->setCurrentIndex(c->findText(value));
            connect(c, &QComboBox::textActivated, this, [this, name](const QString& t) { Apply(name, t); });
            return c;
        } else {
            auto* e = new QLineEdit(value, parent);
            // editingFinished also fires on focus loss, and isModified keeps untouched text from
            // being sent again.
            connect(e, &QLineEdit::editingFinished, this, [this, name, e] {
                if (e->isModified())
                    Apply(name, e->text());
            });
            return e;
        }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED:
    default:
        break;
    }
    // Numbers.
    if (o.Count() > 1) {
        auto* e = new QLineEdit(value, parent);
        connect(e, &QLineEdit::editingFinished, this, [this, name, e] {
            if (e->isModified())
                Apply(name, e->text());
        });
        return e;
    }
    const SANE_Value_Type type = o.Type;
    if (o.Constraint == SANE_CONSTRAINT_WORD_LIST) {
        auto* c = new QComboBox(parent);
        for (double w : o.Words)
            c->addItem(NumberText(w, type) + UnitSuffix(o.Unit), NumberText(w, type));
        int current = -1;
        bool ok = false;
        const double v = value.toDouble(&ok);
        // The current entry is the word within 1e-6 of the value read; an unreadable value leaves
        // no entry selected.
        for (int i = 0; ok && i < int(o.Words.size()); ++i)
            if (std::fabs(o.Words[i] - v) < 1e-6)
                current = i;
        c->setCurrentIndex(current);
        // activated fires only on a user's choice, so setting the index above sends nothing.
        connect(c, &QComboBox::activated, this, [this, name, c](int i) { Apply(name, c->itemData(i).toString()); });
        return c;
    }
    const bool range = o.Constraint == SANE_CONSTRAINT_RANGE;
    // Without a range constraint the spin box spans the whole int range; the step follows the
    // quantization only when it is at least 1.
    if (type == SANE_TYPE_INT) {
        auto* s = new QSpinBox(parent);
        s->setRange(range ? int(o.Min) : std::numeric_limits<int>::min(),
                    range ? int(o.Max) : std::numeric_limits<int>::max());
        if (range && o.Quant >= 1)
            s->setSingleStep(int(o.Quant));
        s->setSuffix(UnitSuffix(o.Unit));
        // With keyboard tracking off, valueChanged fires when typing is confirmed rather than on
        // every keystroke, so half-typed numbers never reach the device.
        s->setKeyboardTracking(false);
        // The value is set before the signal is connected; an empty or unreadable value becomes 0
        // and is clamped into the range.
        s->setValue(value.toInt());
        s->setMinimumWidth(110);
        connect(s, &QSpinBox::valueChanged, this, [this, name](int v) { Apply(name, QString::number(v)); });
        return s;
    }
    auto* s = new QDoubleSpinBox(parent);
    s->setDecimals(Decimals(o));
    // Unconstrained fixed-point values get the span of SANE's 16.16 fixed-point type.
    s->setRange(range ? o.Min : -32768.0, range ? o.Max : 32767.9999);
    if (range && o.Quant > 0)
        s->setSingleStep(o.Quant);
    s->setSuffix(UnitSuffix(o.Unit));
    s->setKeyboardTracking(false);
    s->setValue(value.toDouble());
    s->setMinimumWidth(110);
    // Values go out with four decimals, so 12.5 is sent as "12.5000".
    connect(s, &QDoubleSpinBox::valueChanged, this,
            [this, name](double v) { Apply(name, QString::number(v, 'f', 4)); });
    return s;
}
