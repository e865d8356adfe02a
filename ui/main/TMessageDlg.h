#pragma once
// Every message box of the program is built here. Captions and button texts
// are the standard dialog texts of the string table as ChangeStandartMessage
// took them (English until then); message texts are the localized text of a
// key, directly followed by the error's own message where there is one.
//
// User-interface thread only.
#include <QMessageBox>
#include <QString>

class QDialogButtonBox;

enum class TMsgDlgType { Warning, Error, Information, Confirmation };

class TMessageDlg {
public:
    // Shows a modal box and returns the button pressed. buttons: any of Ok,
    // Cancel, Yes, No, Abort, Retry, Ignore, YesToAll, NoToAll, Help,
    // Save, Discard.
    static QMessageBox::StandardButton Show(QWidget* parent, TMsgDlgType type, const QString& text,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    // An error box with OK: LocalizeText(key) followed by detail.
    static void Error(QWidget* parent, const QString& key, const QString& detail = {});
    // A confirmation box with Yes and No for LocalizeText(key); true on Yes.
    static bool Confirm(QWidget* parent, const QString& key);

    // Takes the 24 standard dialog texts whose localized text is not blank
    // from the current string table; they stay for the rest of the run
    // (others keep their previous text).
    static void ChangeStandartMessage();
    // The text now used for a standard key ("SMsgDlgYes" ...).
    static QString StandardText(const QString& key);
    // Gives the standard buttons of another dialog (OK, Cancel, Yes, No,
    // Help, Close, Ignore) the SOKButton ... SIgnoreButton texts.
    static void ApplyStandardButtons(QDialogButtonBox* box);
    // Back to the built-in English texts (tests).
    static void ResetStandardTexts();
};
