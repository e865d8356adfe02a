#include "TMessageDlg.h"

#include "StandardDialogTexts.h"
#include "TLocalizer.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QHash>
#include <QPushButton>

namespace {

// Built-in English texts, replaced key by key by ChangeStandartMessage.
QHash<QString, QString>& Texts()
{
    static QHash<QString, QString> texts = [] {
        QHash<QString, QString> t;
        const TLocalizer builtIn;
        for (const QString& key : StandardDialogKeys())
            t.insert(key, builtIn.LocalizeText(key));
        return t;
    }();
    return texts;
}

struct TButtonKey {
    QMessageBox::StandardButton Button;
    const char* MessageKey;   // in a message box
    const char* DialogKey;    // in other dialogs (nullptr: the message-box text)
};

constexpr TButtonKey ButtonKeys[] = {
    {QMessageBox::Ok, "SMsgDlgOK", "SOKButton"},
    {QMessageBox::Cancel, "SMsgDlgCancel", "SCancelButton"},
    {QMessageBox::Yes, "SMsgDlgYes", "SYesButton"},
    {QMessageBox::No, "SMsgDlgNo", "SNoButton"},
    {QMessageBox::Help, "SMsgDlgHelp", "SHelpButton"},
    {QMessageBox::Close, "SMsgDlgClose", "SCloseButton"},
    {QMessageBox::Ignore, "SMsgDlgIgnore", "SIgnoreButton"},
    {QMessageBox::Abort, "SMsgDlgAbort", nullptr},
    {QMessageBox::Retry, "SMsgDlgRetry", nullptr},
    {QMessageBox::YesToAll, "SMsgDlgYesToAll", nullptr},
    {QMessageBox::NoToAll, "SMsgDlgNoToAll", nullptr},
};

} // namespace

QString TMessageDlg::StandardText(const QString& key)
{
    const auto it = Texts().constFind(key);
    if (it != Texts().constEnd())
        return *it;
    // Keys outside the 24 (SMsgDlgClose) come straight from the table.
    return LocalizeText(key);
}

void TMessageDlg::ChangeStandartMessage()
{
    for (const auto& [key, text] : StandardDialogTexts())
        Texts().insert(key, text);
}

void TMessageDlg::ResetStandardTexts()
{
    const TLocalizer builtIn;
    for (const QString& key : StandardDialogKeys())
        Texts().insert(key, builtIn.LocalizeText(key));
}

QMessageBox::StandardButton TMessageDlg::Show(QWidget* parent, TMsgDlgType type, const QString& text,
                                              QMessageBox::StandardButtons buttons)
{
    QMessageBox box(parent);
    switch (type) {
    case TMsgDlgType::Warning:
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle(StandardText("SMsgDlgWarning"));
        break;
    case TMsgDlgType::Error:
        box.setIcon(QMessageBox::Critical);
        box.setWindowTitle(StandardText("SMsgDlgError"));
        break;
    case TMsgDlgType::Information:
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle(StandardText("SMsgDlgInformation"));
        break;
    case TMsgDlgType::Confirmation:
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(StandardText("SMsgDlgConfirm"));
        break;
    }
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    box.setStandardButtons(buttons);
    for (const TButtonKey& b : ButtonKeys)
        if (QAbstractButton* button = box.button(b.Button))
            button->setText(StandardText(b.MessageKey));
    // Save and Discard have no standard dialog text; theirs come from the table.
    if (QAbstractButton* button = box.button(QMessageBox::Save))
        button->setText(LocalizeText(QStringLiteral("btnUnsavedSave")));
    if (QAbstractButton* button = box.button(QMessageBox::Discard))
        button->setText(LocalizeText(QStringLiteral("btnUnsavedDiscard")));
    return QMessageBox::StandardButton(box.exec());
}

void TMessageDlg::Error(QWidget* parent, const QString& key, const QString& detail)
{
    Show(parent, TMsgDlgType::Error, LocalizeText(key) + detail, QMessageBox::Ok);
}

bool TMessageDlg::Confirm(QWidget* parent, const QString& key)
{
    return Show(parent, TMsgDlgType::Confirmation, LocalizeText(key), QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void TMessageDlg::ApplyStandardButtons(QDialogButtonBox* box)
{
    for (const TButtonKey& b : ButtonKeys)
        if (QPushButton* button = box->button(QDialogButtonBox::StandardButton(int(b.Button))))
            button->setText(StandardText(b.DialogKey ? b.DialogKey : b.MessageKey));
}
