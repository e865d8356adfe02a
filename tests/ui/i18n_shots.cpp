// Screenshots of the options dialog, the language editor and picker, the
// about box, a message box and the main window in every shipped language,
// for a person to look at (run under xvfb-run):
//   i18n_shots <folder for the PNGs>
// It also lists every button, label and check box whose text needs more
// room than it has, so cut-off texts are found without looking.
#include "TDataModule1.h"
#include "TLocalizer.h"
#include "TMessageDlg.h"
#include "TfrmAbout.h"
#include "TfrmLang.h"
#include "TfrmOptions.h"
#include "TfrmSelectLang.h"
#include "TQtTranslations.h"
#include "TOpenImageDialog.h"
#include "TSaveCard.h"
#include "TfrmSaveAs.h"
#include "TVelmaroApplication.h"
#include "Tmain.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QStackedWidget>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

int Problems = 0;

// Texts that do not fit: a widget narrower than its text needs.
void CheckFit(QWidget* root, const QString& where)
{
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            text = b->text();
        else if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && l->pixmap().isNull())
            text = l->text();
        if (text.isEmpty())
            continue;
        if (w->width() < w->sizeHint().width() || w->height() < w->minimumSizeHint().height()) {
            std::printf("CUT %s: \"%s\" has %dx%d, needs %dx%d\n", qPrintable(where), qPrintable(text), w->width(),
                        w->height(), w->sizeHint().width(), w->minimumSizeHint().height());
            ++Problems;
        }
    }
}

void Shot(QWidget* w, const QString& folder, const QString& name)
{
    w->show();
    QCoreApplication::processEvents();
    CheckFit(w, name);
    w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

int main(int argc, char** argv)
{
    TVelmaroApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QTemporaryDir config, data;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    qputenv("VELMARO_INSTALL_DIR", VELMARO_SOURCE_DIR);

    TDataModule1 module;
    auto mainWindow = std::make_unique<Tmain>(module);
    Tmain& main = *mainWindow;
    main.resize(1212, 729);
    TmdVelmaroWorkValue& wv = main.WorkValue();
    const char* languages[] = {"ENGLISH", "GERMAN", "FRENCH", "SPANISH", "ITALIAN", "RUSSIAN", "PORTUGUESE"};
    for (const char* lang : languages) {
        const QString l = QString::fromLatin1(lang).toLower();
        wv.SetCurLang(QString::fromLatin1(lang));
        main.RefreshGoLocalize();
        TQtTranslations::Apply(wv.CurLang());
        TMessageDlg::ResetStandardTexts();
        TMessageDlg::ChangeStandartMessage();
        // Every card of the card panel.
        const char* cards[] = {"scan", "open", "save", "edit", "brush"};
        for (int c = 0; c < int(std::size(cards)); ++c) {
            main.CardPanel->setCurrentIndex(c);
            Shot(&main, out, l + QStringLiteral("-main-") + QString::fromLatin1(cards[c]));
        }
        {
            TfrmOptions options(wv, &main);
            options.cbLang->setCurrentIndex(options.cbLang->findText(QString::fromLatin1(lang)));
            Shot(&options, out, l + QStringLiteral("-options"));
        }
        {
            TfrmSaveAs save(wv, main, main.FSaveCard->Model(), &main);
            Shot(&save, out, l + QStringLiteral("-save"));
        }
        {
            TOpenImageDialog open(&main);
            Shot(&open, out, l + QStringLiteral("-open"));
        }
        {
            TfrmAbout about(wv, &main);
            Shot(&about, out, l + QStringLiteral("-about"));
        }
        // Message boxes are modal: each is grabbed from inside its loop.
        auto grabBox = [&](const QString& name) {
            QTimer::singleShot(50, [&, name] {
                if (auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    Shot(b, out, l + name);
                    b->done(0);
                }
            });
        };
        grabBox(QStringLiteral("-unsaved"));
        TMessageDlg::Show(&main, TMsgDlgType::Confirmation, LocalizeText(QStringLiteral("UnsavedScannedPages")),
                          QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        grabBox(QStringLiteral("-buttons"));
        TMessageDlg::Show(&main, TMsgDlgType::Warning, LocalizeText(QStringLiteral("msgDeleteAllDocs")),
                          QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll | QMessageBox::NoToAll |
                              QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
    }
    // The editor and the picker are not localized: once.
    wv.SetCurLang(QStringLiteral("RUSSIAN"));
    {
        TfrmLang editor(wv, &main);
        Shot(&editor, out, QStringLiteral("editor"));
    }
    {
        TfrmSelectLang picker(&main);
        Shot(&picker, out, QStringLiteral("picker"));
    }
    std::printf("%d texts do not fit\n", Problems);
    mainWindow.reset();
    module.DataModuleDestroy();
    return Problems ? 1 : 0;
}
