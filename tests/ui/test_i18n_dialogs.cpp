// The options dialog with its language list and re-localization of the main
// window, the language editor (grid, loading, new language, saving with its
// fallbacks), the language picker and the about box. Each test has its own
// settings, data and install folders.
#include "LanguageFolder.h"
#include "MainWindowTestSupport.h"
#include "TDataModule1.h"
#include "TLanguageFile.h"
#include "TLocalizer.h"
#include "TMessageDlg.h"
#include "TextFile.h"
#include "TfrmAbout.h"
#include "TfrmLang.h"
#include "TfrmOptions.h"
#include "TfrmSelectLang.h"
#include "TQtTranslations.h"
#include "Tmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A few German and Russian texts, as a translator's files would hold them.
const QByteArray German = "\xEF\xBB\xBF//frmSetup\r\nlbSetupLang='Sprache'\r\nfrmSetupCaption='Optionen'\r\n"
                          "btnSetupCancel='Abbrechen'\r\nwdgItemOption='Einstellungen'\r\nbtnToUp='Nach oben'\r\n";
const QByteArray Russian = "\xEF\xBB\xBFlbSetupLang='\xD0\xaf\xD0\xb7\xD1\x8b\xD0\xba'\r\nbtnSave='\xD0\xA1\xD0\xbe"
                           "\xD1\x85\xD1\x80\xD0\xb0\xD0\xbd\xD0\xb8\xD1\x82\xD1\x8c'\r\n";

QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

} // namespace

class TestI18nDialogs : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void optionsListsLanguageFiles();
    void optionsSelectGermanRelabelsBeforeOk();
    void optionsCancelKeepsLanguageForTheRun();
    void optionsOkWritesKeys_data();
    void optionsOkWritesKeys();
    void optionsOpenFromSideBar();

    void pickerItemsAndOk();
    void editorGridAndRussian();
    void editorTypedTranslationRoundTrips();
    void editorNewLanguage();
    void editorReadOnlyFolderFallsBack();

    void aboutBox();

private:
    void Start();
    QString LangDir() const { return FInstallDir->path() + "/Lang/"; }

    std::unique_ptr<QTemporaryDir> FConfigDir;
    std::unique_ptr<QTemporaryDir> FDataDir;
    std::unique_ptr<QTemporaryDir> FInstallDir;
    std::unique_ptr<TDataModule1> FModule;
    std::unique_ptr<Tmain> FMain;
};

void TestI18nDialogs::init()
{
    MakeWindowTestFolders(FConfigDir, FDataDir, FInstallDir);
    QDir(FInstallDir->path()).mkpath("Lang");
    WriteFile(LangDir() + "language.en", "");
    WriteFile(LangDir() + "language.de", German);
    WriteFile(LangDir() + "language.ru", Russian);
}

void TestI18nDialogs::cleanup()
{
    StopMainWindow(FModule, FMain);
    LoadDefaultLocalize();
    TQtTranslations::Apply("english");
}

void TestI18nDialogs::Start()
{
    QVERIFY(StartMainWindow(FModule, FMain));
}

void TestI18nDialogs::optionsListsLanguageFiles()
{
    // A stray backup counts as Bashkir ("ba"), an unknown code is left out
    // and two files for one code list the name twice.
    WriteFile(LangDir() + "language.en.bak", "");
    WriteFile(LangDir() + "language.xx", "");
    WriteFile(LangDir() + "language.rus", "");
    Start();
    FMain->WorkValue().paramsINI().SetValues("lang", "russian");
    TfrmOptions options(FMain->WorkValue(), FMain.get());
    QCOMPARE(Items(options.cbLang), QStringList({"BASHKIR", "ENGLISH", "GERMAN", "RUSSIAN", "RUSSIAN"}));
    QCOMPARE(options.cbLang->currentText(), QString("RUSSIAN"));
    QCOMPARE(FMain->WorkValue().LangApp(), QString("russian"));
    // A stored language without a file selects nothing.
    FMain->WorkValue().paramsINI().SetValues("lang", "French");
    TfrmOptions none(FMain->WorkValue(), FMain.get());
    QCOMPARE(none.cbLang->currentIndex(), -1);
}

void TestI18nDialogs::optionsSelectGermanRelabelsBeforeOk()
{
    Start();
    TfrmOptions options(FMain->WorkValue(), FMain.get());
    QCOMPARE(options.windowTitle(), QString("Options"));
    options.cbLang->setCurrentIndex(options.cbLang->findText("GERMAN"));
    emit options.cbLang->activated(options.cbLang->currentIndex());
    QCOMPARE(FMain->WorkValue().CurLang(), QString("GERMAN"));
    QCOMPARE(options.windowTitle(), QString("Optionen"));
    QCOMPARE(options.lbLang->text(), QString("Sprache"));
    QCOMPARE(options.btnCancel->text(), QString("Abbrechen"));
    // A key the file lacks keeps its English text.
    QCOMPARE(options.cbCheckNewVersion->text(), QString("Check for VELMARO updates"));
    QCOMPARE(FMain->AdvVerticalPolyList2->item(Tmain::ItemOption)->text(), QString("Einstellungen"));
    QCOMPARE(FMain->btnToUp->toolTip(), QString("Nach oben"));
    // Qt's own texts follow when its translations are installed.
    if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm"))
        QCOMPARE(QCoreApplication::translate("QFileSystemModel", "Date Modified"), QString::fromUtf8("Änderungsdatum"));
    else
        qWarning("qt6-translations-l10n is not installed: Qt's own texts not checked");
    // Nothing is stored before OK.
    QCOMPARE(FMain->WorkValue().paramsINI().Values("lang"), QString("english"));
}

void TestI18nDialogs::optionsCancelKeepsLanguageForTheRun()
{
    Start();
    {
        TfrmOptions options(FMain->WorkValue(), FMain.get());
        options.show();
        options.cbLang->setCurrentIndex(options.cbLang->findText("GERMAN"));
        emit options.cbLang->activated(options.cbLang->currentIndex());
        QTest::keyClick(&options, Qt::Key_Escape);
        QCOMPARE(options.result(), int(QDialog::Rejected));
    }
    QCOMPARE(FMain->WorkValue().CurLang(), QString("GERMAN"));
    QCOMPARE(LocalizeText("lbSetupLang"), QString("Sprache"));
    QCOMPARE(FMain->WorkValue().paramsINI().Values("lang"), QString("english"));
    QCOMPARE(FMain->WorkValue().paramsINI().Values("check_newversion"), QString());
}

void TestI18nDialogs::optionsOkWritesKeys_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("written");
    QTest::newRow("true") << "true" << true << "true";
    QTest::newRow("upper case TRUE reads as checked") << "TRUE" << true << "true";
    QTest::newRow("false") << "false" << false << "false";
    QTest::newRow("absent") << "" << false << "false";
    QTest::newRow("other text") << "yes" << false << "false";
}

void TestI18nDialogs::optionsOkWritesKeys()
{
    QFETCH(QString, stored);
    QFETCH(bool, checked);
    QFETCH(QString, written);
    Start();
    TParamsList& ini = FMain->WorkValue().paramsINI();
    ini.SetValues("check_newversion", stored);
    TfrmOptions options(FMain->WorkValue(), FMain.get());
    QCOMPARE(options.cbCheckNewVersion->isChecked(), checked);
    options.cbLang->setCurrentIndex(options.cbLang->findText("RUSSIAN"));
    emit options.cbLang->activated(options.cbLang->currentIndex());
    options.Button1->click();
    QCOMPARE(options.result(), int(QDialog::Accepted));
    QCOMPARE(ini.Values("check_newversion"), written);
    QCOMPARE(ini.Values("lang"), QString("RUSSIAN"));
    QCOMPARE(FMain->WorkValue().LangApp(), QString("RUSSIAN"));
    QCOMPARE(FMain->WorkValue().Check_newVersion(), checked);
    // "TRUE" showed the box checked, but the start-up check did not run.
    QVERIFY(FMain->WorkValue().FooterNewVersion().isEmpty());

    // No selection removes "lang".
    TfrmOptions empty(FMain->WorkValue(), FMain.get(), FInstallDir->path() + "/nothing/");
    QCOMPARE(empty.cbLang->count(), 0);
    empty.Button1->click();
    QCOMPARE(ini.IndexOfName("lang"), -1);
}

void TestI18nDialogs::optionsOpenFromSideBar()
{
    Start();
    QStringList seen;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            seen.append(d->metaObject()->className() + QString(":") + d->windowTitle());
            d->reject();
        }
    });
    closer.start(20);
    QListWidget* bar = FMain->AdvVerticalPolyList2;
    const QRect option = bar->visualItemRect(bar->item(Tmain::ItemOption));
    QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, option.center());
    const QRect about = bar->visualItemRect(bar->item(Tmain::ItemAbout));
    QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, about.center());
    QCOMPARE(seen, QStringList({"TfrmOptions:Options", "TfrmAbout:About"}));
    // Click items leave the mark on the card on show.
    QCOMPARE(FMain->MarkedSideItem(), int(Tmain::ItemOpen));
}

void TestI18nDialogs::pickerItemsAndOk()
{
    const QStringList items = TfrmSelectLang::Items(Localizer());
    QCOMPARE(items.size(), 185);
    QCOMPARE(items.first(), QString("aa  Afar"));
    QVERIFY(!items.contains("ab  Abkhazian"));
    for (const char* spelled : {"zh  Chinese (Simplified)", "tw  Chinese (Traditional)", "cu  Church Slavic",
                                "kk  Kazakh+", "gd  Scottish Gaelic", "nd  North Ndebele"})
        QVERIFY2(items.contains(spelled), spelled);

    TfrmSelectLang picker;
    QStringList messages;
    picker.ShowMessage = [&](const QString& m) { messages.append(m); };
    picker.show();
    picker.cbSelectLanguage->setEditText(QString());
    picker.Button1->click();
    QCOMPARE(messages, QStringList({"[Language] is empty. Select language!"}));
    QVERIFY(picker.isVisible());
    picker.cbSelectLanguage->setCurrentIndex(picker.cbSelectLanguage->findText("pt  Portuguese"));
    picker.Button1->click();
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(picker.Code(), QString("pt"));
}

void TestI18nDialogs::editorGridAndRussian()
{
    Start();
    FMain->WorkValue().SetCurLang("RUSSIAN");
    TfrmLang editor(FMain->WorkValue(), FMain.get());
    QCOMPARE(Items(editor.cbLang), QStringList({"German", "English", "Russian"}));
    QCOMPARE(editor.cbLang->currentText(), QString("Russian"));
    QCOMPARE(editor.StatusText(), "path: " + LangDir() + "language.ru");
    // Translations as written in the file, quotes included; missing ones empty and marked.
    QCOMPARE(editor.Translation("lbSetupLang"), QString::fromUtf8("'Язык'"));
    QCOMPARE(editor.Translation("btnPreview"), QString());
    QTreeWidgetItem* row = editor.RowOf("btnPreview");
    QCOMPARE(row->background(TfrmLang::ColTranslation).color(), editor.palette().toolTipBase().color());
    QVERIFY(editor.RowOf("lbSetupLang")->background(TfrmLang::ColTranslation).color() !=
            editor.palette().toolTipBase().color());
    // One heading per block, markers never rows, every other entry a row.
    int rows = 0, blocks = 0;
    for (const TLocalizeEntry& e : Localizer().LocalizeStrings())
        IsBlockMarker(e.Key) ? ++blocks : ++rows;
    QCOMPARE(editor.ASG->topLevelItemCount(), blocks);
    int shown = 0;
    for (int b = 0; b < editor.ASG->topLevelItemCount(); ++b)
        shown += editor.ASG->topLevelItem(b)->childCount();
    QCOMPARE(shown, rows);
    QCOMPARE(editor.ASG->topLevelItem(2)->text(0), QString("frmMain"));
    QCOMPARE(editor.RowOf("btnSave")->text(TfrmLang::ColEnglish), QString("'Save'"));
    QVERIFY(!editor.RowOf("BlockFRMfrmMain"));
    // Only the translation column takes an editor.
    const QModelIndex key = editor.ASG->indexFromItem(row, TfrmLang::ColKey);
    const QModelIndex tr = editor.ASG->indexFromItem(row, TfrmLang::ColTranslation);
    QStyleOptionViewItem opt;
    QVERIFY(!editor.ASG->itemDelegate()->createEditor(editor.ASG->viewport(), opt, key));
    QWidget* ed = editor.ASG->itemDelegate()->createEditor(editor.ASG->viewport(), opt, tr);
    QVERIFY(ed);
    delete ed;
    // While the editor is open the table holds the English entries.
    QCOMPARE(LocalizeText("lbSetupLang"), QString("Language"));
}

void TestI18nDialogs::editorTypedTranslationRoundTrips()
{
    Start();
    FMain->WorkValue().SetCurLang("german");
    TfrmLang editor(FMain->WorkValue(), FMain.get());
    QStringList opened;
    editor.OpenFolder = [&](const QString& f) { opened.append(f); };
    editor.SetTranslation("bntSaveCancel", "Don't save");
    editor.SetTranslation("btnSaveSaveAS", "'Speichern'");
    editor.SetTranslation("btnScan", "  Scannen  ");
    editor.SetTranslation("btnToUp", "");
    editor.Button1->click();
    QCOMPARE(editor.LastWrittenFile(), LangDir() + "language.de");
    QCOMPARE(opened, QStringList({QDir(LangDir()).absolutePath()}));
    const QByteArray bytes = ReadAll(LangDir() + "language.de");
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF//Localization\r\nAutorOfLocalization=\r\n//System\r\n"));
    QVERIFY(bytes.contains("\r\nbntSaveCancel='Don't save'\r\n"));
    QVERIFY(bytes.contains("\r\nbtnSaveSaveAS='Speichern'\r\n"));
    QVERIFY(bytes.contains("\r\nbtnScan='Scannen'\r\n"));
    QVERIFY(bytes.contains("\r\nbtnToUp=\r\n"));
    QVERIFY(bytes.contains("\r\nlbSetupLang='Sprache'\r\n"));  // loaded, kept
    QVERIFY(bytes.endsWith("\r\n"));
    // Read back by the string table.
    TLocalizer table;
    table.ApplyLanguageFile(TLanguageFile::FromBytes(bytes));
    QCOMPARE(table.LocalizeText("bntSaveCancel"), QString("Don't save"));
    QCOMPARE(table.LocalizeText("btnSaveSaveAS"), QString("Speichern"));
    QCOMPARE(table.LocalizeText("btnToUp"), QString("Move up"));
    // And by the editor again.
    editor.cbLangChange();
    QCOMPARE(editor.Translation("bntSaveCancel"), QString("'Don't save'"));
}

void TestI18nDialogs::editorNewLanguage()
{
    Start();
    TfrmLang editor(FMain->WorkValue(), FMain.get());
    QCOMPARE(editor.cbLang->currentText(), QString("English"));  // "english", letter case ignored
    QStringList messages;
    editor.ShowMessage = [&](const QString& m) { messages.append(m); };
    QString picked;
    editor.PickLanguage = [&] { return picked; };

    // Cancelled: nothing happens.
    editor.NewLocaClick();
    QCOMPARE(editor.cbLang->count(), 3);
    // An existing language is selected, not created again.
    picked = "ru";
    editor.NewLocaClick();
    QCOMPARE(editor.cbLang->currentText(), QString("Russian"));
    QCOMPARE(editor.cbLang->count(), 3);
    QCOMPARE(editor.Translation("lbSetupLang"), QString::fromUtf8("'Язык'"));
    // A new one gets an empty file and is selected, with no translations.
    picked = "pt";
    editor.NewLocaClick();
    QCOMPARE(editor.cbLang->currentText(), QString("Portuguese"));
    QCOMPARE(editor.cbLang->count(), 4);
    QVERIFY(QFileInfo::exists(LangDir() + "language.pt"));
    QCOMPARE(ReadAll(LangDir() + "language.pt"), QByteArray());
    QCOMPARE(editor.Translation("lbSetupLang"), QString());
    QCOMPARE(messages, QStringList());
    // An empty language box is refused.
    editor.cbLang->setEditText(QString());
    editor.cbLangChange();
    QCOMPARE(messages, QStringList({"[Language] is empty. Select language!"}));
}

namespace {
// File access as an ordinary user for the life of the object, so that a
// read-only folder is read-only even when the tests run as root (fsuid is
// per thread; the editor writes on this one).
class TAsOrdinaryUser {
public:
    TAsOrdinaryUser()
    {
        if (::geteuid() == 0) {
            ::setfsgid(65534);
            ::setfsuid(65534);
            FSwitched = true;
        }
    }
    ~TAsOrdinaryUser()
    {
        if (FSwitched) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }

private:
    bool FSwitched = false;
};

void OpenUp(const QString& path, QFile::Permissions p)
{
    QVERIFY(QFile::setPermissions(path, p));
}
} // namespace

void TestI18nDialogs::editorReadOnlyFolderFallsBack()
{
    Start();
    const QString tmp = FMain->WorkValue().Path_Tmp();
    const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                   QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                                   QFile::ExeOther;
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                        QFile::ReadOther | QFile::ExeOther;
    // Everyone may reach the folders; only the language folder is read-only.
    for (QDir d(tmp); d.absolutePath() != QDir::tempPath() && !d.isRoot(); d.cdUp())
        OpenUp(d.absolutePath(), all);
    OpenUp(FInstallDir->path(), readOnly);
    OpenUp(LangDir(), readOnly);
    QTemporaryDir other;
    OpenUp(other.path(), all);

    FMain->WorkValue().SetCurLang("GERMAN");
    const QByteArray before = ReadAll(LangDir() + "language.de");
    TfrmLang editor(FMain->WorkValue(), FMain.get());
    QStringList messages, opened;
    QString chosen;
    int browsed = 0;
    editor.ShowMessage = [&](const QString& m) { messages.append(m); };
    editor.BrowseFolder = [&] { ++browsed; return chosen; };
    editor.OpenFolder = [&](const QString& f) { opened.append(f); };
    editor.PickLanguage = [] { return QStringLiteral("it"); };
    editor.SetTranslation("btnScan", "Scannen");
    {
        TAsOrdinaryUser user;
        // A new language cannot be created there.
        editor.NewLocaClick();
        editor.CheckBox1->setChecked(false);
        editor.cbLang->setCurrentIndex(editor.cbLang->findText("German"));
        editor.cbLangChange();
        editor.SetTranslation("btnScan", "Scannen");
        // Cancelled folder choice: the tmp folder.
        editor.Button1->click();
        // A chosen folder.
        chosen = other.path();
        editor.CheckBox1->setChecked(true);
        editor.Button1->click();
    }
    QCOMPARE(messages.size(), 3);
    QCOMPARE(messages[0], QString("The file cannot be created (acces diened). Run the program with administrator rights"));
    QCOMPARE(messages[1], "There is no write access to the folder " + LangDir() +
                              "\nSave the localization to another folder. Select a folder to save");
    QCOMPARE(messages[2], messages[1]);
    QCOMPARE(editor.cbLang->findText("Italian"), -1);
    QCOMPARE(browsed, 2);
    QCOMPARE(ReadAll(LangDir() + "language.de"), before);
    QVERIFY(ReadAll(tmp + "language.de").contains("\r\nbtnScan='Scannen'\r\n"));
    QVERIFY(ReadAll(other.path() + "/language.de").contains("\r\nbtnScan='Scannen'\r\n"));
    QCOMPARE(editor.LastWrittenFile(), other.path() + "/language.de");
    QCOMPARE(opened, QStringList({other.path()}));
    OpenUp(LangDir(), all);
    OpenUp(FInstallDir->path(), all);
}

void TestI18nDialogs::aboutBox()
{
    Start();
    TmdVelmaroWorkValue& wv = FMain->WorkValue();
    QList<QUrl> opened;
    const struct {
        const char* Lang;
        const char* Page;
    } cases[] = {{"RUSSIAN", "https://velmaro.org/rus"}, {"russian", "https://velmaro.org/rus"},
                 {"german", "https://velmaro.org/eng/"}, {"english", "https://velmaro.org/eng/"}};
    for (const auto& c : cases) {
        wv.SetCurLang(c.Lang);
        TfrmAbout about(wv, FMain.get());
        about.OpenUrl = [&](const QUrl& u) { opened.append(u); };
        about.show();
        QCOMPARE(about.Label2->text(), QString("1.0.2.6 (beta)"));
        QCOMPARE(about.lblSite->text(), QString("https://velmaro.org"));
        QTest::mouseClick(about.lblSite, Qt::LeftButton);
        QCOMPARE(opened.takeLast(), QUrl(c.Page));
    }
    // Addresses are settings of their own.
    wv.paramsINI().SetValues("url_website", "https://scan.example.net/");
    wv.paramsINI().SetValues("mail_support", "help@example.net");
    TfrmAbout about(wv, FMain.get());
    about.OpenUrl = [&](const QUrl& u) { opened.append(u); };
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QCOMPARE(about.size(), QSize(344, 328));
    QCOMPARE(about.windowTitle(), QString("About"));
    QCOMPARE(about.btnClose->text(), QString("Close"));
    QTest::mouseClick(about.lblSite, Qt::LeftButton);
    QCOMPARE(opened.takeLast(), QUrl("https://scan.example.net/eng/"));
    QTest::mouseClick(about.RxLabel1, Qt::LeftButton);
    const QUrl mail = opened.takeLast();
    QCOMPARE(mail.scheme(), QString("mailto"));
    QCOMPARE(mail.path(), QString("help@example.net"));
    QCOMPARE(mail.query(QUrl::FullyDecoded), QString("subject=\"VELMARO\""));
    // Hovering underlines a link.
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QCoreApplication::sendEvent(about.RxLabel1, &enter);
    QVERIFY(about.RxLabel1->font().underline());
    QCoreApplication::sendEvent(about.RxLabel1, &leave);
    QVERIFY(!about.RxLabel1->font().underline());
    // Enter and Esc both close it.
    QTest::keyClick(&about, Qt::Key_Return);
    QVERIFY(!about.isVisible());
    about.show();
    QTest::keyClick(&about, Qt::Key_Escape);
    QVERIFY(!about.isVisible());
}

QTEST_MAIN(TestI18nDialogs)
#include "test_i18n_dialogs.moc"
