#pragma once
// The language picker of the language editor: every language code but "ab"
// as "code  Name"; OK gives the code (the first two characters of the text).
// Not localized: it shows the English texts of its design.
#include <QDialog>

#include <functional>

class QComboBox;
class QPushButton;
class TLocalizer;

class TfrmSelectLang : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectLang(QWidget* parent = nullptr);

    // The 185 items: "en  English", "zh  Chinese (Simplified)", ...
    static QStringList Items(const TLocalizer& table);

    // OK: an empty text shows "[Language] is empty. Select language!" and
    // keeps the picker open; otherwise the picker closes with the code.
    void Button1Click();
    QString Code() const { return FCode; }

    // Shows a message (a warning box unless replaced, for tests).
    std::function<void(const QString&)> ShowMessage;

    QComboBox* cbSelectLanguage = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

private:
    QString FCode;
};
