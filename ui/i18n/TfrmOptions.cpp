#include "TfrmOptions.h"

#include "LanguageFolder.h"
#include "TLocalizer.h"
#include "TProductAddresses.h"
#include "TQtTranslations.h"
#include "TfrmLang.h"
#include "TmdVelmaroWorkValue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

TfrmOptions::TfrmOptions(TmdVelmaroWorkValue& wv, QWidget* parent, const QString& languageFolder)
    : QDialog(parent), FWorkValue(wv), FLangFolder(languageFolder.isEmpty() ? LanguageFolder() : languageFolder)
{
    setObjectName(QStringLiteral("frmOptions"));
    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    lstPages = new QListWidget(this);
    lstPages->setIconSize(QSize(24, 24));
    lstPages->setFixedWidth(150);
    tiOption = new QListWidgetItem(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QString(), lstPages);
    tiOption->setSizeHint(QSize(0, 40));
    lstPages->setCurrentItem(tiOption);
    body->addWidget(lstPages);

    auto* page = new QWidget(this);
    auto* pl = new QVBoxLayout(page);
    pl->setContentsMargins(12, 4, 4, 4);
    auto* langRow = new QHBoxLayout;
    lbLang = new QLabel(page);
    cbLang = new QComboBox(page);
    cbLang->setObjectName(QStringLiteral("cbLang"));
    cbLang->setMinimumWidth(200);
    lbLang->setBuddy(cbLang);
    langRow->addWidget(lbLang);
    langRow->addWidget(cbLang, 1);
    pl->addLayout(langRow);
    cbCheckNewVersion = new QCheckBox(page);
    pl->addWidget(cbCheckNewVersion);
    btnNewEditLang = new QPushButton(page);
    auto* editRow = new QHBoxLayout;
    editRow->addWidget(btnNewEditLang);
    editRow->addStretch(1);
    pl->addLayout(editRow);
    pl->addStretch(1);
    body->addWidget(page, 1);
    outer->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button1->setDefault(true);
    btnCancel = new QPushButton(this);
    buttons->addWidget(Button1);
    buttons->addWidget(btnCancel);
    outer->addLayout(buttons);

    RunEditor = [](TfrmLang& editor) { editor.exec(); };
    connect(cbLang, &QComboBox::activated, this, [this] { cbLangChange(); });
    connect(btnNewEditLang, &QPushButton::clicked, this, &TfrmOptions::btnNewEditLangClick);
    connect(Button1, &QPushButton::clicked, this, &TfrmOptions::Button1Click);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // FormCreate
    ReadParams();
    GoLocalize();
    resize(520, 240);
}

void TfrmOptions::LoadListLang()
{
    cbLang->clear();
    QStringList names;
    for (const QString& n : LanguageNamesInFolder(FLangFolder, Localizer()))
        names.append(n.toUpper());
    names.sort();
    cbLang->addItems(names);
}

void TfrmOptions::ReadParams()
{
    LoadListLang();
    const TParamsList& ini = FWorkValue.paramsINI();
    QString lang = ini.Values(QStringLiteral("lang"));
    if (lang.isEmpty())
        lang = QStringLiteral("english");
    cbCheckNewVersion->setChecked(
        ini.Values(TProductAddresses::CheckKey).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    cbLang->setCurrentIndex(cbLang->findText(lang.toUpper(), Qt::MatchFixedString));
    FWorkValue.SetLangApp(lang);
}

void TfrmOptions::cbLangChange()
{
    FWorkValue.SetCurLang(cbLang->currentText().toUpper());
    LoadLanguage(FWorkValue.CurLang());
    TQtTranslations::Apply(FWorkValue.CurLang());
    GoLocalize();
    if (QObject* owner = FWorkValue.Owner()) {
        QEvent e(ReLocalizeEvent);
        QCoreApplication::sendEvent(owner, &e);
    }
}

void TfrmOptions::btnNewEditLangClick()
{
    {
        TfrmLang editor(FWorkValue, this, FLangFolder);
        RunEditor(editor);
    }
    // The editor left the table at the English entries.
    cbLangChange();
}

void TfrmOptions::WriteParams()
{
    TParamsList& ini = FWorkValue.paramsINI();
    const QString lang = cbLang->currentText();
    // An empty name removes the key, so the next start falls back to English.
    ini.SetValues(QStringLiteral("lang"), lang);
    FWorkValue.SetLangApp(lang);
    LoadLanguage(FWorkValue.CurLang());
    ini.SetValues(TProductAddresses::CheckKey,
                  cbCheckNewVersion->isChecked() ? QStringLiteral("true") : QStringLiteral("false"));
    FWorkValue.SetCheck_newVersion(cbCheckNewVersion->isChecked());
}

void TfrmOptions::Button1Click()
{
    WriteParams();
    accept();
}

void TfrmOptions::GoLocalize()
{
    lbLang->setText(LocalizeText(QStringLiteral("lbSetupLang")));
    btnCancel->setText(LocalizeText(QStringLiteral("btnSetupCancel")));
    setWindowTitle(LocalizeText(QStringLiteral("frmSetupCaption")));
    cbCheckNewVersion->setText(LocalizeText(QStringLiteral("cbCheckNewVersion")));
    btnNewEditLang->setText(LocalizeText(QStringLiteral("btnNewEditLang")));
    tiOption->setText(LocalizeText(QStringLiteral("tiOption")));
}
