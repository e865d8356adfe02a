// The scanning dialogs on their own, on SANE's test backend: the device
// list, the options dialog built from the option descriptors, the prescan
// dialog with its area, and which pages count as unsaved.
#include "test_scan_support.h"

#include "TLocalizer.h"
#include "TScanAreaView.h"
#include "TScanCard.h"
#include "TScanCardHost.h"
#include "TScanInfo.h"
#include "TUnsavedPages.h"
#include "TWorkerOptionAccess.h"
#include "TfrmPreview.h"
#include "TfrmScannerOptions.h"
#include "TfrmSelectSource.h"
#include "TmdVelmaroWorkValue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// A host over a settings object of the test's own; messages are recorded.
struct THostFixture {
    // The settings the dialogs read and write; the host's WorkValue callback returns a reference
    // to this member, so a test can check afterwards what a dialog stored.
    TmdVelmaroWorkValue WorkValue;
    // ShowInformation appends the bare key and ShowError appends "key: detail", so a comparison
    // shows which of the two was used.
    QStringList Messages;
    // Every lambda that uses the fixture captures this, so the fixture must outlive any host and
    // any dialog built from it. Storing pages, showing the image, blocking and status do nothing
    // here.
    TScanCardHost Host()
    {
        TScanCardHost h;
        h.WorkValue = [this]() -> TmdVelmaroWorkValue& { return WorkValue; };
        h.StorePage = [](const TIEBitmap&, int, int) {};
        h.ShowCurImage = [] {};
        h.BlockPageOperations = [](bool) {};
        h.ShowInformation = [this](const QString& key) { Messages << key; };
        h.ShowError = [this](const QString& key, const QString& detail) { Messages << key + ": " + detail; };
        h.ShowStatus = [](const QString&) {};
        return h;
    }
};

} // namespace

class TestScanDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void deviceDialogListsTheTestDevices();
    void optionsDialogBuildsEveryOptionType_data();
    void optionsDialogBuildsEveryOptionType();
    void optionsDialogSetsValuesOnTheDevice();
    void prescanFirstUseStoresNothing();
    void prescanAcceptStoresTheWholeImageAndReopens();
    void areaStaysInsideTheImageWhenDragged();
    void unsavedPages();
    void sourceFollowsTheCheckItems_data();
    void sourceFollowsTheCheckItems();

private:
    // One worker for the whole run, made in initTestCase. The tests share its open device and the
    // options it keeps, which is why most tests reset it first.
    std::unique_ptr<TScanWorker> FWorker;
};

void TestScanDialogs::initTestCase()
{
    // The private SANE configuration is set up before any worker exists.
    UsePrivateSaneConfig();
    FWorker = std::make_unique<TScanWorker>();
    // Opens test:0 on the worker and sets the baseline options.
    ResetTestDevice(*FWorker);
}

void TestScanDialogs::deviceDialogListsTheTestDevices()
{
    // test:1 is passed as the device in use; after listing, the dialog must have it selected.
    TfrmSelectSource d(*FWorker, QStringLiteral("test:1"));
    // The search runs in the background and says so.
    QVERIFY(d.Searching());
    // While the search runs, the state label, the disabled Refresh and the disabled OK all say so.
    QCOMPARE(d.lbSourceState->text(), LocalizeText("SourceSearching"));
    QVERIFY(!d.btnRefresh->isEnabled());
    QVERIFY(!d.btnsSource->button(QDialogButtonBox::Ok)->isEnabled());
    QSignalSpy listed(&d, &TfrmSelectSource::Listed);
    // Waits up to 20 s for the background search to finish.
    QVERIFY(listed.wait(20000));
    // This configuration gives two test devices. The columns are name, vendor, model and type.
    QCOMPARE(d.lvSources->topLevelItemCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const QTreeWidgetItem* it = d.lvSources->topLevelItem(i);
        QCOMPARE(QStringList({it->text(0), it->text(1), it->text(2), it->text(3)}),
                 QStringList({QStringLiteral("test:%1").arg(i), "Noname", "frontend-tester", "virtual device"}));
    }
    // The device in use is the one offered.
    QCOMPARE(d.SelectedName(), QStringLiteral("test:1"));
    QVERIFY(d.btnsSource->button(QDialogButtonBox::Ok)->isEnabled());
    // Refresh reads the list again.
    d.btnRefresh->click();
    // The same spy waits for the second Listed signal, from the new search.
    QVERIFY(d.Searching());
    QVERIFY(listed.wait(20000));
    QCOMPARE(d.lvSources->topLevelItemCount(), 2);
}

void TestScanDialogs::optionsDialogBuildsEveryOptionType_data()
{
    // Each row gives the option name, the exact widget class expected, whether it appears only
    // with advanced options, and whether it is enabled.
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("advanced");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("bool") << "bool-soft-select-soft-detect" << "QCheckBox" << true << true;
    // Read-only options get a widget, but it is disabled.
    QTest::newRow("bool, read-only") << "bool-soft-detect" << "QCheckBox" << true << false;
    QTest::newRow("bool, hardware select") << "bool-hard-select-soft-detect" << "QCheckBox" << true << false;
    // In Gray mode three-pass is inactive, so its widget is disabled.
    QTest::newRow("bool, inactive") << "three-pass" << "QCheckBox" << false << false;
    QTest::newRow("string, inactive") << "three-pass-order" << "QComboBox" << false << false;
    QTest::newRow("int, range") << "int-constraint-range" << "QSpinBox" << true << true;
    QTest::newRow("int, word list") << "int-constraint-word-list" << "QComboBox" << true << true;
    QTest::newRow("int array") << "int-constraint-array" << "QLineEdit" << true << true;
    QTest::newRow("fixed") << "fixed" << "QDoubleSpinBox" << true << true;
    QTest::newRow("fixed, word list") << "fixed-constraint-word-list" << "QComboBox" << true << true;
    QTest::newRow("string") << "string" << "QLineEdit" << false << true;
    QTest::newRow("string list") << "string-constraint-string-list" << "QComboBox" << false << true;
    QTest::newRow("button") << "button" << "QPushButton" << false << true;
    // A geometry option with a fixed-point range gets a double spin box.
    QTest::newRow("geometry, fixed range") << "br-x" << "QDoubleSpinBox" << false << true;
}

void TestScanDialogs::optionsDialogBuildsEveryOptionType()
{
    QFETCH(QString, option);
    QFETCH(QString, control);
    QFETCH(bool, advanced);
    QFETCH(bool, enabled);
    // Puts enable-test-options back to "no"; otherwise an earlier row would leave it on, and the
    // "string" widget would already be enabled.
    ResetTestDevice(*FWorker);
    TWorkerOptionAccess access(*FWorker);
    QStringList errors;
    // The error callback appends key and message together; the list must stay empty.
    TfrmScannerOptions d(access, [&](const QString& k, const QString& m) { errors << k + m; });
    // The test options appear once the device is told to show them: the
    // form is read again after a change.
    auto* tests = qobject_cast<QCheckBox*>(d.OptionWidget(QStringLiteral("enable-test-options")));
    QVERIFY(tests);
    QVERIFY(!d.OptionWidget(QStringLiteral("string"))->isEnabled());
    tests->setChecked(true);
    // QTRY because the form is rebuilt only after the worker has applied the change.
    QTRY_VERIFY(d.OptionWidget(QStringLiteral("string"))->isEnabled());
    // Advanced options only with "Show advanced options".
    QCOMPARE(d.OptionWidget(option) == nullptr, advanced);
    d.cbShowAdvanced->setChecked(true);
    QWidget* w = d.OptionWidget(option);
    QVERIFY(w);
    // The class name must match exactly, so a subclass of the control would fail.
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), control);
    QCOMPARE(w->isEnabled(), enabled);
    QCOMPARE(errors, QStringList());
}

void TestScanDialogs::optionsDialogSetsValuesOnTheDevice()
{
    ResetTestDevice(*FWorker);
    // Test options are on before the dialog is built, so they are in the form from the start.
    SetDeviceOptions(*FWorker, {{"enable-test-options", "yes"}});
    TWorkerOptionAccess access(*FWorker);
    QStringList errors;
    TfrmScannerOptions d(access, [&](const QString& k, const QString& m) { errors << k + m; });
    d.cbShowAdvanced->setChecked(true);
    // An option that can be neither read nor set has nothing to show.
    QVERIFY(!d.OptionWidget(QStringLiteral("bool-hard-select")));
    auto* range = qobject_cast<QSpinBox*>(d.OptionWidget(QStringLiteral("int-constraint-range")));
    QVERIFY(range);
    // The range limits come from the backend's option descriptor.
    QCOMPARE(range->minimum(), 4);
    QCOMPARE(range->maximum(), 192);
    range->setValue(100);
    // The value reaches the device through the worker, so the read back is retried until it
    // matches.
    QTRY_COMPARE(access.OptionText("int-constraint-range"), std::string("100"));
    auto* list = qobject_cast<QComboBox*>(d.OptionWidget(QStringLiteral("string-constraint-string-list")));
    QVERIFY(list);
    // textActivated is a user-interaction signal that setCurrentIndex does not emit, so it is
    // emitted directly to act as a user's choice.
    emit list->textActivated(QStringLiteral("Second entry"));
    QTRY_COMPARE(access.OptionText("string-constraint-string-list"), std::string("Second entry"));
    auto* fixed = qobject_cast<QDoubleSpinBox*>(d.OptionWidget(QStringLiteral("fixed")));
    QVERIFY(fixed);
    fixed->setValue(12.5);
    // The option is read back as text and parsed, so a value like "12.5" or "12.500000" both
    // compare equal.
    QTRY_COMPARE(std::stod(access.OptionText("fixed")), 12.5);
    // The rebuilt form shows the values the device now holds.
    QTRY_COMPARE(qobject_cast<QSpinBox*>(d.OptionWidget(QStringLiteral("int-constraint-range")))->value(), 100);
    // Switching the mode to colour makes three-pass active.
    auto* mode = qobject_cast<QComboBox*>(d.OptionWidget(QStringLiteral("mode")));
    QVERIFY(mode);
    QVERIFY(!d.OptionWidget(QStringLiteral("three-pass"))->isEnabled());
    emit mode->textActivated(QStringLiteral("Color"));
    QTRY_VERIFY(d.OptionWidget(QStringLiteral("three-pass"))->isEnabled());
    QCOMPARE(errors, QStringList());
    // Restores the shared device so that later tests start in Gray without test options.
    SetDeviceOptions(*FWorker, {{"mode", "Gray"}, {"enable-test-options", "no"}});
}

void TestScanDialogs::prescanFirstUseStoresNothing()
{
    THostFixture f;
    TfrmPreview d(f.Host(), *FWorker, QStringLiteral("test:0"));
    // A first use shows no area, and accepting stores no switch, no bitmap and no resolution.
    QVERIFY(!d.ImageEnView2->HasArea());
    d.btnPreviewAcceptArea->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(!f.WorkValue.prescanScanAreaEnable());
    QCOMPARE(f.WorkValue.prescanBitmap().Width(), 0);
    QCOMPARE(f.WorkValue.prescanResolutionX(), 0);
    // Without a device the prescan says so and scans nothing.
    TfrmPreview none(f.Host(), *FWorker, QString());
    none.btnPreviewPrescanning->click();
    // Only the information key is recorded, with no error.
    QCOMPARE(f.Messages, QStringList{QStringLiteral("YouHaveNotSpecifiedAnAcquisitionSource")});
    QVERIFY(!none.ImageEnView2->HasArea());
}

void TestScanDialogs::prescanAcceptStoresTheWholeImageAndReopens()
{
    ResetTestDevice(*FWorker);
    THostFixture f;
    // The prescan uses the resolution and colour in the settings: 50 dpi.
    f.WorkValue.SetcurResolution(50);
    f.WorkValue.SetcurColor(1);
    {
        TfrmPreview d(f.Host(), *FWorker, QStringLiteral("test:0"));
        d.cbScanAreaEnable->setChecked(true);
        QSignalSpy done(&d, &TfrmPreview::PrescanFinished);
        d.btnPreviewPrescanning->click();
        QVERIFY(d.Prescanning());
        QVERIFY(done.wait(20000));
        QCOMPARE(f.Messages, QStringList());
        // The whole bed (200 mm) at 50 dpi.
        QCOMPARE(d.ImageEnView2->ImageSize(), QSize(393, 393));
        // With the switch on, the area starts as the whole image.
        QCOMPARE(d.ImageEnView2->Area(), QRect(0, 0, 393, 393));
        d.btnPreviewAcceptArea->click();
    }
    const TRectangle& a = f.WorkValue.prescanScanAreaPos();
    // The stored rectangle is edge-based, while QRect takes width and height. With the origin at
    // 0, 0 the right and bottom edges equal width and height: 393.
    QCOMPARE(QRect(a.Left(), a.Top(), a.Right(), a.Bottom()), QRect(0, 0, 393, 393));
    QVERIFY(f.WorkValue.prescanScanAreaEnable());
    QCOMPARE(f.WorkValue.prescanBitmap().Width(), 393);
    QCOMPARE(f.WorkValue.prescanResolutionX(), 50);
    QCOMPARE(f.WorkValue.prescanResolutionY(), 50);

    // Reopened: the last prescan with its area and switch. Unchecking the
    // switch and accepting keeps the area with the switch off; Cancel
    // stores nothing.
    f.WorkValue.prescanScanAreaPos() = TRectangle(10, 20, 110, 220);
    {
        TfrmPreview d(f.Host(), *FWorker, QStringLiteral("test:0"));
        QVERIFY(d.cbScanAreaEnable->isChecked());
        QCOMPARE(d.ImageEnView2->Area(), QRect(10, 20, 100, 200));
        d.cbScanAreaEnable->click();
        QVERIFY(!d.ImageEnView2->AreaEnabled());
        d.btnPreviewOk->click();
        // This button rejects the dialog, so the unchecked switch is not stored.
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }
    QVERIFY(f.WorkValue.prescanScanAreaEnable());
    {
        TfrmPreview d(f.Host(), *FWorker, QStringLiteral("test:0"));
        d.cbScanAreaEnable->click();
        d.btnPreviewAcceptArea->click();
    }
    QVERIFY(!f.WorkValue.prescanScanAreaEnable());
    // Accepting with the switch off clears only the switch; the rectangle is kept as it was.
    QCOMPARE(f.WorkValue.prescanScanAreaPos(), TRectangle(10, 20, 110, 220));
}

void TestScanDialogs::areaStaysInsideTheImageWhenDragged()
{
    TScanAreaView v;
    v.resize(500, 400);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QImage img(400, 300, QImage::Format_RGB32);
    img.fill(Qt::white);
    v.SetImage(img, 100, 100);
    // The area covers image x 50 to 150 and y 50 to 130.
    v.SetArea(QRect(50, 50, 100, 80));
    auto drag = [&](QPoint from, QPoint by) {
        QTest::mousePress(&v, Qt::LeftButton, {}, from);
        // In steps, as a mouse moves.
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(&v, from + by * i / 4);
        QTest::mouseRelease(&v, Qt::LeftButton, {}, from + by);
    };
    auto screen = [&](QPointF imagePoint) {
        // Maps an image point to widget coordinates through a zero-size rectangle.
        return v.ImageToWidget(QRectF(imagePoint, QSizeF(0, 0))).topLeft().toPoint();
    };
    // Moved far to the right and down: stops at the edges, size kept.
    drag(screen({100, 90}), QPoint(2000, 2000));
    QCOMPARE(v.Area(), QRect(300, 220, 100, 80));
    // Moved far to the left and up: stops at 0, 0.
    drag(screen({350, 260}), QPoint(-3000, -3000));
    QCOMPARE(v.Area(), QRect(0, 0, 100, 80));
    // The bottom edge pulled below the image: the height stops at the image.
    drag(screen({50, 80}), QPoint(0, 2000));
    QCOMPARE(v.Area(), QRect(0, 0, 100, 300));
    // The right edge pulled beyond the image: the width stops there.
    drag(screen({100, 150}), QPoint(2000, 0));
    QCOMPARE(v.Area(), QRect(0, 0, 400, 300));
    // The left edge pushed past the right one leaves at least a pixel.
    drag(screen({0, 150}), QPoint(3000, 0));
    // QRect::right() is left + width − 1, so 399 is the last image column.
    QVERIFY(v.Area().width() >= 1 && v.Area().right() <= 399);
}

void TestScanDialogs::unsavedPages()
{
    QTemporaryDir dir;
    TmdVelmaroWorkValue wv;
    wv.SetPath_Tmp(dir.path() + "/tmp/");
    wv.SetPath_ScanDocs(dir.path() + "/scandocs/");
    QDir().mkpath(wv.Path_Tmp());
    // AddNew appends, so the records take rows 0, 1, 2 and later 3, in order.
    wv.Setdictionary3(std::make_unique<TScanInfoList>());
    auto add = [&](const QString& path, bool painted) {
        TScanInfo& r = wv.dictionary3()->AddNew();
        r.SetMultiPageFilePath(path);
        r.SetBrushYES(painted);
    };
    auto paint = [&](int tag, const QByteArray& bytes) {
        // A painted page's strokes live in Path_Tmp as "<row>.bmp".
        QFile f(wv.Path_Tmp() + QString::number(tag) + ".bmp");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    add(dir.path() + "/opened.pdf", false);       // 0: opened, untouched
    add(wv.Path_ScanDocs() + "0.bmp", false);     // 1: scanned
    add(dir.path() + "/opened.png", true);        // 2: opened, painted
    paint(2, "first strokes");
    TUnsavedPages u;
    const QList<int> all{0, 1, 2};
    // Page 0 was opened and never painted, so it is never unsaved. The scanned page 1 and the
    // painted page 2 are.
    QCOMPARE(u.Unsaved(wv, all), QList<int>({1, 2}));
    u.MarkSaved(wv, {1, 2});
    QCOMPARE(u.Unsaved(wv, all), QList<int>());
    // A stroke after the save makes the painted page unsaved again.
    paint(2, "more strokes since");
    // The stroke file has changed since MarkSaved, so only page 2 counts again.
    QCOMPARE(u.Unsaved(wv, all), QList<int>({2}));
    // Saving only some pages leaves the others.
    add(wv.Path_ScanDocs() + "1.bmp", false);     // 3
    u.MarkSaved(wv, {2});
    // Page 1 stays marked from the first save. Page 2 is marked now, and the new page 3 is not.
    QCOMPARE(u.Unsaved(wv, {0, 1, 2, 3}), QList<int>({3}));
    u.Clear();
    // Clear drops every mark, but page 0 still does not count.
    QCOMPARE(u.Unsaved(wv, {0, 1, 2, 3}), QList<int>({1, 2, 3}));
}

void TestScanDialogs::sourceFollowsTheCheckItems_data()
{
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<bool>("feeder");
    QTest::addColumn<bool>("duplex");
    QTest::addColumn<int>("expected");
    // Each row gives the source list, the two check items and the TScanSource expected.
    const QStringList all{"Flatbed", "ADF Front", "ADF Duplex"};
    QTest::newRow("feeder off") << all << false << true << int(TScanSource::Flatbed);
    QTest::newRow("feeder on") << all << true << false << int(TScanSource::Feeder);
    QTest::newRow("feeder and duplex on") << all << true << true << int(TScanSource::Duplex);
    // Without a duplex entry, a duplex request falls back to the feeder.
    QTest::newRow("duplex asked, none there") << QStringList{"Flatbed", "ADF"} << true << true << int(TScanSource::Feeder);
    QTest::newRow("feeder asked, none there") << QStringList{"Flatbed"} << true << false << int(TScanSource::Flatbed);
    QTest::newRow("no source option") << QStringList{} << true << true << int(TScanSource::Default);
}

void TestScanDialogs::sourceFollowsTheCheckItems()
{
    QFETCH(QStringList, sources);
    QFETCH(bool, feeder);
    QFETCH(bool, duplex);
    QFETCH(int, expected);
    std::vector<TScanOption> options;
    // With an empty list the device has no source option at all, rather than an option with no
    // entries.
    if (!sources.isEmpty()) {
        TScanOption o;
        o.Name = "source";
        o.Type = SANE_TYPE_STRING;
        o.Constraint = SANE_CONSTRAINT_STRING_LIST;
        for (const QString& name : sources)
            o.Strings.push_back(name.toStdString());
        options.push_back(o);
    }
    // The enum is compared as int to match the data column.
    QCOMPARE(int(TScanCard::ChooseSource(options, feeder, duplex)), expected);
}

QTEST_MAIN(TestScanDialogs)
#include "test_scandialogs.moc"
