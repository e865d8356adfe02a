#pragma once
// The options dialog: the interface language (from the language files in the
// install folder), the start-up check for a new version, and the language
// editor. Choosing a language applies it at once to this dialog and to the
// main window; OK stores the choices in the settings.
#include <QDialog>
#include <QEvent>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TfrmLang;
class TmdVelmaroWorkValue;

class TfrmOptions : public QDialog {
    Q_OBJECT
public:
    // Sent to the settings object's owner (the main window) after the
    // language changed; it is handled before the dialog goes on.
    static const QEvent::Type ReLocalizeEvent = QEvent::Type(QEvent::User + 103);

    // languageFolder: where the language files are (empty: the install
    // folder's "Lang/").
    explicit TfrmOptions(TmdVelmaroWorkValue& wv, QWidget* parent = nullptr, const QString& languageFolder = {});

    void ReadParams();
    void LoadListLang();
    // The user selected a language in cbLang.
    void cbLangChange();
    void btnNewEditLangClick();
    // OK: WriteParams, then the dialog closes with the result OK.
    void Button1Click();
    void WriteParams();
    void GoLocalize();

    // Shows the language editor modally (tests replace it).
    std::function<void(TfrmLang&)> RunEditor;

    QListWidget* lstPages = nullptr;
    QListWidgetItem* tiOption = nullptr;
    QLabel* lbLang = nullptr;
    QComboBox* cbLang = nullptr;
    QCheckBox* cbCheckNewVersion = nullptr;
    QPushButton* btnNewEditLang = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    TmdVelmaroWorkValue& FWorkValue;
    QString FLangFolder;
};
