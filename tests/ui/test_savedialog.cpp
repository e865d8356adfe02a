// The save card and the save dialog as a user meets them: the widgets follow
// the card's logic, the dialog composes and checks names, refuses bad input
// with its messages and remembers what was used.
#include "test_save_support.h"

#include <TLanguageFile.h>
#include <TLocalizer.h>
#include <TSaveCard.h>
#include <TSaveExportRun.h>
#include <TfrmSaveAs.h>
#include <TVelmaroWorkValue.h>
#include <TmdVelmaroWorkValue.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// Asks whether the control would be visible once the card is shown, so a row hidden by the card's
// format logic is told apart from a card that is simply not on screen.
bool RowShown(const QWidget* card, const QWidget* control) { return control->isVisibleTo(card); }

// A save dialog over a settings object holding `params`, for format `ext`.
struct Dialog {
    // Declared before the dialog with the host and card model, so all three exist when the
    // constructor builds the dialog and are destroyed only after it.
    TmdVelmaroWorkValue wv;
    FakeSaveHost host;
    TSaveCardModel card{wv};
    std::unique_ptr<TfrmSaveAs> dialog;

    // The defaults give a PDF saved as one file over an empty settings object, which is what
    // `Dialog first;` relies on for the documents folder and the name "image".
    explicit Dialog(const QStringList& params = {}, const QString& ext = ".pdf", bool oneFile = true)
    {
        wv.paramsINI().SetLines(params);
        wv.FSaveFileEXT = ext;
        wv.FSaveMultiPage = oneFile;
        // Built last: the tests read the dialog's fields straight after construction, so the
        // stored lines, extension and one-file flag must already be set.
        dialog = std::make_unique<TfrmSaveAs>(wv, host, card);
    }
    // Lets a test write d->memoSaveFileName instead of d.dialog->memoSaveFileName.
    TfrmSaveAs* operator->() { return dialog.get(); }
};

} // namespace

class TestSaveDialog : public QObject {
    Q_OBJECT

    QTemporaryDir FHome;

private slots:
    // A failure here stops the whole run, since every test saves into folders under this temporary
    // home.
    void initTestCase()
    {
        QVERIFY(FHome.isValid());
        QVERIFY(UsePrivateFolders(FHome));
    }

    // Runs before each test, so the German strings applied in
    // relocalizingKeepsSelectionsAndSettings do not reach the tests after it.
    void init() { LoadDefaultLocalize(); }

    void cardShowsFirstStartAndFollowsTheUser()
    {
        TmdVelmaroWorkValue wv;
        FakeSaveHost host;
        TSaveCard card(wv);
        card.SetHost(&host);
        card.GoLocalize();
        card.ReadSaveAs();
        card.show();

        // First start with blank settings: PDF, Grey, JPEG among 3 compressions, Auto among 13
        // paper sizes, one file ticked, and a threshold of 172 that is set but hidden.
        QCOMPARE(card.fddSaveAS->currentIndex(), 0);
        QCOMPARE(card.cmbSaveColor->currentText(), QString("Grey"));
        QCOMPARE(card.cmbSaveCompression->count(), 3);
        QCOMPARE(card.cmbSaveCompression->currentText(), QString("JPEG"));
        QCOMPARE(card.cmbSavePaperSize->count(), 13);
        QCOMPARE(card.cmbSavePaperSize->currentText(), QString("Auto"));
        QVERIFY(card.cbSaveMiltiPagePDF->isChecked());
        QVERIFY(!RowShown(&card, card.tbThreshold));
        QVERIFY(!RowShown(&card, card.cmbSaveDPI));
        QVERIFY(!RowShown(&card, card.cbJpgQuality));
        QCOMPARE(card.seThreshold->value(), 172);

        // TIFF, Black-White, G4FAX, chosen in the widgets.
        card.fddSaveAS->setCurrentIndex(1);
        QCOMPARE(wv.FSaveFileEXT, QString(".tif"));
        card.cmbSaveColor->setCurrentIndex(0);
        QCOMPARE(card.cmbSaveCompression->count(), 4);
        card.cmbSaveCompression->setCurrentIndex(1);
        // Compression index 1 is stored as 2 in the settings object, so the stored value is not
        // the combo index.
        QCOMPARE(wv.FcurPDF_Compression, 2);
        QVERIFY(RowShown(&card, card.tbThreshold));
        // Changing the card's choices asks the host to refresh its preview.
        QVERIFY(host.previews > 0);

        // The track bar and the spin field stay in step.
        card.tbThreshold->setValue(90);
        QCOMPARE(card.seThreshold->value(), 90);
        card.seThreshold->setValue(120);
        QCOMPARE(card.tbThreshold->value(), 120);
        QCOMPARE(wv.FConvertToBWThreshold, 120);
        // One threshold value feeds two settings fields, so a BW TIFF and a plain conversion share
        // it.
        QCOMPARE(wv.FSaveBlackTresholdTIFF, 120);

        // PDF and back: TIFF's choices come back.
        card.fddSaveAS->setCurrentIndex(0);
        // Each format keeps its own choices: going back to PDF restores JPEG and 172, and TIFF
        // then gets G4FAX and 120 back.
        QCOMPARE(card.cmbSaveCompression->currentText(), QString("JPEG"));
        QCOMPARE(card.seThreshold->value(), 172);
        card.fddSaveAS->setCurrentIndex(1);
        QCOMPARE(card.cmbSaveColor->currentIndex(), 0);
        QCOMPARE(card.cmbSaveCompression->currentText(), QString("G4FAX"));
        QCOMPARE(card.tbThreshold->value(), 120);

        // JPEG has no one-file row; PDF shows it again.
        card.fddSaveAS->setCurrentIndex(2);
        QVERIFY(!RowShown(&card, card.cbSaveMiltiPagePDF));
        QVERIFY(RowShown(&card, card.cbJpgQuality));
        card.fddSaveAS->setCurrentIndex(0);
        QVERIFY(RowShown(&card, card.cbSaveMiltiPagePDF));
    }

    void cardChoicesSurviveARestart()
    {
        TmdVelmaroWorkValue wv;
        FakeSaveHost host;
        // Scan values held by the host; ReadSaveAs later hands them to a new host.
        host.scan = {600, 0, true, true, false, true};
        {
            TSaveCard card(wv);
            card.SetHost(&host);
            card.GoLocalize();
            card.ReadSaveAs();
            card.fddSaveAS->setCurrentIndex(1);
            card.cmbSaveColor->setCurrentIndex(0);
            card.cmbSaveCompression->setCurrentIndex(2);
            card.cmbSaveDPI->setCurrentIndex(4);
            card.cbSaveMiltiPagePDF->setChecked(false);
            card.seThreshold->setValue(140);
            card.fddSaveAS->setCurrentIndex(2);
            card.cbJpgQuality->setCurrentIndex(3);
            card.fddSaveAS->setCurrentIndex(0);
            card.cmbSavePaperSize->setCurrentText("US Legal");
            card.fddSaveAS->setCurrentIndex(1);
            // Written while TIFF is the chosen format, which is why the stored extension below is
            // TIF.
            card.WriteSaveAs();
        }
        const TParamsList& params = wv.paramsINI();
        // The extension is stored in capitals without its dot, unlike the ".tif" held in
        // FSaveFileEXT.
        QCOMPARE(params.Values("SaveFileEXT"), QString("TIF"));
        QCOMPARE(params.Values("SaveMultiPageTIFF"), QString("FALSE"));
        // The DPI is stored as a combo index: 4 reads back as "300 dpi" and as FSaveDPI 300.
        QCOMPARE(params.Values("SaveDPITIFF"), QString("4"));
        QCOMPARE(params.Values("SaveSizePaperPDF"), QString("US Legal"));
        // The host's scan values are stored alongside the save settings, and chkitemDuplexScanning
        // comes out as 1.
        QCOMPARE(params.Values("chkitemDuplexScanning"), QString("1"));
        QCOMPARE(params.Values("curColor"), QString("0"));

        TmdVelmaroWorkValue next;
        // The new settings object gets only the text lines, so every choice below has to come back
        // from params alone.
        next.paramsINI().SetLines(params.Lines());
        FakeSaveHost host2;
        TSaveCard card(next);
        card.SetHost(&host2);
        card.GoLocalize();
        card.ReadSaveAs();
        // Reading the settings hands the stored scan values to the new host unchanged.
        QCOMPARE(host2.applied, host.scan);
        QCOMPARE(card.fddSaveAS->currentIndex(), 1);
        QCOMPARE(card.cmbSaveColor->currentIndex(), 0);
        QCOMPARE(card.cmbSaveCompression->currentText(), QString("G3Fax"));
        QCOMPARE(card.cmbSaveDPI->currentText(), QString("300 dpi"));
        QVERIFY(!card.cbSaveMiltiPagePDF->isChecked());
        QCOMPARE(card.seThreshold->value(), 140);
        QCOMPARE(next.FSaveDPI, 300);
        card.fddSaveAS->setCurrentIndex(2);
        QCOMPARE(card.cbJpgQuality->currentIndex(), 3);
        card.fddSaveAS->setCurrentIndex(0);
        QCOMPARE(card.cmbSavePaperSize->currentText(), QString("US Legal"));
    }

    void relocalizingKeepsSelectionsAndSettings()
    {
        TmdVelmaroWorkValue wv;
        FakeSaveHost host;
        TSaveCard card(wv);
        card.SetHost(&host);
        card.GoLocalize();
        card.ReadSaveAs();
        card.fddSaveAS->setCurrentIndex(2);
        card.cmbSaveColor->setCurrentIndex(1);
        card.cbJpgQuality->setCurrentIndex(4);
        const QStringList before = wv.paramsINI().Lines();

        // Only three keys are translated, which is enough to check a colour item, a quality item
        // and a button label.
        Localizer().ApplyLanguageFile(TLanguageFile::FromBytes("imiGrey='Grau'\nqualLow='Niedrig'\nbtnSave='Sichern'\n"));
        card.GoLocalize();
        QCOMPARE(card.cmbSaveColor->currentText(), QString("Grau"));
        QCOMPARE(card.cbJpgQuality->currentText(), QString("Niedrig"));
        QCOMPARE(card.btnSave->text(), QString("Sichern"));
        // Relocalizing refills the combos' texts but keeps their indices, so the stored values and
        // the params lines stay as they were.
        QCOMPARE(wv.FSaveQualityJPEG, 4);
        QCOMPARE(wv.FColorPaperJPEG, 1);
        QCOMPARE(wv.paramsINI().Lines(), before);
    }

    void saveButtonNeedsAPageShownAndOneChecked()
    {
        // Page shown but none checked, no page with one checked, and a page with page 2 checked:
        // only the last case opens the dialog.
        struct Case {
            bool hasPage;
            std::vector<int> tags;
            bool opens;
        } cases[] = {{true, {}, false}, {false, {0}, false}, {true, {2}, true}};
        for (const Case& c : cases) {
            TmdVelmaroWorkValue wv;
            FakeSaveHost host;
            host.hasPage = c.hasPage;
            host.tags = c.tags;
            TSaveCard card(wv);
            card.SetHost(&host);
            card.ReadSaveAs();
            // AnswerModals gathers what each modal window showed while the click ran; the dialog
            // shows up under its class name.
            const QStringList opened = AnswerModals([&] { QTest::mouseClick(card.btnSave, Qt::LeftButton); });
            QCOMPARE(opened, c.opens ? QStringList{"TfrmSaveAs"} : QStringList{});
        }
    }

    void dialogStartsFromTheStoredInput()
    {
        QTemporaryDir out;
        Dialog d({"SaveCurFolder=" + out.path(), "SaveCurNameFile=scan09", "SaveUseDateTime=1",
                  "SaveUseNumberPages=1", "SavePagesCaption=sheets"},
                 ".tif", false);
        QCOMPARE(d->memoSaveSelectFolder->toPlainText(), out.path());
        QCOMPARE(d->memoSaveFileName->toPlainText(), QString("scan09"));
        QVERIFY(d->cbSaveUseDateTime->isChecked());
        // One file per page: no page count in the name.
        QVERIFY(!d->cbSaveUseNumberPagesValuesFileName->isChecked());
        QVERIFY(!d->cbSaveUseNumberPagesValuesFileName->isVisibleTo(d.dialog.get()));
        QCOMPARE(d->edtSavePages->text(), QString("sheets"));
        // The date/time flag adds two digit groups after the stored name, for example "scan09_" +
        // 6 digits + "_" + 4 digits + ".tif".
        QVERIFY(QRegularExpression("^scan09_\\d{6}_\\d{4}\\.tif$").match(d->var_FULL_Name).hasMatch());
        QCOMPARE(d->windowTitle(), QString("Save"));

        // Blank keys: the documents folder and "image".
        Dialog first;
        QCOMPARE(first->memoSaveSelectFolder->toPlainText(),
                 TVelmaroWorkValue::GetSpecialFolderPath(TVelmaroWorkValue::CSIDL_PERSONAL));
        // Without stored input the folder is the documents folder and the name is "image" with the
        // format's extension.
        QCOMPARE(first->var_FULL_Name, QString("image.pdf"));
        first->cbSaveUseNumberPagesValuesFileName->setChecked(true);
        // Ticking the page count recomposes the name at once: "image" + "__3 pages" + ".pdf".
        QCOMPARE(first->var_FULL_Name, QString("image__3 pages.pdf"));
    }

    void counterButtons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("increase");
        QTest::addColumn<QString>("result");
        // Counter rules as the rows show them: a trailing number never goes below 0, a name
        // without one gets " [0]" or " [1]", leading zeros are dropped (img007 + 1 is img8), and
        // only the last run of digits changes (page 3 of 10 becomes page 3 of 11).
        QTest::newRow("scan0 down stays") << "scan0" << false << "scan0";
        QTest::newRow("report down") << "report" << false << "report [0]";
        QTest::newRow("report up") << "report" << true << "report [1]";
        QTest::newRow("leading zeros go") << "img007" << true << "img8";
        QTest::newRow("last run counts") << "page 3 of 10" << true << "page 3 of 11";
    }

    void counterButtons()
    {
        QFETCH(QString, name);
        QFETCH(bool, increase);
        QFETCH(QString, result);
        Dialog d({"SaveCurNameFile=" + name}, ".png");
        QTest::mouseClick(increase ? d->btnSaveIncreaseCounter : d->btnSaveDecreaseCounter, Qt::LeftButton);
        QCOMPARE(d->memoSaveFileName->toPlainText(), result);
        // The full name follows the name box at once, with the format's extension added.
        QCOMPARE(d->var_FULL_Name, result + ".png");
    }

    void nameBoxKeepsOneLineAndPreviewShortensLongNames()
    {
        Dialog d;
        d->memoSaveFileName->clear();
        d->memoSaveFileName->insertPlainText("first\nsecond");
        QCOMPARE(d->memoSaveFileName->toPlainText(), QString("firstsecond"));
        // The line break is dropped and the cursor ends after all 11 characters of "firstsecond".
        QCOMPARE(d->memoSaveFileName->textCursor().position(), 11);
        QCOMPARE(d->var_FULL_Name, QString("firstsecond.pdf"));

        // 56 characters and ".pdf": 60 in all, shown as "..." and the last 50.
        const QString base = QString("0123456789").repeated(5) + "abcdef";
        d->memoSaveFileName->setPlainText(base);
        QCOMPARE(d->var_FULL_Name.size(), 60);
        // Names over 50 characters are cut from the front: 60 characters become "..." followed by
        // the last 50, so the extension stays visible.
        QCOMPARE(d->lbSavePreviewFileName->text(), "..." + d->var_FULL_Name.right(50));
        d->memoSaveFileName->setPlainText("short");
        QCOMPARE(d->lbSavePreviewFileName->text(), QString("short.pdf"));

        // Characters outside ASCII are fine.
        d->memoSaveFileName->setPlainText(QString::fromUtf8("résumé"));
        QCOMPARE(d->var_FULL_Name, QString::fromUtf8("résumé.pdf"));
    }

    void warningRowWhenTheFileExists()
    {
        QTemporaryDir out;
        // An empty file with the composed name is enough to raise the warning row.
        QFile existing(out.filePath("taken.jpeg"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        Dialog d({"SaveCurFolder=" + out.path(), "SaveCurNameFile=taken"}, ".jpeg");
        QVERIFY(d->Panel1->isVisibleTo(d.dialog.get()));
        // The dialog keeps the full path of the clashing file next to the shown message.
        QCOMPARE(d->var_file_exists_path, out.filePath("taken.jpeg"));
        QCOMPARE(d->lbSaveMessageFileExists->text(), QString("A file with the same name already exists"));
        d->memoSaveFileName->setPlainText("free");
        // Any change to the name re-checks the folder, and the warning row goes away when the name
        // is free.
        QVERIFY(!d->Panel1->isVisibleTo(d.dialog.get()));
    }

    void folderBoxOpensTheFolderChooser()
    {
        QTemporaryDir out;
        Dialog d;
        int asked = 0;
        QString answer;
        // The folder chooser is a replaceable function; an empty answer stands for a cancelled
        // choice.
        d->ChooseFolder = [&](QWidget*, const QString&) {
            ++asked;
            return answer;
        };
        d->show();
        const QString before = d->memoSaveSelectFolder->toPlainText();
        QTest::mouseClick(d->memoSaveSelectFolder->viewport(), Qt::LeftButton);
        QCOMPARE(asked, 1);
        QCOMPARE(d->memoSaveSelectFolder->toPlainText(), before); // cancelled: unchanged
        answer = out.path();
        // Typing into the folder box also opens the chooser rather than editing the text.
        QTest::keyClick(d->memoSaveSelectFolder, Qt::Key_X);
        QCOMPARE(asked, 2);
        QCOMPARE(d->memoSaveSelectFolder->toPlainText(), out.path());
        // The speed button beside the box opens the same chooser.
        QTest::mouseClick(d->SpeedButton2, Qt::LeftButton);
        QCOMPARE(asked, 3);
    }

    void refusedInputShowsItsMessageAndStoresNothing_data()
    {
        QTest::addColumn<QString>("folder"); // "" = a fresh temporary folder
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("message");
        const QString noFolder = "The output folder does not exist.";
        const QString badName =
            "The output file name contains one or more invalid characters. Please, select a valid file name.";
        QTest::newRow("missing folder") << "/nonexistent/velmaro" << "scan" << "pages" << noFolder;
        // The three name rows and the page-word row all share one message, so the message alone
        // does not say which field was refused.
        QTest::newRow("slash") << "" << "a/b" << "pages" << badName;
        QTest::newRow("empty") << "" << "" << "pages" << badName;
        QTest::newRow("question mark") << "" << "why?" << "pages" << badName;
        QTest::newRow("page word with a slash") << "" << "scan" << "a/b" << badName;
    }

    void refusedInputShowsItsMessageAndStoresNothing()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, word);
        QFETCH(QString, message);
        QTemporaryDir out;
        Dialog d({"SaveCurFolder=" + (folder.isEmpty() ? out.path() : folder)});
        const QStringList before = d.wv.paramsINI().Lines();
        d->memoSaveFileName->setPlainText(name);
        // Ticking the page count puts the page word into the name, so its characters are checked
        // as well.
        d->cbSaveUseNumberPagesValuesFileName->setChecked(true);
        d->edtSavePages->setText(word);
        // Exactly one modal must appear, and it must carry the expected message.
        const QStringList shown = AnswerModals([&] { QTest::mouseClick(d->btnSaveSaveAS, Qt::LeftButton); });
        QCOMPARE(shown, QStringList{message});
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(d.wv.paramsINI().Lines(), before);
        // A refused save writes no file into the folder.
        QVERIFY(QDir(out.path()).isEmpty());
    }

    void missingDocumentsFolderIsMadeButNotAChosenOne()
    {
        // A fresh account: the documents folder, the dialog's default, does
        // not exist yet. Saving there makes it; a folder the user chose that
        // has gone still gets the message.
        QTemporaryDir home;
        // Kept so that HOME can be restored once both cases have run.
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        const QString documents = TVelmaroWorkValue::GetSpecialFolderPath(TVelmaroWorkValue::CSIDL_PERSONAL);
        // The documents folder is derived from HOME, so it lies inside the fresh temporary home
        // and does not exist yet.
        QVERIFY(documents.startsWith(home.path()));
        QVERIFY(!QFileInfo::exists(documents));
        {
            Dialog d;
            QCOMPARE(d->memoSaveSelectFolder->toPlainText(), documents);
            const QStringList shown = AnswerModals([&] { QTest::mouseClick(d->btnSaveSaveAS, Qt::LeftButton); });
            // Other modals may appear here; only the missing-folder message must not be among
            // them.
            QVERIFY(!shown.contains("The output folder does not exist."));
            QVERIFY(QFileInfo(documents).isDir());
        }
        const QString chosen = home.filePath("chosen");
        {
            Dialog d({"SaveCurFolder=" + chosen});
            const QStringList shown = AnswerModals([&] { QTest::mouseClick(d->btnSaveSaveAS, Qt::LeftButton); });
            QCOMPARE(shown, QStringList{"The output folder does not exist."});
            // A chosen folder that has gone is reported and is not created.
            QVERIFY(!QFileInfo::exists(chosen));
        }
        qputenv("HOME", oldHome);
    }

    void cancelStoresNothing()
    {
        Dialog d;
        d->memoSaveFileName->setPlainText("other");
        QTest::mouseClick(d->bntSaveCancel, Qt::LeftButton);
        // Cancel rejects the dialog and writes nothing, even though the name was changed first.
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QVERIFY(d.wv.paramsINI().Lines().isEmpty());
    }

    void exportRunStopsAfterTheCurrentFileOnCancel()
    {
        // A job of four "files" that cancel reaches after the first one.
        QWidget parent;
        parent.show();
        // The progress window is parented to a shown widget so the deferred click below can find
        // and press its Cancel button.
        TSaveExportRun run(&parent);
        QStringList names;
        run.OnFileWritten = [&](const QString& path) {
            names << path;
            if (names.size() == 1)
                QTimer::singleShot(0, [&] {
                    QVERIFY(run.ProgressDialog());
                    QVERIFY(run.ProgressDialog()->isVisible());
                    QTest::mouseClick(run.ProgressDialog()->findChild<QPushButton*>(), Qt::LeftButton);
                });
        };
        int written = 0;
        const bool ok = run.Run([&](TSaveExportRun::Feedback& feedback) {
            // The job checks Cancelled before each file, so once Cancel has been pressed no
            // further file starts.
            for (int i = 0; i < 4 && !feedback.Cancelled(); ++i) {
                feedback.Progress(i + 1, 4);
                ++written;
                feedback.FileWritten(QString("f%1").arg(i));
                // Give the window time to press Cancel before the next file.
                for (int wait = 0; wait < 200 && !feedback.Cancelled(); ++wait)
                    QThread::msleep(5);
            }
        });
        // A cancelled run still returns true; WasCancelled is what tells it apart from a finished
        // one.
        QVERIFY(ok);
        QVERIFY(run.WasCancelled());
        QCOMPARE(written, 1);
        QCOMPARE(names, QStringList{"f0"});
        // The progress window is gone once Run returns.
        QCOMPARE(run.ProgressDialog(), nullptr);
    }

    void exportRunReportsTheJobsError()
    {
        QWidget parent;
        TSaveExportRun run(&parent);
        QStringList names;
        run.OnFileWritten = [&](const QString& path) { names << path; };
        // The job's exception ends the run with false and its text becomes Error().
        const bool ok = run.Run([](TSaveExportRun::Feedback& feedback) {
            feedback.FileWritten("/out/scan09.pdf");
            throw std::runtime_error("/out/scan10.pdf: No space left on device");
        });
        QVERIFY(!ok);
        QCOMPARE(run.Error(), QString("/out/scan10.pdf: No space left on device"));
        // Files reported before the exception still reach OnFileWritten.
        QCOMPARE(names, QStringList{"/out/scan09.pdf"}); // what was written before still counts
    }
};

// Provides main with a QApplication; the moc include is needed because the Q_OBJECT class lives in
// this .cpp file.
QTEST_MAIN(TestSaveDialog)
#include "test_savedialog.moc"
