// The save card and the save dialog as a user meets them: the widgets follow
// the card's logic, the dialog composes and checks names, refuses bad input
// with its messages and remembers what was used.
#include <ISaveCardHost.h>
#include <TLanguageFile.h>
#include <TLocalizer.h>
#include <TSaveCard.h>
#include <TSaveExportRun.h>
#include <TfrmSaveAs.h>
#include <TmdVelmaroWorkValue.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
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

class FakeHost : public ISaveCardHost {
public:
    bool hasPage = true;
    std::vector<int> tags{0, 1, 2};
    bool crop = false;
    int previews = 0;
    TScanPanelSettings scan;
    TScanPanelSettings applied;
    QStringList errors; // key + "|" + detail

    bool PageViewHasPage() const override { return hasPage; }
    std::vector<int> CheckedPageTags() const override { return tags; }
    bool CropEnabled() const override { return crop; }
    void RefreshSavePreview() override { ++previews; }
    void ApplyScanPanelSettings(const TScanPanelSettings& s) override { applied = s; }
    TScanPanelSettings ScanPanelSettings() const override { return scan; }
    void ShowError(QWidget* parent, const QString& key, const QString& detail) override
    {
        errors << key + "|" + detail;
        QMessageBox box(QMessageBox::Critical, QString(), LocalizeText(key) + detail, QMessageBox::Ok, parent);
        box.exec();
    }
};

// Runs `action`, answering every modal window that opens meanwhile with
// `answer`; returns the windows' texts (message text, or the class name).
QStringList AnswerModals(const std::function<void()>& action,
                         const std::function<void(QWidget*)>& answer = [](QWidget* w) {
                             if (auto* box = qobject_cast<QMessageBox*>(w))
                                 box->button(QMessageBox::Ok)->click();
                             else
                                 w->close();
                         })
{
    QStringList seen;
    QTimer timer;
    QWidget* last = nullptr;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == last)
            return;
        last = modal;
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            seen << box->text();
        else
            seen << modal->metaObject()->className();
        answer(modal);
    });
    timer.start(20);
    action();
    return seen;
}

bool RowShown(const QWidget* card, const QWidget* control) { return control->isVisibleTo(card); }

} // namespace

class TestSaveDialog : public QObject {
    Q_OBJECT

    QTemporaryDir FHome;

private slots:
    void initTestCase()
    {
        QVERIFY(FHome.isValid());
        for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "VELMARO_INSTALL_DIR"}) {
            const QString dir = FHome.filePath(QString::fromLatin1(var));
            QVERIFY(QDir().mkpath(dir));
            qputenv(var, dir.toUtf8());
        }
    }

    void init() { LoadDefaultLocalize(); }

    void cardShowsFirstStartAndFollowsTheUser()
    {
        TmdVelmaroWorkValue wv;
        FakeHost host;
        TSaveCard card(wv);
        card.SetHost(&host);
        card.GoLocalize();
        card.ReadSaveAs();
        card.show();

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
        QCOMPARE(wv.FcurPDF_Compression, 2);
        QVERIFY(RowShown(&card, card.tbThreshold));
        QVERIFY(host.previews > 0);

        // The track bar and the spin field stay in step.
        card.tbThreshold->setValue(90);
        QCOMPARE(card.seThreshold->value(), 90);
        card.seThreshold->setValue(120);
        QCOMPARE(card.tbThreshold->value(), 120);
        QCOMPARE(wv.FConvertToBWThreshold, 120);
        QCOMPARE(wv.FSaveBlackTresholdTIFF, 120);

        // PDF and back: TIFF's choices come back.
        card.fddSaveAS->setCurrentIndex(0);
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
        FakeHost host;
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
            card.WriteSaveAs();
        }
        const TParamsList& params = wv.paramsINI();
        QCOMPARE(params.Values("SaveFileEXT"), QString("TIF"));
        QCOMPARE(params.Values("SaveMultiPageTIFF"), QString("FALSE"));
        QCOMPARE(params.Values("SaveDPITIFF"), QString("4"));
        QCOMPARE(params.Values("SaveSizePaperPDF"), QString("US Legal"));
        QCOMPARE(params.Values("chkitemDuplexScanning"), QString("1"));
        QCOMPARE(params.Values("curColor"), QString("0"));

        TmdVelmaroWorkValue next;
        next.paramsINI().SetLines(params.Lines());
        FakeHost host2;
        TSaveCard card(next);
        card.SetHost(&host2);
        card.GoLocalize();
        card.ReadSaveAs();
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
        FakeHost host;
        TSaveCard card(wv);
        card.SetHost(&host);
        card.GoLocalize();
        card.ReadSaveAs();
        card.fddSaveAS->setCurrentIndex(2);
        card.cmbSaveColor->setCurrentIndex(1);
        card.cbJpgQuality->setCurrentIndex(4);
        const QStringList before = wv.paramsINI().Lines();

        Localizer().ApplyLanguageFile(TLanguageFile::FromBytes("imiGrey='Grau'\nqualLow='Niedrig'\nbtnSave='Sichern'\n"));
        card.GoLocalize();
        QCOMPARE(card.cmbSaveColor->currentText(), QString("Grau"));
        QCOMPARE(card.cbJpgQuality->currentText(), QString("Niedrig"));
        QCOMPARE(card.btnSave->text(), QString("Sichern"));
        QCOMPARE(wv.FSaveQualityJPEG, 4);
        QCOMPARE(wv.FColorPaperJPEG, 1);
        QCOMPARE(wv.paramsINI().Lines(), before);
    }

    void saveButtonNeedsAPageShownAndOneChecked()
    {
        struct Case {
            bool hasPage;
            std::vector<int> tags;
            bool opens;
        } cases[] = {{true, {}, false}, {false, {0}, false}, {true, {2}, true}};
        for (const Case& c : cases) {
            TmdVelmaroWorkValue wv;
            FakeHost host;
            host.hasPage = c.hasPage;
            host.tags = c.tags;
            TSaveCard card(wv);
            card.SetHost(&host);
            card.ReadSaveAs();
            const QStringList opened = AnswerModals([&] { QTest::mouseClick(card.btnSave, Qt::LeftButton); });
            QCOMPARE(opened, c.opens ? QStringList{"TfrmSaveAs"} : QStringList{});
        }
    }

    void dialogStartsFromTheStoredInput()
    {
        QTemporaryDir out;
        TmdVelmaroWorkValue wv;
        FakeHost host;
        wv.FSaveFileEXT = ".tif";
        wv.FSaveMultiPage = false;
        wv.paramsINI().SetLines({"SaveCurFolder=" + out.path(), "SaveCurNameFile=scan09", "SaveUseDateTime=1",
                                 "SaveUseNumberPages=1", "SavePagesCaption=sheets"});
        TSaveCardModel model(wv);
        TfrmSaveAs dialog(wv, host, model);
        QCOMPARE(dialog.memoSaveSelectFolder->toPlainText(), out.path());
        QCOMPARE(dialog.memoSaveFileName->toPlainText(), QString("scan09"));
        QVERIFY(dialog.cbSaveUseDateTime->isChecked());
        // One file per page: no page count in the name.
        QVERIFY(!dialog.cbSaveUseNumberPagesValuesFileName->isChecked());
        QVERIFY(!dialog.cbSaveUseNumberPagesValuesFileName->isVisibleTo(&dialog));
        QCOMPARE(dialog.edtSavePages->text(), QString("sheets"));
        QVERIFY(QRegularExpression("^scan09_\\d{6}_\\d{4}\\.tif$").match(dialog.var_FULL_Name).hasMatch());
        QCOMPARE(dialog.windowTitle(), QString("Save"));

        // Blank keys: the documents folder and "image".
        TmdVelmaroWorkValue fresh;
        fresh.FSaveFileEXT = ".pdf";
        fresh.FSaveMultiPage = true;
        TSaveCardModel freshModel(fresh);
        TfrmSaveAs first(fresh, host, freshModel);
        QCOMPARE(first.memoSaveSelectFolder->toPlainText(),
                 TVelmaroWorkValue::GetSpecialFolderPath(TVelmaroWorkValue::CSIDL_PERSONAL));
        QCOMPARE(first.var_FULL_Name, QString("image.pdf"));
        first.cbSaveUseNumberPagesValuesFileName->setChecked(true);
        QCOMPARE(first.var_FULL_Name, QString("image__3 pages.pdf"));
    }

    void counterButtons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("increase");
        QTest::addColumn<QString>("result");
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
        TmdVelmaroWorkValue wv;
        wv.FSaveFileEXT = ".png";
        wv.paramsINI().SetLines({"SaveCurNameFile=" + name});
        FakeHost host;
        TSaveCardModel model(wv);
        TfrmSaveAs dialog(wv, host, model);
        QTest::mouseClick(increase ? dialog.btnSaveIncreaseCounter : dialog.btnSaveDecreaseCounter, Qt::LeftButton);
        QCOMPARE(dialog.memoSaveFileName->toPlainText(), result);
        QCOMPARE(dialog.var_FULL_Name, result + ".png");
    }

    void nameBoxKeepsOneLineAndPreviewShortensLongNames()
    {
        TmdVelmaroWorkValue wv;
        wv.FSaveFileEXT = ".pdf";
        FakeHost host;
        TSaveCardModel model(wv);
        TfrmSaveAs dialog(wv, host, model);
        dialog.memoSaveFileName->clear();
        dialog.memoSaveFileName->insertPlainText("first\nsecond");
        QCOMPARE(dialog.memoSaveFileName->toPlainText(), QString("firstsecond"));
        QCOMPARE(dialog.memoSaveFileName->textCursor().position(), 11);
        QCOMPARE(dialog.var_FULL_Name, QString("firstsecond.pdf"));

        // 56 characters and ".pdf": 60 in all, shown as "..." and the last 50.
        const QString base = QString("0123456789").repeated(5) + "abcdef";
        dialog.memoSaveFileName->setPlainText(base);
        QCOMPARE(dialog.var_FULL_Name.size(), 60);
        QCOMPARE(dialog.lbSavePreviewFileName->text(), "..." + dialog.var_FULL_Name.right(50));
        dialog.memoSaveFileName->setPlainText("short");
        QCOMPARE(dialog.lbSavePreviewFileName->text(), QString("short.pdf"));
    }

    void warningRowWhenTheFileExists()
    {
        QTemporaryDir out;
        QFile existing(out.filePath("taken.jpeg"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        TmdVelmaroWorkValue wv;
        wv.FSaveFileEXT = ".jpeg";
        wv.paramsINI().SetLines({"SaveCurFolder=" + out.path(), "SaveCurNameFile=taken"});
        FakeHost host;
        TSaveCardModel model(wv);
        TfrmSaveAs dialog(wv, host, model);
        QVERIFY(dialog.Panel1->isVisibleTo(&dialog));
        QCOMPARE(dialog.var_file_exists_path, out.filePath("taken.jpeg"));
        QCOMPARE(dialog.lbSaveMessageFileExists->text(), QString("A file with the same name already exists"));
        dialog.memoSaveFileName->setPlainText("free");
        QVERIFY(!dialog.Panel1->isVisibleTo(&dialog));
    }

    void folderBoxOpensTheFolderChooser()
    {
        QTemporaryDir out;
        TmdVelmaroWorkValue wv;
        wv.FSaveFileEXT = ".pdf";
        FakeHost host;
        TSaveCardModel model(wv);
        TfrmSaveAs dialog(wv, host, model);
        int asked = 0;
        QString answer;
        dialog.ChooseFolder = [&](QWidget*, const QString&) {
            ++asked;
            return answer;
        };
        dialog.show();
        const QString before = dialog.memoSaveSelectFolder->toPlainText();
        QTest::mouseClick(dialog.memoSaveSelectFolder->viewport(), Qt::LeftButton);
        QCOMPARE(asked, 1);
        QCOMPARE(dialog.memoSaveSelectFolder->toPlainText(), before); // cancelled: unchanged
        answer = out.path();
        QTest::keyClick(dialog.memoSaveSelectFolder, Qt::Key_X);
        QCOMPARE(asked, 2);
        QCOMPARE(dialog.memoSaveSelectFolder->toPlainText(), out.path());
        QTest::mouseClick(dialog.SpeedButton2, Qt::LeftButton);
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
        TmdVelmaroWorkValue wv;
        wv.FSaveFileEXT = ".pdf";
        wv.FSaveMultiPage = true;
        wv.paramsINI().SetLines({"SaveCurFolder=" + (folder.isEmpty() ? out.path() : folder)});
        const QStringList before = wv.paramsINI().Lines();
        FakeHost host;
        TSaveCardModel model(wv);
        TfrmSaveAs dialog(wv, host, model);
        dialog.memoSaveFileName->setPlainText(name);
        dialog.cbSaveUseNumberPagesValuesFileName->setChecked(true);
        dialog.edtSavePages->setText(word);
        const QStringList shown = AnswerModals([&] { QTest::mouseClick(dialog.btnSaveSaveAS, Qt::LeftButton); });
        QCOMPARE(shown, QStringList{message});
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(wv.paramsINI().Lines(), before);
        QVERIFY(QDir(out.path()).isEmpty());
    }

    void acceptedNamesPassValidation()
    {
        // "résumé" is fine: characters outside ASCII are accepted.
        TmdVelmaroWorkValue wv;
        wv.FSaveFileEXT = ".pdf";
        FakeHost host;
        TSaveCardModel model(wv);
        TfrmSaveAs dialog(wv, host, model);
        dialog.memoSaveFileName->setPlainText(QString::fromUtf8("résumé"));
        QCOMPARE(dialog.var_FULL_Name, QString::fromUtf8("résumé.pdf"));
    }

    void cancelStoresNothing()
    {
        TmdVelmaroWorkValue wv;
        wv.FSaveFileEXT = ".pdf";
        FakeHost host;
        TSaveCardModel model(wv);
        TfrmSaveAs dialog(wv, host, model);
        dialog.memoSaveFileName->setPlainText("other");
        QTest::mouseClick(dialog.bntSaveCancel, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(wv.paramsINI().Lines().isEmpty());
    }

    void exportRunStopsAfterTheCurrentFileOnCancel()
    {
        // A job of four "files" that cancel reaches after the first one.
        QWidget parent;
        parent.show();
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
            for (int i = 0; i < 4 && !feedback.Cancelled(); ++i) {
                feedback.Progress(i + 1, 4);
                ++written;
                feedback.FileWritten(QString("f%1").arg(i));
                // Give the window time to press Cancel before the next file.
                for (int wait = 0; wait < 200 && !feedback.Cancelled(); ++wait)
                    QThread::msleep(5);
            }
        });
        QVERIFY(ok);
        QVERIFY(run.WasCancelled());
        QCOMPARE(written, 1);
        QCOMPARE(names, QStringList{"f0"});
        QCOMPARE(run.ProgressDialog(), nullptr);
    }

    void exportRunReportsTheJobsError()
    {
        QWidget parent;
        TSaveExportRun run(&parent);
        QStringList names;
        run.OnFileWritten = [&](const QString& path) { names << path; };
        const bool ok = run.Run([](TSaveExportRun::Feedback& feedback) {
            feedback.FileWritten("/out/scan09.pdf");
            throw std::runtime_error("/out/scan10.pdf: No space left on device");
        });
        QVERIFY(!ok);
        QCOMPARE(run.Error(), QString("/out/scan10.pdf: No space left on device"));
        QCOMPARE(names, QStringList{"/out/scan09.pdf"}); // what was written before still counts
    }
};

QTEST_MAIN(TestSaveDialog)
#include "test_savedialog.moc"
