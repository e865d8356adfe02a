// Scanning from the main window as a user does it, on SANE's test backend:
// the Scan card's lists and check items from params.ini and back, the
// remembered device, the checks before a scan, flatbed and feeder scans
// (page files, pages arriving while the window runs), the scan area drawn
// on a prescan, faults and cancelling, the question before scanned pages
// would be lost, and the clean-up item that flags a blank page as it
// arrives (and, when off, leaves every page as the scanner gave it).
#include "test_scan_support.h"
#include "MainWindowTestSupport.h"

#include "TBrushCard.h"
#include "TDataModule1.h"
#include "TLocalizer.h"
#include "TMessageDlg.h"
#include "TPageEditing.h"
#include "TPageListModel.h"
#include "TPageUndoHistory.h"
#include "TPageView.h"
#include "QImageBridge.h"
#include "TScanCard.h"
#include "TScanInfo.h"
#include "TScanProgressDialog.h"
#include "TThumbnailView.h"
#include "TfrmSaveAs.h"
#include "TfrmScannerOptions.h"
#include "TfrmSelectSource.h"
#include "Tmain.h"
#include "TmdVelmaroWorkValue.h"
#include "VelmaroFeatures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QCloseEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

class TestScanWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void scanKeysRoundTrip_data();
    void scanKeysRoundTrip();
    void deviceChosenInTheDialogIsRemembered();
    void noDeviceShowsInformationAndScansNothing();
    void flatbedScanAddsOnePage();
    void feederScanDeliversPagesWhileTheWindowRuns();
    void scanAreaKeepsTheRegionDrawn_data();
    void scanAreaKeepsTheRegionDrawn();
    void faultFromTheOptionsDialogKeepsEarlierPages();
    void optionsDialogCancelScansNothing();
    void cancelKeepsThePagesDelivered_data();
    void cancelKeepsThePagesDelivered();
    void unsavedScannedPagesAreOfferedForSaving();
    void pageKeysChangeNothingDuringAScan();
    void cleanupItemOnArrival_data();
    void cleanupItemOnArrival();

private:
    void Start();
    void Stop();
    TScanCard& Card() const { return *FMain->FScanCard; }
    QString ScanDocs() const { return FDataDir->path() + "/VELMARO/scandocs/"; }
    QString ParamsPath() const { return FConfigDir->path() + "/VELMARO/INI/params.ini"; }
    void WriteParams(const QStringList& lines);
    QString Param(const QString& name) const;
    // Starts with test:0 selected and the given check items; resets the backend.
    void StartWithDevice(bool feeder, bool showDialog, bool showProgress, int dpi = 72);
    bool NoScanLeftovers() const;

    std::unique_ptr<QTemporaryDir> FConfigDir;
    std::unique_ptr<QTemporaryDir> FDataDir;
    std::unique_ptr<QTemporaryDir> FInstallDir;
    std::unique_ptr<TDataModule1> FModule;
    std::unique_ptr<Tmain> FMain;
};

void TestScanWindow::initTestCase()
{
    UsePrivateSaneConfig();
}

void TestScanWindow::init()
{
    MakeWindowTestFolders(FConfigDir, FDataDir, FInstallDir);
}

void TestScanWindow::cleanup()
{
    Stop();
}

void TestScanWindow::Start()
{
    QVERIFY(StartMainWindow(FModule, FMain));
}

void TestScanWindow::Stop()
{
    StopMainWindow(FModule, FMain);
}

void TestScanWindow::WriteParams(const QStringList& lines)
{
    QDir().mkpath(QFileInfo(ParamsPath()).path());
    QFile f(ParamsPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write((lines.join("\r\n") + "\r\n").toUtf8());
}

QString TestScanWindow::Param(const QString& name) const
{
    QFile f(ParamsPath());
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<no file>");
    for (QString line : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"))) {
        line.remove(QChar(0xFEFF));
        if (line.startsWith(name + '='))
            return line.mid(name.size() + 1);
    }
    return QStringLiteral("<missing>");
}

void TestScanWindow::StartWithDevice(bool feeder, bool showDialog, bool showProgress, int dpi)
{
    auto bit = [](bool b) { return QString::number(b ? 1 : 0); };
    WriteParams({"lang=english", "ScanDevice=test:0", "curResolution=" + QString::number(dpi), "curColor=1",
                 "chkitemFeederEnabled=" + bit(feeder), "chkitemDuplexScanning=0",
                 "chkitemShowScannerDialog=" + bit(showDialog), "chkitemVisibleDialog=" + bit(showProgress)});
    Start();
    ResetTestDevice(Card().Worker());
}

bool TestScanWindow::NoScanLeftovers() const
{
    // Every way out of a scan gives the window back as it was.
    return !Card().ScanRunning() && Card().btnScan->isEnabled() && !QApplication::overrideCursor() &&
           FMain->AdvVerticalPolyList2->isEnabled() && FMain->AdvVerticalPolyList6->isEnabled() &&
           FMain->acceptDrops();
}

void TestScanWindow::scanKeysRoundTrip_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<int>("colorRow");
    QTest::addColumn<int>("resolutionRow");
    QTest::addColumn<QList<bool>>("checks");
    // Values in the lists select their rows; values outside them leave the
    // design rows (Grey, 200 dpi); check items are on only for "1".
    QTest::newRow("values in the lists")
        << QStringList{"curResolution=600", "curColor=3", "chkitemFeederEnabled=1", "chkitemDuplexScanning=0",
                       "chkitemShowScannerDialog=1", "chkitemVisibleDialog=0"}
        << 2 << 9 << QList<bool>{true, false, true, false};
    QTest::newRow("values outside the lists")
        << QStringList{"curResolution=150", "curColor=2", "chkitemFeederEnabled=yes", "chkitemDuplexScanning= 1 ",
                       "chkitemShowScannerDialog=0", "chkitemVisibleDialog=1"}
        << 1 << 5 << QList<bool>{false, true, false, true};
}

void TestScanWindow::scanKeysRoundTrip()
{
    QFETCH(QStringList, stored);
    QFETCH(int, colorRow);
    QFETCH(int, resolutionRow);
    QFETCH(QList<bool>, checks);
    WriteParams(QStringList{"lang=english"} + stored);
    Start();
    TScanCard& c = Card();
    QCOMPARE(c.lstdispmode->currentIndex(), colorRow);
    QCOMPARE(c.lstresolution->currentIndex(), resolutionRow);
    const QList<bool> shown{c.chkitemFeederEnabled->isChecked(), c.chkitemDuplexScanning->isChecked(),
                            c.chkitemShowScannerDialog->isChecked(), c.chkitemVisibleDialog->isChecked()};
    QCOMPARE(shown, checks);
    // Header and blank rows of the resolution list cannot be chosen.
    const auto* model = c.lstresolution->model();
    for (int row : {0, 4, 7, 8, 11})
        QVERIFY2(!(model->flags(model->index(row, 0)) & Qt::ItemIsSelectable), qPrintable(QString::number(row)));

    // What the card shows at shut-down is written back.
    c.lstdispmode->setCurrentIndex(0);
    c.lstresolution->setCurrentIndex(10);
    c.chkitemFeederEnabled->setChecked(!checks[0]);
    c.chkitemVisibleDialog->setChecked(!checks[3]);
    Stop();
    QCOMPARE(Param("curColor"), QStringLiteral("0"));
    QCOMPARE(Param("curResolution"), QStringLiteral("1200"));
    QCOMPARE(Param("chkitemFeederEnabled"), QString::number(checks[0] ? 0 : 1));
    QCOMPARE(Param("chkitemDuplexScanning"), QString::number(checks[1] ? 1 : 0));
    QCOMPARE(Param("chkitemShowScannerDialog"), QString::number(checks[2] ? 1 : 0));
    QCOMPARE(Param("chkitemVisibleDialog"), QString::number(checks[3] ? 0 : 1));
}

void TestScanWindow::deviceChosenInTheDialogIsRemembered()
{
    Start();
    QCOMPARE(Card().btnitemcurscanner->text(), QString());
    TModalDriver driver;
    QStringList listed;
    driver.OnDialog = [&](QWidget* w) {
        auto* d = qobject_cast<TfrmSelectSource*>(w);
        if (!d || d->Searching())
            return false;
        for (int i = 0; i < d->lvSources->topLevelItemCount(); ++i)
            listed << d->lvSources->topLevelItem(i)->text(0);
        const auto found = d->lvSources->findItems(QStringLiteral("test:1"), Qt::MatchExactly, 0);
        if (found.size() == 1)
            d->lvSources->setCurrentItem(found[0]);
        d->btnsSource->button(QDialogButtonBox::Ok)->click();
        return true;
    };
    Card().btnitemcurscannerItemButtonClick();
    QCOMPARE(listed, QStringList({"test:0", "test:1"}));
    QCOMPARE(Card().btnitemcurscanner->text(), QStringLiteral("test:1"));
    // The test backend has no duplex source: no duplex item.
    QTRY_VERIFY(!Card().Worker().Busy());
    QVERIFY(Card().chkitemDuplexScanning->isHidden());
    Stop();
    QCOMPARE(Param("ScanDevice"), QStringLiteral("test:1"));
    Start();
    QCOMPARE(Card().DeviceName(), QStringLiteral("test:1"));
    QCOMPARE(Card().btnitemcurscanner->text(), QStringLiteral("test:1"));
}

void TestScanWindow::noDeviceShowsInformationAndScansNothing()
{
    Start();
    TModalDriver driver;
    Card().btnScan->click();
    QCOMPARE(driver.Texts, QStringList{LocalizeText("YouHaveNotSpecifiedAnAcquisitionSource")});
    QCOMPARE(FMain->PageCount(), 0);
    QVERIFY(NoScanLeftovers());
}

void TestScanWindow::flatbedScanAddsOnePage()
{
    StartWithDevice(false, false, true);
    TModalDriver driver;
    Card().btnScanClick();
    QCOMPARE(driver.Texts, QStringList());
    QCOMPARE(FMain->PageCount(), 1);
    // The whole bed (200 mm) at 72 dpi, as scanimage gives it: 566 pixels.
    const QImage page(ScanDocs() + "0.bmp");
    QCOMPARE(page.size(), QSize(566, 566));
    QCOMPARE(qRound(page.dotsPerMeterX() * 0.0254), 72);
    QVERIFY(!QFile::exists(ScanDocs() + "1.bmp"));
    // The scan is shown; the card's choices became the stored ones.
    QVERIFY(FMain->ImageEnView1->HasPage());
    QCOMPARE(FModule->VelmaroWorkValue().curResolution(), 72);
    QCOMPARE(FModule->VelmaroWorkValue().curColor(), 1);
    QVERIFY(NoScanLeftovers());
}

void TestScanWindow::feederScanDeliversPagesWhileTheWindowRuns()
{
    StartWithDevice(true, false, true);
    SetDeviceOptions(Card().Worker(), {{"read-delay", "yes"}, {"read-delay-duration", "1000"}});
    // The event loop's turns, counted while the scan runs.
    int turns = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ++turns; });
    ticker.start(0);
    QList<int> turnsAtPage, listAtPage;
    QList<bool> blockedAtPage;
    connect(&Card(), &TScanCard::PageStored, this, [&](int) {
        turnsAtPage << turns;
        listAtPage << FMain->PageCount();
        blockedAtPage << !FMain->AdvVerticalPolyList2->isEnabled();
    });
    TModalDriver driver;
    Card().btnScanClick();
    ticker.stop();
    QCOMPARE(driver.Texts, QStringList());
    QCOMPARE(FMain->PageCount(), 10);
    for (int i = 0; i < 10; ++i)
        QVERIFY2(QFile::exists(ScanDocs() + QString::number(i) + ".bmp"), qPrintable(QString::number(i)));
    // Each page was in the list as it arrived, with the window blocked and
    // its event loop turning while the pages came in (on a busy machine
    // several pages may arrive within one turn).
    QCOMPARE(listAtPage, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    QCOMPARE(blockedAtPage, QList<bool>(10, true));
    QVERIFY2(turnsAtPage.last() > turnsAtPage.first(), qPrintable(QString::number(turnsAtPage.first())));
    QVERIFY(NoScanLeftovers());
    // The last page is the one selected and shown.
    QCOMPARE(FMain->ImageEnMView1->SelectedRow(), 9);

    // The next scan goes on numbering.
    SetDeviceOptions(Card().Worker(), {{"read-delay", "no"}});
    Card().btnScanClick();
    QCOMPARE(FMain->PageCount(), 20);
    QVERIFY(QFile::exists(ScanDocs() + "10.bmp"));
    QVERIFY(QFile::exists(ScanDocs() + "19.bmp"));
    QVERIFY(!QFile::exists(ScanDocs() + "20.bmp"));
}

void TestScanWindow::scanAreaKeepsTheRegionDrawn_data()
{
    QTest::addColumn<int>("prescanDpi");
    QTest::addColumn<int>("scanDpi");
    QTest::addColumn<QSize>("expected");
    // An area of 100 x 50 prescan pixels: 1 x 0.5 inch at 100 dpi.
    QTest::newRow("prescan 100, scan 200") << 100 << 200 << QSize(200, 100);
    QTest::newRow("prescan 100, scan 300") << 100 << 300 << QSize(300, 150);
    QTest::newRow("prescan 200, scan 200") << 200 << 200 << QSize(100, 50);
}

void TestScanWindow::scanAreaKeepsTheRegionDrawn()
{
    QFETCH(int, prescanDpi);
    QFETCH(int, scanDpi);
    QFETCH(QSize, expected);
    StartWithDevice(false, false, false, scanDpi);
    TmdVelmaroWorkValue& wv = FModule->VelmaroWorkValue();
    wv.SetprescanScanAreaEnable(true);
    wv.prescanScanAreaPos() = TRectangle(20, 10, 120, 60);
    wv.SetprescanResolutionX(prescanDpi);
    wv.SetprescanResolutionY(prescanDpi);
    Card().btnScanClick();
    QCOMPARE(FMain->PageCount(), 1);
    const QSize got = QImage(ScanDocs() + "0.bmp").size();
    // The backend truncates to whole pixels; the area is rounded outwards.
    QVERIFY2(std::abs(got.width() - expected.width()) <= 1 && std::abs(got.height() - expected.height()) <= 1,
             qPrintable(QStringLiteral("%1 x %2").arg(got.width()).arg(got.height())));

    // Without the area the next scan takes the whole bed again.
    wv.SetprescanScanAreaEnable(false);
    Card().btnScanClick();
    const int bed = int(200 / 25.4 * scanDpi);
    QCOMPARE(QImage(ScanDocs() + "1.bmp").size(), QSize(bed, bed));
}

void TestScanWindow::faultFromTheOptionsDialogKeepsEarlierPages()
{
    StartWithDevice(false, false, false);
    Card().btnScanClick();
    QCOMPARE(FMain->PageCount(), 1);

    Card().chkitemShowScannerDialog->setChecked(true);
    TModalDriver driver;
    bool sawRead = false;
    driver.OnDialog = [&](QWidget* w) {
        auto* d = qobject_cast<TfrmScannerOptions*>(w);
        if (!d)
            return false;
        auto* fault = qobject_cast<QComboBox*>(d->OptionWidget(QStringLiteral("read-return-value")));
        sawRead = fault != nullptr;
        if (fault) {
            const int i = fault->findText(QStringLiteral("SANE_STATUS_JAMMED"));
            fault->setCurrentIndex(i);
            emit fault->textActivated(fault->itemText(i));
        }
        QTimer::singleShot(50, d, [d] { d->btnsOptions->button(QDialogButtonBox::Ok)->click(); });
        return true;
    };
    Card().btnScanClick();
    QVERIFY(sawRead);
    QCOMPARE(driver.Texts.size(), 1);
    // The program's own words, then SANE's.
    QVERIFY2(driver.Texts[0].startsWith(LocalizeText("ScanErrorJammed")), qPrintable(driver.Texts[0]));
    QVERIFY2(driver.Texts[0].contains(QString::fromUtf8(sane_strstatus(SANE_STATUS_JAMMED))), qPrintable(driver.Texts[0]));
    QCOMPARE(FMain->PageCount(), 1);
    QVERIFY(QFile::exists(ScanDocs() + "0.bmp"));
    QVERIFY(!QFile::exists(ScanDocs() + "1.bmp"));
    QVERIFY(NoScanLeftovers());
}

void TestScanWindow::optionsDialogCancelScansNothing()
{
    StartWithDevice(false, true, false);
    TModalDriver driver;
    int dialogs = 0;
    driver.OnDialog = [&](QWidget* w) {
        auto* d = qobject_cast<TfrmScannerOptions*>(w);
        if (!d)
            return false;
        ++dialogs;
        d->btnsOptions->button(QDialogButtonBox::Cancel)->click();
        return true;
    };
    Card().btnScanClick();
    QCOMPARE(dialogs, 1);
    QCOMPARE(driver.Texts, QStringList());
    QCOMPARE(FMain->PageCount(), 0);
    QVERIFY(NoScanLeftovers());
}

void TestScanWindow::cancelKeepsThePagesDelivered_data()
{
    QTest::addColumn<bool>("byClosing");
    QTest::newRow("Cancel in the progress dialog") << false;
    QTest::newRow("closing the window") << true;
}

void TestScanWindow::cancelKeepsThePagesDelivered()
{
    QFETCH(bool, byClosing);
    StartWithDevice(true, false, true);
    // Twenty reads of 20 ms a page: the cancel arrives long before the tenth
    // page, even when this thread lags behind the worker.
    SetDeviceOptions(Card().Worker(), {{"read-limit", "yes"}, {"read-limit-size", "16384"},
                                       {"read-delay", "yes"}, {"read-delay-duration", "20000"}});
    TModalDriver driver({QMessageBox::Yes});
    bool progressShown = false;
    connect(&Card(), &TScanCard::PageStored, this, [&](int page) {
        if (page != 3)
            return;
        progressShown = Card().ProgressDialog() && Card().ProgressDialog()->isVisible();
        if (byClosing)
            FMain->close();
        else if (Card().ProgressDialog())
            Card().ProgressDialog()->btnScanCancel->click();
    });
    Card().btnScanClick();
    QVERIFY(progressShown);
    const int pages = FMain->PageCount();
    QVERIFY2(pages >= 3 && pages < 10, qPrintable(QString::number(pages)));
    for (int i = 0; i < pages; ++i)
        QVERIFY(QFile::exists(ScanDocs() + QString::number(i) + ".bmp"));
    // No error; closing asked to stop the scan first and the window stays.
    QCOMPARE(driver.Texts, byClosing ? QStringList{LocalizeText("ScanRunningCancel")} : QStringList());
    QVERIFY(FMain->isVisible());
    QVERIFY(NoScanLeftovers());
}

void TestScanWindow::unsavedScannedPagesAreOfferedForSaving()
{
    StartWithDevice(false, false, false);
    const QString question = LocalizeText("UnsavedScannedPages");
    {
        // An opened file that was not painted stays on disk: closing asks nothing.
        QImage img(30, 20, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QString file = FDataDir->path() + "/opened.png";
        QVERIFY(img.save(file));
        FMain->OpenFiles({file});
        QVERIFY(FMain->WaitForThumbnails());
        TModalDriver driver;
        QCloseEvent e;
        QApplication::sendEvent(FMain.get(), &e);
        QVERIFY(e.isAccepted());
        QCOMPARE(driver.Texts, QStringList());
    }
    Card().btnScanClick();
    QCOMPARE(FMain->PageCount(), 2);
    {
        // Cancel keeps the window and the pages.
        TModalDriver driver({QMessageBox::Cancel});
        QCloseEvent e;
        QApplication::sendEvent(FMain.get(), &e);
        QVERIFY(!e.isAccepted());
        QCOMPARE(driver.Texts, QStringList{question});
        QCOMPARE(driver.Buttons[0], QStringLiteral("Cancel|Discard|Save"));
    }
    {
        // Clear offers the same choice instead of its own question; Discard clears.
        TModalDriver driver({QMessageBox::Discard});
        FMain->wdgItemClearItemClick();
        QCOMPARE(driver.Texts, QStringList{question});
        QCOMPARE(FMain->PageCount(), 0);
    }
    Card().btnScanClick();
    QVERIFY(QFile::exists(ScanDocs() + "0.bmp"));
    // Save opens the save dialog; only a completed save lets the close go on.
    QTemporaryDir out;
    auto closeWithSave = [&](bool saveInDialog) {
        TModalDriver driver({QMessageBox::Save});
        driver.OnDialog = [&](QWidget* w) {
            auto* d = qobject_cast<TfrmSaveAs*>(w);
            if (!d)
                return false;
            d->memoSaveSelectFolder->setPlainText(out.path());
            (saveInDialog ? d->btnSaveSaveAS : d->bntSaveCancel)->click();
            return true;
        };
        QCloseEvent e;
        QApplication::sendEvent(FMain.get(), &e);
        return e.isAccepted();
    };
    QVERIFY(!closeWithSave(false));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList());
    QVERIFY(closeWithSave(true));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 1);
    {
        // Saved: closing asks nothing any more.
        TModalDriver driver;
        QCloseEvent e;
        QApplication::sendEvent(FMain.get(), &e);
        QVERIFY(e.isAccepted());
        QCOMPARE(driver.Texts, QStringList());
    }
}

void TestScanWindow::pageKeysChangeNothingDuringAScan()
{
    StartWithDevice(false, false, false);
    Card().btnScanClick();
    QCOMPARE(FMain->PageCount(), 1);
    // A brush stroke on the scanned page, so that Ctrl+Z has something to take back.
    DrawBrushStroke(*FMain);
    QAbstractButton* undo = FMain->FEditing->BrushCard()->itmUndo;
    QVERIFY(undo->isEnabled());
    QSignalSpy undone(undo, &QAbstractButton::clicked);
    FMain->btnUnCheckAllClick();
    FMain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FMain.get()));

    // While the feeder delivers, every key that would change the pages or
    // open others is ignored; the page keys still move through the list.
    Card().chkitemFeederEnabled->setChecked(true);
    SetDeviceOptions(Card().Worker(), {{"read-delay", "yes"}, {"read-delay-duration", "1000"}});
    TModalCloser closer;
    bool keysSent = false;
    int pagesBefore = -1, pagesAfter = -1, checkedBefore = -1, checkedAfter = -1, rowAfterEnd = -1;
    connect(&Card(), &TScanCard::PageStored, this, [&](int page) {
        if (page != 2)
            return;
        pagesBefore = FMain->PageCount();
        checkedBefore = int(FMain->CheckedPageTags().size()); // the first page is unchecked
        for (const QKeySequence& k : {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_A),
                                      QKeySequence(Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_O),
                                      QKeySequence(Qt::CTRL | Qt::Key_S)})
            QTest::keySequence(FMain.get(), k);
        pagesAfter = FMain->PageCount();
        checkedAfter = int(FMain->CheckedPageTags().size());
        QTest::keySequence(FMain.get(), QKeySequence(Qt::Key_End));
        rowAfterEnd = FMain->ImageEnMView1->SelectedRow();
        keysSent = true;
    });
    Card().btnScanClick();
    closer.stop();
    QVERIFY(keysSent);
    QCOMPARE(closer.Dialogs, QStringList());
    QCOMPARE(undone.count(), 0);
    QCOMPARE(pagesAfter, pagesBefore);
    QCOMPARE(checkedAfter, checkedBefore);
    QCOMPARE(rowAfterEnd, pagesBefore - 1);
    QVERIFY(FMain->PageCount() > pagesAfter); // the scan went on to the feeder's end
    QVERIFY(NoScanLeftovers());
}

QTEST_MAIN(TestScanWindow)
#include "test_scanwindow.moc"

void TestScanWindow::cleanupItemOnArrival_data()
{
    QTest::addColumn<bool>("cleanup");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("flagged");
    QTest::newRow("off, grid") << false << "Grid" << false;
    QTest::newRow("off, blank page") << false << "Solid white" << false;
#if VELMARO_WITH_CLEANUP
    QTest::newRow("on, blank page") << true << "Solid white" << true;
#endif
}

void TestScanWindow::cleanupItemOnArrival()
{
    QFETCH(bool, cleanup);
    QFETCH(QString, picture);
    QFETCH(bool, flagged);
    StartWithDevice(false, false, false);
    // Off until the user turns it on.
    QVERIFY(!Card().chkitemScanCleanup->isChecked());
    Card().chkitemScanCleanup->setChecked(cleanup);
    SetDeviceOptions(Card().Worker(), {{"test-picture", picture.toStdString()}});
    TModalDriver driver;
    Card().btnScanClick();
    QCOMPARE(driver.Texts, QStringList());
    QCOMPARE(FMain->PageCount(), 1);

    // The page stored is the page the scanner gives for the same settings.
    QImage direct;
    Card().Worker().Call([&] {
        TScanDevice& d = *Card().Worker().Device();
        d.ApplySettings(Card().AcquisitionSettings());
        TScanCallbacks callbacks;
        callbacks.Page = [&](TIEBitmap&& page) {
            if (direct.isNull())
                direct = QImageFromBitmap(page);
        };
        d.Acquire(callbacks);
    });
    QVERIFY(!direct.isNull());
    QCOMPARE(QImage(ScanDocs() + "0.bmp").convertToFormat(QImage::Format_RGB32),
             direct.convertToFormat(QImage::Format_RGB32));

    const TPageListModel& pages = *FMain->FPages;
    QCOMPARE(pages.IsChecked(0), !flagged);
    QCOMPARE(pages.Blank(0), flagged ? LocalizeText("BlankPageMark") : QString());
    QCOMPARE(FModule->VelmaroWorkValue().dictionary3()->Items(pages.Tag(0)).Rotate(), 0);
    Stop();
    // Stored once the user changes it; never turned on, nothing is stored.
    QCOMPARE(Param("chkitemScanCleanup"), cleanup ? QStringLiteral("1") : QStringLiteral("<missing>"));
}
