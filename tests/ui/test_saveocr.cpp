// Text recognition from the save card: a drawn page saved as PDF with OCR
// ticked is found by Poppler's pdftotext, the choice comes back after a
// restart through params.ini, Cancel stops the engine inside a page and
// leaves no file, and a tick without a language is refused before anything
// runs.
#include "test_save_support.h"

#include <TOcrLanguages.h>
#include <TSaveCard.h>
#include <TfrmSaveAs.h>
#include <TmdVelmaroWorkValue.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool EnglishInstalled()
{
    const std::vector<std::string> installed = TOcrLanguages::Installed();
    return std::find(installed.begin(), installed.end(), "eng") != installed.end();
}

// One page file of black lines of text drawn at 300 dpi in DejaVu Sans on
// white paper, `size` points high, 150 pixels from the left edge.
QImage TextPage(const QStringList& lines, double size, int width)
{
    static const QString family = [] {
        const QStringList families = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(kFontFile));
        return families.isEmpty() ? QStringLiteral("DejaVu Sans") : families.first();
    }();
    QFont font(family);
    font.setPixelSize(qRound(size * 300 / 72));
    const int step = 2 * font.pixelSize();
    QImage page(width, step * (lines.size() + 1), QImage::Format_Grayscale8);
    page.fill(Qt::white);
    QPainter p(&page);
    p.setFont(font);
    p.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QPointF(150, step * (i + 1)), lines[i]);
    p.end();
    page.setDotsPerMeterX(qRound(300 / 0.0254));
    page.setDotsPerMeterY(qRound(300 / 0.0254));
    return page;
}

// The settings and page list of a window holding the given pages.
struct Pages {
    QTemporaryDir dir;
    TmdVelmaroWorkValue wv;

    explicit Pages(const std::vector<QImage>& images)
    {
        wv.Setdictionary3(std::make_unique<TScanInfoList>());
        for (std::size_t i = 0; i < images.size(); ++i) {
            const QString path = dir.filePath(QString("%1.png").arg(i));
            images[i].save(path, "PNG");
            TScanInfo& record = wv.dictionary3()->AddNew();
            record.FMultiPageFilePath = path;
            record.FMultiPageFileIndex = 0;
            record.FWidth = images[i].width();
            record.FHeight = images[i].height();
        }
        wv.Fpath_tmp = dir.path() + "/";
        wv.Fpath_ini = dir.path() + "/";
    }
};

// A card on the pages, PDF chosen, with recognition on in `languages`.
struct Card {
    FakeSaveHost host;
    TSaveCard card;

    Card(Pages& pages, const QStringList& languages) : card(pages.wv)
    {
        host.tags.clear();
        for (int i = 0; i < pages.wv.dictionary3()->Count(); ++i)
            host.tags.push_back(i);
        card.SetHost(&host);
        card.GoLocalize();
        card.ReadSaveAs();
        card.fddSaveAS->setCurrentIndex(int(TSaveFormat::PDF));
        card.cbSaveOcr->setChecked(true);
        for (int i = 0; i < card.lstOcrLanguages->count(); ++i) {
            QListWidgetItem* item = card.lstOcrLanguages->item(i);
            item->setCheckState(languages.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
        }
    }
};

QStringList Checked(const QListWidget* list)
{
    QStringList codes;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            codes << list->item(i)->text();
    return codes;
}

// The export's log lines, gathered while an object lives.
class ExportLog {
public:
    ExportLog() { FBefore = qInstallMessageHandler(&ExportLog::Handle); }
    ~ExportLog() { qInstallMessageHandler(FBefore); }
    static QStringList& Lines()
    {
        static QStringList lines;
        return lines;
    }

private:
    static void Handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (context.category && QByteArray(context.category) == "velmaro.export")
            Lines() << message;
    }
    QtMessageHandler FBefore = nullptr;
};

} // namespace

class TestSaveOcr : public QObject {
    Q_OBJECT

    QTemporaryDir FHome;

private slots:
    void initTestCase()
    {
        QVERIFY(FHome.isValid());
        QVERIFY(UsePrivateFolders(FHome));
        if (!QFile::exists(kFontFile))
            QSKIP("DejaVuSans.ttf is missing (fonts-dejavu-core); the drawn pages need it");
        if (!EnglishInstalled())
            QSKIP("no English language data (tesseract-ocr-eng); recognition cannot run");
    }

    void blackWhitePdfIsSearchable()
    {
        // The engine reads the page before it becomes black and white.
        const QStringList lines{"Searchable pages from the window", "Recognised before black and white"};
        Pages pages({TextPage(lines, 14, 2000)});
        Card c(pages, {"eng"});
        c.card.cmbSaveColor->setCurrentIndex(0);
        c.card.cmbSaveCompression->setCurrentText("G4FAX");
        QCOMPARE(c.card.Model().OcrSetting(), QString("eng"));

        QTemporaryDir out;
        pages.wv.paramsINI().SetValues("SaveCurFolder", out.path());
        pages.wv.paramsINI().SetValues("SaveCurNameFile", "letter");
        TfrmSaveAs dialog(pages.wv, c.host, c.card.Model());
        QCOMPARE(AnswerModals([&] { QTest::mouseClick(dialog.btnSaveSaveAS, Qt::LeftButton); }), QStringList{});

        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{"letter.pdf"});
        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-enc", "UTF-8", out.filePath("letter.pdf"), "-"});
        QVERIFY2(pdftotext.waitForFinished(60000), "pdftotext (poppler-utils) did not run");
        QCOMPARE(pdftotext.exitCode(), 0);
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
        QCOMPARE(text, lines.join(' '));
    }

    void choiceSurvivesARestart()
    {
        const std::vector<std::string> installed = TOcrLanguages::Installed();
        QStringList languages{"eng"};
        if (std::find(installed.begin(), installed.end(), "deu") != installed.end())
            languages.prepend("deu");
        Pages pages({TextPage({"x"}, 14, 400)});
        {
            Card c(pages, languages);
            c.card.WriteSaveAs();
            pages.wv.Save_Option();
        }
        TmdVelmaroWorkValue next;
        next.Fpath_ini = pages.wv.Fpath_ini;
        next.Load_Option();
        TSaveCard card(next);
        card.ReadSaveAs();
        QVERIFY(card.cbSaveOcr->isChecked());
        QVERIFY(card.cbSaveOcr->isEnabled());
        QVERIFY(card.lstOcrLanguages->isEnabled());
        QCOMPARE(Checked(card.lstOcrLanguages), languages);
        QCOMPARE(card.Model().OcrSetting(), languages.join('+'));

        // A TIFF leaves the item in place but out of use.
        card.fddSaveAS->setCurrentIndex(int(TSaveFormat::TIFF));
        QVERIFY(!card.cbSaveOcr->isEnabled());
        QVERIFY(!card.lstOcrLanguages->isEnabled());
        QCOMPARE(card.Model().OcrSetting(), QString());
    }

    void cancelStopsInsideThePageAndLeavesNoFile()
    {
        // A full page of text keeps one engine busy for seconds: Cancel,
        // pressed as soon as the label says the page is being read, must
        // stop the engine inside it. One file per page: the page would be
        // written as soon as it was read.
        QStringList lines;
        for (int i = 0; i < 48; ++i)
            lines << QString("Line %1 of a long letter: the quick brown fox jumps over the lazy dog").arg(i + 1);
        Pages pages({TextPage(lines, 10, 2480)});
        Card c(pages, {"eng"});
        c.card.cbSaveMiltiPagePDF->setChecked(false);

        QTemporaryDir out;
        pages.wv.paramsINI().SetValues("SaveCurFolder", out.path());
        TfrmSaveAs dialog(pages.wv, c.host, c.card.Model());
        const QString reading = LocalizeText("SaveProgressRecognising").arg(1).arg(1);
        QVERIFY2(reading.contains('1') && reading != "1", qPrintable(reading));
        bool cancelled = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!cancelled && progress && progress->labelText() == reading) {
                cancelled = true;
                QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
            }
        });
        watch.start(5);
        ExportLog log;
        ExportLog::Lines().clear();
        QCOMPARE(AnswerModals([&] { QTest::mouseClick(dialog.btnSaveSaveAS, Qt::LeftButton); }), QStringList{});

        QVERIFY2(cancelled, "the progress never said the page was being read");
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{});
        const QString logged = ExportLog::Lines().join('\n');
        QVERIFY2(logged.contains("page 1: text recognition was cancelled"), qPrintable(logged));
        // As for any cancelled export: the dialog closes and keeps its input.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(pages.wv.paramsINI().Values("SaveCurFolder"), out.path());
    }

    void tickWithoutALanguageIsRefusedBeforeTheDialog()
    {
        Pages pages({TextPage({"x"}, 14, 400)});
        Card c(pages, {});
        QVERIFY(c.card.cbSaveOcr->isChecked());
        const QStringList shown = AnswerModals([&] { QTest::mouseClick(c.card.btnSave, Qt::LeftButton); });
        QCOMPARE(shown, QStringList{LocalizeText("OcrNoLanguageChosen")});
        QVERIFY(!shown[0].isEmpty());

        // Ticked again, Save opens the dialog.
        c.card.lstOcrLanguages->item(0)->setCheckState(Qt::Checked);
        QCOMPARE(AnswerModals([&] { QTest::mouseClick(c.card.btnSave, Qt::LeftButton); }), QStringList{"TfrmSaveAs"});
    }
};

QTEST_MAIN(TestSaveOcr)
#include "test_saveocr.moc"
