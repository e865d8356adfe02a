#include "TfrmSelectLang.h"

#include "TLocalizer.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

QStringList TfrmSelectLang::Items(const TLocalizer& table)
{
    // Names that read better than their list spelling.
    const QHash<QString, QString> spelled = {
        {QStringLiteral("zh"), QStringLiteral("Chinese (Simplified)")},
        {QStringLiteral("tw"), QStringLiteral("Chinese (Traditional)")},
        {QStringLiteral("cu"), QStringLiteral("Church Slavic")},
        {QStringLiteral("kk"), QStringLiteral("Kazakh+")},
    };
    QStringList items;
    for (const TLanguageCode& c : table.LanguageCodes()) {
        if (c.Code == QLatin1String("ab"))
            continue;
        QString name = spelled.value(c.Code, c.Name);
        name.replace(QLatin1Char('_'), QLatin1Char(' '));
        items.append(c.Code + QStringLiteral("  ") + name);
    }
    return items;
}

TfrmSelectLang::TfrmSelectLang(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectLang"));
    setWindowTitle(QStringLiteral("Select Language"));
    auto* l = new QVBoxLayout(this);
    auto* lbLang = new QLabel(QStringLiteral("Select Language for Localization:"), this);
    l->addWidget(lbLang);
    cbSelectLanguage = new QComboBox(this);
    cbSelectLanguage->setEditable(true);
    cbSelectLanguage->setInsertPolicy(QComboBox::NoInsert);
    cbSelectLanguage->addItems(Items(Localizer()));
    cbSelectLanguage->setCurrentIndex(-1);
    cbSelectLanguage->setMinimumWidth(260);
    l->addWidget(cbSelectLanguage);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    l->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TfrmSelectLang::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    ShowMessage = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };
    setFixedSize(sizeHint());
}

void TfrmSelectLang::Button1Click()
{
    const QString text = cbSelectLanguage->currentText();
    if (text.isEmpty()) {
        ShowMessage(LocalizeText(QStringLiteral("LanguageIsEmptySelectLanguage")));
        return;
    }
    FCode = text.left(2);
    accept();
}
