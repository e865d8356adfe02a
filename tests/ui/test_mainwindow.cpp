// The main window driven as a user drives it: start-up and shut-down,
// navigation, opening files, the page list tools, "Clear", page files of
// incoming pages, the page view's zoom bar and re-localization. Each test
// runs with its own settings, data and install folders.
#include "HostileFiles.h"
#include "MainWindowTestSupport.h"
#include "TDataModule1.h"
#include "TSaveCard.h"
#include "TPageEditing.h"
#include "TPageUndoHistory.h"
#include "TBrushCard.h"
#include "TMessageDlg.h"
#include "TPageListModel.h"
#include "TPageView.h"
#include "TScanInfo.h"
#include "TThumbnailView.h"
#include "Tmain.h"
#include "VelmaroError.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <tiffio.h>

#include <memory>

namespace {

// Answers every message box that comes up, in order, and records its text.
class TBoxAnswerer : public QObject {
public:
    explicit TBoxAnswerer(QList<QMessageBox::StandardButton> answers = {}) : FAnswers(std::move(answers))
    {
        connect(&FTimer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            Texts.append(box->text());
            Titles.append(box->windowTitle());
            QStringList buttons;
            for (QAbstractButton* b : box->buttons())
                buttons.append(b->text());
            Buttons.append(buttons.join('|'));
            QMessageBox::StandardButton answer = !FAnswers.isEmpty() ? FAnswers.takeFirst()
                                                 : box->button(QMessageBox::Ok) ? QMessageBox::Ok
                                                                                : QMessageBox::Yes;
            box->button(answer)->click();
        });
        FTimer.start(10);
    }
    QStringList Texts;
    QStringList Titles;
    QStringList Buttons;

private:
    QTimer FTimer;
    QList<QMessageBox::StandardButton> FAnswers;
};

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A page image of the given size in one colour, with a resolution.
void WriteImage(const QString& path, int w, int h, QColor color, int dpi)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    QVERIFY(img.save(path));
}

// A PDF of `pages` pages of 200 x 100 points.
void WritePdf(const QString& path, int pages)
{
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QSizeF(200, 100), QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(72);
    QPainter p(&pdf);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            pdf.newPage();
        p.fillRect(QRect(10 * i, 10, 50, 50), Qt::black);
    }
}

// A bilevel TIFF with `frames` frames of 64 x 32 pixels at 200 dpi.
void WriteTiff(const QString& path, int frames)
{
    TIFF* t = TIFFOpen(path.toLocal8Bit().constData(), "w");
    QVERIFY(t);
    for (int f = 0; f < frames; ++f) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 64);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 32);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, 200.0f);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, 200.0f);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 32);
        unsigned char row[8];
        for (int y = 0; y < 32; ++y) {
            std::fill(std::begin(row), std::end(row), y == f ? 0x00 : 0xFF);
            TIFFWriteScanline(t, row, uint32_t(y), 0);
        }
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startupShowsOpenCardAndMarksIt();
    void navigationNeedsPages();
    void keyboardShortcuts();
    void openFilesInOrderWithRecords();
    void damagedFileBesideGoodOne();
    void damagedPagesShowWhatWasReadAndAreMarked();
    void deletePagesTwoAndFour();
    void moveUpDownAndCheckAll();
    void dragPagesOneAndTwoToTheEnd();
    void clearDeclinedThenAccepted();
    void storeAcquiredPageWritesPageFiles();
    void shutdownDeletesPageFilesAndWritesSettings();
    void unreadableSettingsAreReportedAndDefaultsUsed();
    void missingSourceShowsEmptyPageAndMessage();
    void pagesTurnedBeforeTheirThumbnailsArrive();
    void zoomBar_data();
    void zoomBar();
    void relocalizeKeepsWindowInStep();
    void filesDroppedOnTheWindowOpen();
    void browseDialogCancelledChangesNothing();
    void corpusDocuments();

private:
    void Start();
    void Stop();
    QString Fixture(const QString& name) const { return FFixtures.filePath(name); }
    QString ScanDocs() const { return FData.path() + "/VELMARO/scandocs/"; }

    std::unique_ptr<QTemporaryDir> FConfigDir;
    std::unique_ptr<QTemporaryDir> FDataDir;
    std::unique_ptr<QTemporaryDir> FInstallDir;
    QTemporaryDir FFixtures;
    QDir FData;
    std::unique_ptr<TDataModule1> FModule;
    std::unique_ptr<Tmain> FMain;
};

void TestMainWindow::init()
{
    MakeWindowTestFolders(FConfigDir, FDataDir, FInstallDir);
    FData = QDir(FDataDir->path());
}

void TestMainWindow::cleanup()
{
    Stop();
}

void TestMainWindow::Start()
{
    QVERIFY(StartMainWindow(FModule, FMain));
}

void TestMainWindow::Stop()
{
    StopMainWindow(FModule, FMain);
}

void TestMainWindow::startupShowsOpenCardAndMarksIt()
{
    Start();
    QCOMPARE(FMain->windowTitle(), QString("VELMARO"));
    QCOMPARE(FMain->ActiveCard(), int(Tmain::CardOpenFile));
    QCOMPARE(FMain->MarkedSideItem(), int(Tmain::ItemOpen));
    QCOMPARE(FMain->AdvVerticalPolyList2->currentRow(), int(Tmain::ItemOpen));
    QCOMPARE(FMain->AdvVerticalPolyList2->item(Tmain::ItemOpen)->text(), QString("Open"));
    QCOMPARE(FMain->btnDeleteSelectImage->toolTip(), QString("Delete select image(s) (Del)"));
    // Nothing to edit yet.
    QVERIFY(!FMain->cardEdit->isEnabled());
    QVERIFY(!FMain->cardBrush->isEnabled());
    QVERIFY(FMain->btnFitToHeight->isChecked());
    QVERIFY(!FMain->btnFitToWidth->isChecked());
    QVERIFY(QDir(ScanDocs()).exists());
    QCOMPARE(FMain->PageCount(), 0);
}

void TestMainWindow::navigationNeedsPages()
{
    WriteImage(Fixture("page.png"), 40, 60, Qt::red, 150);
    Start();
    auto select = [this](int item) {
        QListWidget* bar = FMain->AdvVerticalPolyList2;
        QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, bar->visualItemRect(bar->item(item)).center());
    };
    // The marked item names the card on show after every selection,
    // including those refused for want of pages.
    const auto shows = [this](int card) {
        QCOMPARE(FMain->ActiveCard(), card);
        QCOMPARE(FMain->MarkedSideItem(), Tmain::SideItemOfCard(card));
        QCOMPARE(FMain->AdvVerticalPolyList2->currentRow(), Tmain::SideItemOfCard(card));
    };
    select(Tmain::ItemEdit);
    shows(Tmain::CardOpenFile);
    select(Tmain::ItemBrush);
    shows(Tmain::CardOpenFile);
    select(Tmain::ItemSave);
    shows(Tmain::CardOpenFile);
    select(Tmain::ItemScan);
    shows(Tmain::CardScan);
    // "About" is a click item: its dialog comes and goes, the mark stays.
    TModalCloser closer;
    QStringList& dialogs = closer.Dialogs;
    select(Tmain::ItemAbout);
    closer.stop();
    QCOMPARE(dialogs.size(), 1);
    shows(Tmain::CardScan);

    FMain->OpenFiles({Fixture("page.png")});
    QVERIFY(FMain->WaitForThumbnails());
    QVERIFY(FMain->cardEdit->isEnabled());
    QVERIFY(FMain->cardBrush->isEnabled());
    select(Tmain::ItemEdit);
    shows(Tmain::CardEdit);
    select(Tmain::ItemBrush);
    shows(Tmain::CardBrush);
    QCOMPARE(FMain->ImageEnView1->Mode(), TPageViewMode::Brush);
    select(Tmain::ItemSave);
    shows(Tmain::CardSave);
    QCOMPARE(FMain->ImageEnView1->Mode(), TPageViewMode::Save);
    select(Tmain::ItemOpen);
    shows(Tmain::CardOpenFile);
    QCOMPARE(FMain->ImageEnView1->Mode(), TPageViewMode::Edit);
    // "Clear" shows the Edit card, marked, its controls off again.
    TBoxAnswerer yes;
    select(Tmain::ItemClear);
    QCOMPARE(yes.Texts.size(), 1);
    shows(Tmain::CardEdit);
    QVERIFY(!FMain->cardEdit->isEnabled());
    QVERIFY(!FMain->cardBrush->isEnabled());
}

void TestMainWindow::keyboardShortcuts()
{
    for (int i = 0; i < 3; ++i)
        WriteImage(Fixture(QString("k%1.png").arg(i)), 40 + 10 * i, 60, Qt::white, 150);
    Start();
    FMain->OpenFiles({Fixture("k0.png"), Fixture("k1.png"), Fixture("k2.png")});
    QVERIFY(FMain->WaitForThumbnails());
    FMain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FMain.get()));
    FMain->ImageEnMView1->setFocus();
    const auto key = [this](QKeySequence k) { QTest::keySequence(FMain.get(), k); };
    const auto shown = [this] { return FMain->ImageEnView1->PageSize().width(); };

    // Each key is shown in its button's tooltip.
    QVERIFY(FMain->itOpenBrowser->toolTip().endsWith("(Ctrl+O)"));
    QVERIFY(FMain->FSaveCard->btnSave->toolTip().endsWith("(Ctrl+S)"));
    QVERIFY(FMain->FEditing->BrushCard()->itmUndo->toolTip().endsWith("(Ctrl+Z)"));
    QVERIFY(FMain->btnDeleteSelectImage->toolTip().endsWith("(Del)"));
    QVERIFY(FMain->btnCheckAll->toolTip().endsWith("(Ctrl+A)"));

    // Moving through the pages shows each one.
    key(QKeySequence(Qt::Key_Home));
    QCOMPARE(FMain->ImageEnMView1->SelectedRow(), 0);
    QCOMPARE(shown(), 40);
    key(QKeySequence(Qt::Key_PageDown));
    QCOMPARE(shown(), 50);
    key(QKeySequence(Qt::Key_End));
    QCOMPARE(shown(), 60);
    key(QKeySequence(Qt::Key_PageDown));
    QCOMPARE(FMain->ImageEnMView1->SelectedRow(), 2);
    key(QKeySequence(Qt::Key_PageUp));
    QCOMPARE(FMain->ImageEnMView1->SelectedRow(), 1);
    QCOMPARE(shown(), 50);

    // Ctrl+A checks all pages; Delete removes the selected one.
    FMain->btnUnCheckAllClick();
    key(QKeySequence(Qt::CTRL | Qt::Key_A));
    QCOMPARE(int(FMain->CheckedPageTags().size()), 3);
    key(QKeySequence(Qt::Key_Delete));
    QCOMPARE(FMain->PageCount(), 2);
    QCOMPARE(FMain->PageRecord(FMain->PageTags()[1]).MultiPageFilePath(), Fixture("k2.png"));

    // Ctrl+Z takes back a brush stroke.
    FMain->wdgItemBrushItemSelect();
    QCOMPARE(FMain->ActiveCard(), int(Tmain::CardBrush));
    QWidget* vp = FMain->ImageEnView1->viewport();
    const QPoint at = FMain->ImageEnView1->BmpToScr(QPointF(20, 30)).toPoint();
    QTest::mousePress(vp, Qt::LeftButton, {}, at);
    QTest::mouseMove(vp, at + QPoint(5, 5));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, at + QPoint(5, 5));
    QVERIFY(FMain->FEditing->UndoHistory().CanUndo());
    key(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QVERIFY(!FMain->FEditing->UndoHistory().CanUndo());

    // Ctrl+O and Ctrl+S open their dialogs (closed again here).
    TModalCloser closer;
    QStringList& dialogs = closer.Dialogs;
    key(QKeySequence(Qt::CTRL | Qt::Key_O));
    // The offscreen platform gives the window back no focus of its own.
    FMain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FMain.get()));
    key(QKeySequence(Qt::CTRL | Qt::Key_S));
    closer.stop();
    QCOMPARE(dialogs, QStringList({"TOpenImageDialog", "TfrmSaveAs"}));
    QCOMPARE(FMain->ActiveCard(), int(Tmain::CardSave));
    FMain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FMain.get()));

    // F11 toggles full screen; Ctrl+Q closes the window.
    key(QKeySequence(Qt::Key_F11));
    QVERIFY(FMain->isFullScreen());
    key(QKeySequence(Qt::Key_F11));
    QVERIFY(!FMain->isFullScreen());
    // The painted page asks whether to keep it: discarded.
    TBoxAnswerer discard({QMessageBox::Discard});
    key(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QVERIFY(!FMain->isVisible());
}

void TestMainWindow::openFilesInOrderWithRecords()
{
    WritePdf(Fixture("three.pdf"), 3);
    WriteTiff(Fixture("four.TIF"), 4);
    WriteImage(Fixture("photo.jpeg"), 30, 20, Qt::blue, 96);
    Start();
    TBoxAnswerer boxes;
    FMain->OpenFiles({Fixture("three.pdf"), Fixture("four.TIF"), Fixture("photo.jpeg")});
    // Order, tags and records are settled at once, before the thumbnails.
    QCOMPARE(FMain->PageTags(), QList<int>({0, 1, 2, 3, 4, 5, 6, 7}));
    const struct {
        const char* File;
        int Index;
    } expected[] = {{"three.pdf", 0}, {"three.pdf", 1}, {"three.pdf", 2}, {"four.TIF", 0},
                    {"four.TIF", 1},  {"four.TIF", 2},  {"four.TIF", 3},  {"photo.jpeg", 0}};
    for (int tag = 0; tag < 8; ++tag) {
        QCOMPARE(FMain->PageRecord(tag).MultiPageFilePath(), Fixture(expected[tag].File));
        QCOMPARE(FMain->PageRecord(tag).MultiPageFileIndex(), expected[tag].Index);
        QVERIFY(FMain->FPages->IsChecked(tag));
    }
    QCOMPARE(FMain->var_counter_tag, 8);
    // The last page appended is selected and shown.
    QCOMPARE(FMain->ImageEnMView1->SelectedRows(), QList<int>({7}));
    QCOMPARE(FMain->ImageEnView1->PageSize(), QSize(30, 20));
    // The thumbnails are still being made (their results reach the window
    // through its event loop), with the progress in the status bar; a page
    // can be shown meanwhile.
    QVERIFY(FMain->ThumbnailsPending());
    QVERIFY(FMain->pbKontra->isVisible());
    FMain->ImageEnMView1->SelectOnly(3);
    FMain->ShowCurImage();
    QCOMPARE(FMain->ImageEnView1->PageSize(), QSize(64, 32));

    QVERIFY(FMain->WaitForThumbnails());
    QVERIFY(!FMain->pbKontra->isVisible());
    QVERIFY(boxes.Texts.isEmpty());
    // PDF pages are shown at 144 dpi: twice their size in points.
    QCOMPARE(FMain->FPages->data(FMain->FPages->index(0), TPageListModel::BottomTextRole).toString(),
             QString("400 x 200"));
    QCOMPARE(FMain->FPages->data(FMain->FPages->index(3), TPageListModel::BottomTextRole).toString(),
             QString("64 x 32"));
    QCOMPARE(FMain->FPages->data(FMain->FPages->index(3), TPageListModel::InfoTextRole).toString(),
             QString("200 dpi"));
    for (int tag = 0; tag < 8; ++tag) {
        QCOMPARE(FMain->FPages->State(tag), TPageListModel::TThumbState::Ready);
        const TScanInfo& r = FMain->PageRecord(tag);
        QVERIFY(r.Width() > 0);
        QCOMPARE(r.CropPos().Right(), r.Width());
        QCOMPARE(r.CropPos().Bottom(), r.Height());
    }
    QCOMPARE(FMain->PageRecord(1).Width(), 400);

    // Selecting a page by clicking shows it: page 3 of the PDF, at 144 dpi.
    const QRect cell = FMain->ImageEnMView1->visualRect(FMain->FPages->index(2));
    FMain->ImageEnMView1->scrollTo(FMain->FPages->index(2));
    QTest::mouseClick(FMain->ImageEnMView1->viewport(), Qt::LeftButton, {},
                      FMain->ImageEnMView1->visualRect(FMain->FPages->index(2)).center());
    Q_UNUSED(cell);
    QCOMPARE(FMain->ImageEnMView1->SelectedRow(), 2);
    QCOMPARE(FMain->ImageEnView1->PageSize(), QSize(400, 200));
    // The third page's square lies 20 points right: black at (2*25, 2*15) scaled.
    QCOMPARE(QColor(FMain->ImageEnView1->Image().pixel(2 * 45, 2 * 15)), QColor(Qt::black));
    QCOMPARE(QColor(FMain->ImageEnView1->Image().pixel(2 * 15, 2 * 15)), QColor(Qt::white));
}

void TestMainWindow::damagedFileBesideGoodOne()
{
    QFile bad(Fixture("bad.png"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("this is no picture at all");
    bad.close();
    // A PNG whose data stops half-way: its header reads, its pixels do not.
    WriteImage(Fixture("whole.png"), 300, 300, Qt::green, 72);
    QByteArray png = ReadAll(Fixture("whole.png"));
    QFile cut(Fixture("cut.png"));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    cut.write(png.left(png.size() / 2));
    cut.close();
    QFile notPdf(Fixture("broken.pdf"));
    QVERIFY(notPdf.open(QIODevice::WriteOnly));
    notPdf.write("%PDF-1.4\nnothing else");
    notPdf.close();
    WriteImage(Fixture("good.png"), 40, 60, Qt::red, 150);
    Start();

    TBoxAnswerer boxes;
    FMain->OpenFiles({Fixture("bad.png"), Fixture("broken.pdf"), Fixture("good.png"), Fixture("cut.png")});
    QVERIFY(FMain->WaitForThumbnails());
    // One box, one line per damaged file with its reason, in the order opened.
    QTRY_COMPARE(boxes.Texts.size(), 1);
    const QStringList lines = boxes.Texts[0].split('\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].startsWith("Error encountered loading file:  ") && lines[0].contains("bad.png"),
             qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith("Error encountered loading PDF file: ") && lines[1].contains("broken.pdf"),
             qPrintable(lines[1]));
    QVERIFY2(lines[2].startsWith("Error encountered loading file:  ") && lines[2].contains("cut.png"),
             qPrintable(lines[2]));
    QCOMPARE(boxes.Titles[0], QString("Error"));
    QCOMPARE(boxes.Buttons[0], QString("OK"));
    // The good file stays, and so does what could be read of the cut one,
    // marked damaged.
    QCOMPARE(FMain->PageCount(), 2);
    QCOMPARE(FMain->PageRecord(FMain->PageTags()[0]).MultiPageFilePath(), Fixture("good.png"));
    QCOMPARE(FMain->PageRecord(FMain->PageTags()[1]).MultiPageFilePath(), Fixture("cut.png"));
    QVERIFY(FMain->FPages->Damage(0).isEmpty());
    QVERIFY(!FMain->FPages->Damage(1).isEmpty());
    // The last page opened is shown: the cut file's part, at its full size.
    QCOMPARE(FMain->ImageEnView1->PageSize(), QSize(300, 300));
}

void TestMainWindow::damagedPagesShowWhatWasReadAndAreMarked()
{
    // A JPEG cut in its scan and a PDF page whose JPEG image is cut, beside
    // a sound page.
    WriteHostileFiles(FFixtures.path().toStdString());
    WriteImage(Fixture("good.png"), 40, 60, Qt::red, 150);
    Start();
    TBoxAnswerer boxes;
    FMain->OpenFiles({Fixture("good.png"), Fixture("cut-before-eoi-with-eoi.jpg"), Fixture("cut-jpeg-image.pdf")});
    QVERIFY(FMain->WaitForThumbnails());
    // Said once, one line per damaged file, whichever of the page view and
    // the thumbnails found the damage first.
    QTRY_COMPARE(boxes.Texts.size(), 1);
    // The thumbnails come in any order, and so do the lines.
    QStringList lines = boxes.Texts[0].split('\n');
    lines.sort();
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith("Error encountered loading PDF file: ") && lines[0].contains("cut-jpeg-image.pdf") &&
                 lines[0].contains("page 1 is damaged: image 1: the JPEG data"),
             qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith("Error encountered loading file:  ") &&
                 lines[1].contains("cut-before-eoi-with-eoi.jpg") && lines[1].contains("page 1 is damaged"),
             qPrintable(lines[1]));
    // The damaged pages stay, with thumbnails of what was read and a mark
    // whose tooltip gives the reason; the sound page has none.
    QCOMPARE(FMain->PageCount(), 3);
    const QString mark = "This page is damaged; it shows what could be read: ";
    for (int row = 0; row < 3; ++row) {
        const QModelIndex i = FMain->FPages->index(row);
        const QString damage = FMain->FPages->Damage(row);
        QCOMPARE(i.data(Qt::ToolTipRole).toString(), damage);
        if (row == 0) {
            QVERIFY(damage.isEmpty());
            continue;
        }
        QVERIFY2(damage.startsWith(mark) && damage.contains("is damaged"), qPrintable(damage));
        QCOMPARE(FMain->FPages->State(row), TPageListModel::TThumbState::Ready);
        QVERIFY(!FMain->FPages->Thumbnail(row).isNull());
    }
    // Shown again, the cut JPEG is its decoded part at full size (256 x 256,
    // its top rows the file's), and nothing is said twice.
    FMain->ImageEnMView1->SelectOnly(1);
    FMain->ShowCurImage();
    QCOMPARE(FMain->ImageEnView1->PageSize(), QSize(256, 256));
    QTest::qWait(100);
    QCOMPARE(boxes.Texts.size(), 1);
}

void TestMainWindow::deletePagesTwoAndFour()
{
    for (int i = 0; i < 5; ++i)
        WriteImage(Fixture(QString("p%1.png").arg(i)), 20 + i, 30, Qt::gray, 100);
    Start();
    QStringList files;
    for (int i = 0; i < 5; ++i)
        files << Fixture(QString("p%1.png").arg(i));
    FMain->OpenFiles(files);
    QVERIFY(FMain->WaitForThumbnails());
    // An edited copy of page 2 lies in the tmp folder.
    const QString copy = FData.path() + "/VELMARO/tmp/1.bmp";
    WriteImage(copy, 5, 5, Qt::white, 72);

    TThumbnailView* v = FMain->ImageEnMView1;
    v->SelectOnly(1);
    v->selectionModel()->select(FMain->FPages->index(3), QItemSelectionModel::Select);
    FMain->btnDeleteSelectImage->click();
    QCOMPARE(FMain->PageTags(), QList<int>({0, 2, 4}));
    QCOMPARE(FMain->FPages->data(FMain->FPages->index(2), Qt::DisplayRole).toString(), QString("3"));
    // Records stay; the edited copy of the selected page is gone.
    QCOMPARE(FMain->WorkValue().dictionary3()->Count(), 5);
    QVERIFY(!QFile::exists(copy));
    // The page shown is the strip's selected page.
    QVERIFY(v->SelectedRow() >= 0);
    QCOMPARE(FMain->ImageEnView1->PageSize().width(), 20 + FMain->PageTags()[v->SelectedRow()]);

    // Deleting every page clears the view; the next page gets the next tag.
    v->selectAll();
    FMain->DeleteImagesFromList();
    QCOMPARE(FMain->PageCount(), 0);
    QVERIFY(!FMain->ImageEnView1->HasPage());
    FMain->OpenFiles({files[0]});
    QCOMPARE(FMain->PageTags(), QList<int>({5}));
}

void TestMainWindow::moveUpDownAndCheckAll()
{
    for (int i = 0; i < 3; ++i)
        WriteImage(Fixture(QString("p%1.png").arg(i)), 20, 30, Qt::gray, 100);
    Start();
    FMain->OpenFiles({Fixture("p0.png"), Fixture("p1.png"), Fixture("p2.png")});
    TThumbnailView* v = FMain->ImageEnMView1;
    v->SelectOnly(0);
    FMain->btnToUp->click(); // first page: nothing
    QCOMPARE(FMain->PageTags(), QList<int>({0, 1, 2}));
    FMain->btnToDown->click();
    QCOMPARE(FMain->PageTags(), QList<int>({1, 0, 2}));
    QCOMPARE(v->SelectedRow(), 1);
    FMain->btnToDown->click();
    FMain->btnToDown->click(); // last page: nothing
    QCOMPARE(FMain->PageTags(), QList<int>({1, 2, 0}));
    QCOMPARE(v->SelectedRows(), QList<int>({2}));
    FMain->btnToUp->click();
    QCOMPARE(FMain->PageTags(), QList<int>({1, 0, 2}));

    FMain->btnUnCheckAll->click();
    QVERIFY(FMain->FPages->CheckedTags().isEmpty());
    FMain->btnCheckAll->click();
    QCOMPARE(FMain->FPages->CheckedTags(), QList<int>({1, 0, 2}));
}

void TestMainWindow::dragPagesOneAndTwoToTheEnd()
{
    for (int i = 0; i < 5; ++i)
        WriteImage(Fixture(QString("p%1.png").arg(i)), 20, 30, Qt::gray, 100);
    Start();
    QStringList files;
    for (int i = 0; i < 5; ++i)
        files << Fixture(QString("p%1.png").arg(i));
    FMain->OpenFiles(files);
    QVERIFY(FMain->WaitForThumbnails());
    TThumbnailView* v = FMain->ImageEnMView1;
    v->SelectOnly(0);
    v->selectionModel()->select(FMain->FPages->index(1), QItemSelectionModel::Select);
    v->scrollToBottom();
    QCoreApplication::processEvents();
    const QRect last = v->visualRect(FMain->FPages->index(4));
    const QPoint end = v->MultiColumn() ? QPoint(last.right() - 2, last.center().y())
                                        : QPoint(last.center().x(), last.bottom() - 2);
    std::unique_ptr<QMimeData> mime(v->MimeForSelection());
    QDragEnterEvent enter(end, Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(v->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(v->DragInsertPos(), 5);
    QDropEvent drop(end, Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(v->viewport(), &drop);
    QCOMPARE(FMain->PageTags(), QList<int>({2, 3, 4, 0, 1}));
    QCOMPARE(FMain->FPages->data(FMain->FPages->index(3), Qt::DisplayRole).toString(), QString("4"));
}

void TestMainWindow::clearDeclinedThenAccepted()
{
    WriteImage(Fixture("a.png"), 20, 30, Qt::gray, 100);
    Start();
    FMain->OpenFiles({Fixture("a.png"), Fixture("a.png")});
    TIEBitmap scanned(10, 10, TIEPixelFormat::ie1g);
    bool handled = false;
    FMain->StoreAcquiredPage(scanned, 300, 300, handled);
    QVERIFY(QFile::exists(ScanDocs() + "0.bmp"));
    WriteImage(FData.path() + "/VELMARO/tmp/1.bmp", 5, 5, Qt::white, 72);
    // The scanned page counts as saved, so Clear asks only its own question
    // (the question for unsaved pages is tested with the scanning tests).
    FMain->PagesSaved();
    FMain->chkitemCrop->setChecked(true);

    {
        TBoxAnswerer no({QMessageBox::No});
        FMain->wdgItemClearItemClick();
        QCOMPARE(no.Texts, QStringList({"Do you really want to delete all documents"}));
        QCOMPARE(no.Titles.value(0), QString("Confirm"));
        QCOMPARE(no.Buttons.value(0).split('|').size(), 2);
    }
    QCOMPARE(FMain->PageCount(), 3);
    QVERIFY(!FMain->chkitemCrop->isChecked());
    QCOMPARE(FMain->ActiveCard(), int(Tmain::CardOpenFile));

    {
        TBoxAnswerer yes({QMessageBox::Yes});
        FMain->wdgItemClearItemClick();
        QCOMPARE(yes.Texts.size(), 1);
    }
    QCOMPARE(FMain->PageCount(), 0);
    QVERIFY(!FMain->ImageEnView1->HasPage());
    QCOMPARE(FMain->WorkValue().dictionary3()->Count(), 0);
    QCOMPARE(FMain->var_counter_tag, 0);
    QCOMPARE(FMain->vaR_scan_counter, 0);
    QCOMPARE(FMain->ActiveCard(), int(Tmain::CardEdit));
    QCOMPARE(FMain->MarkedSideItem(), int(Tmain::ItemEdit));
    QVERIFY(!QFile::exists(ScanDocs() + "0.bmp"));
    QVERIFY(!QFile::exists(FData.path() + "/VELMARO/tmp/1.bmp"));
    // The first page after "Clear" gets tag 0 and page file 0.bmp.
    FMain->StoreAcquiredPage(scanned, 300, 300, handled);
    QCOMPARE(FMain->PageTags(), QList<int>({0}));
    QCOMPARE(FMain->PageRecord(0).MultiPageFilePath(), ScanDocs() + "0.bmp");
}

void TestMainWindow::storeAcquiredPageWritesPageFiles()
{
    Start();
    TIEBitmap bw(100, 50, TIEPixelFormat::ie1g);
    bw.SetBit(3, 4, false);
    TIEBitmap colour(30, 20, TIEPixelFormat::ie24RGB);
    colour.SetRGB(1, 1, 0x123456);
    bool handled = false;
    FMain->StoreAcquiredPage(bw, 300, 150, handled);
    QVERIFY(handled);
    FMain->StoreAcquiredPage(colour, 200, 200, handled);
    QCOMPARE(FMain->vaR_scan_counter, 2);

    const QImage first(ScanDocs() + "0.bmp");
    QCOMPARE(first.size(), QSize(100, 50));
    QCOMPARE(first.depth(), 1);                                  // stays 1-bit
    QCOMPARE(qRound(first.dotsPerMeterY() * 0.0254), 300);       // horizontal dpi for both axes
    QCOMPARE(QColor(first.pixel(3, 4)), QColor(Qt::black));
    const QImage second(ScanDocs() + "1.bmp");
    QCOMPARE(QColor(second.pixel(1, 1)), QColor(0x12, 0x34, 0x56));

    // The thumbnails are the window's own copies of the delivered pages.
    QCOMPARE(QColor(FMain->FPages->Thumbnail(1).pixel(1, 1)), QColor(0x12, 0x34, 0x56));
    QCOMPARE(QColor(FMain->FPages->Thumbnail(0).pixel(3, 4)), QColor(Qt::black));
    QCOMPARE(FMain->PageRecord(1).MultiPageFilePath(), ScanDocs() + "1.bmp");
    QCOMPARE(FMain->PageRecord(1).MultiPageFileIndex(), 0);
    QCOMPARE(FMain->PageRecord(0).CropPos().Right(), 100);
    QCOMPARE(FMain->FPages->State(0), TPageListModel::TThumbState::Ready);
    QCOMPARE(FMain->FPages->data(FMain->FPages->index(0), TPageListModel::InfoTextRole).toString(),
             QString("300 dpi"));

    // A page file that cannot be written: the message, the number used up,
    // the page still appended.
    QVERIFY(QDir(ScanDocs()).removeRecursively());
    QFile blocker(ScanDocs().chopped(1));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TBoxAnswerer boxes;
    FMain->StoreAcquiredPage(bw, 300, 300, handled);
    QCOMPARE(boxes.Texts.size(), 1);
    QVERIFY2(boxes.Texts[0].startsWith("Error save file to scandoc folder. "), qPrintable(boxes.Texts[0]));
    QCOMPARE(FMain->vaR_scan_counter, 3);
    QCOMPARE(FMain->PageCount(), 3);
    QFile::remove(ScanDocs().chopped(1));
}

void TestMainWindow::shutdownDeletesPageFilesAndWritesSettings()
{
    // Page files of a run that did not end normally are left at start-up
    // and overwritten as the counter reaches them.
    QDir().mkpath(ScanDocs());
    WriteImage(ScanDocs() + "7.bmp", 4, 4, Qt::white, 72);
    Start();
    QVERIFY(QFile::exists(ScanDocs() + "7.bmp"));
    TIEBitmap page(10, 10, TIEPixelFormat::ie24RGB);
    bool handled = false;
    FMain->StoreAcquiredPage(page, 300, 300, handled);
    WriteImage(FData.path() + "/VELMARO/tmp/0.bmp", 5, 5, Qt::white, 72);
    FMain->WorkValue().paramsINI().SetValues("KeyNobodyReads", "kept");

    const QString ini = FConfigDir->path() + "/VELMARO/INI/params.ini";
    FMain.reset(); // the window first: page files go, settings not yet written
    QVERIFY(!QFile::exists(ScanDocs() + "0.bmp"));
    QVERIFY(!QFile::exists(ScanDocs() + "7.bmp"));
    QVERIFY(!QFile::exists(FData.path() + "/VELMARO/tmp/0.bmp"));
    QVERIFY(!QFile::exists(ini));
    FModule->DataModuleDestroy();
    FModule.reset();
    const QByteArray bytes = ReadAll(ini);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith("\r\n"));
    QVERIFY(bytes.contains("lang=english\r\n"));
    QVERIFY(bytes.contains("KeyNobodyReads=kept\r\n"));
    // The window stored the save card's settings before the file was written.
    QVERIFY(bytes.contains("\r\nSaveFileEXT="));

    // The next start shows an empty page list.
    Start();
    QCOMPARE(FMain->PageCount(), 0);
}

void TestMainWindow::unreadableSettingsAreReportedAndDefaultsUsed()
{
    // A "params.ini" that cannot be read (here a folder of that name, which
    // no permission bits can make readable, even for root).
    const QString ini = FConfigDir->path() + "/VELMARO/INI/params.ini";
    QVERIFY(QDir().mkpath(ini));
    TBoxAnswerer boxes;
    Start();
    QCOMPARE(boxes.Texts.size(), 1);
    QVERIFY2(boxes.Texts[0].contains(ini), qPrintable(boxes.Texts[0]));
    QCOMPARE(boxes.Titles[0], QString("Error"));
    // The program goes on with defaults.
    QCOMPARE(FMain->windowTitle(), QString("VELMARO"));
    QCOMPARE(FMain->WorkValue().CurLang(), QString("english"));
    FMain.reset();
    // The unread file is not overwritten; the reason comes back to the caller.
    QVERIFY_THROWS_EXCEPTION(EVelmaroError, FModule->DataModuleDestroy());
    FModule.reset();
    QVERIFY(QFileInfo(ini).isDir());
}

void TestMainWindow::missingSourceShowsEmptyPageAndMessage()
{
    WriteImage(Fixture("gone.png"), 40, 60, Qt::red, 150);
    WriteImage(Fixture("stays.png"), 50, 20, Qt::red, 150);
    Start();
    FMain->OpenFiles({Fixture("gone.png"), Fixture("stays.png")});
    QVERIFY(FMain->WaitForThumbnails());
    QVERIFY(QFile::remove(Fixture("gone.png")));
    TBoxAnswerer boxes;
    FMain->ImageEnMView1->SelectOnly(0);
    FMain->ShowCurImage();
    QCOMPARE(boxes.Texts.size(), 1);
    QVERIFY2(boxes.Texts[0].startsWith("Error encountered loading file:  ") && boxes.Texts[0].contains("gone.png"),
             qPrintable(boxes.Texts[0]));
    QVERIFY(FMain->ImageEnView1->IsEmptyPage());
    QCOMPARE(FMain->ImageEnView1->PageSize(), QSize(40, 60));
    // The other page still shows.
    FMain->ImageEnMView1->SelectOnly(1);
    FMain->ShowCurImage();
    QVERIFY(!FMain->ImageEnView1->IsEmptyPage());
    QCOMPARE(boxes.Texts.size(), 1);
}

// Pages turned while their thumbnails are still being made get thumbnails
// turned as their records say, and records of the turned size. Nothing lets
// events run between the open and the turns, so every thumbnail arrives after
// them.
void TestMainWindow::pagesTurnedBeforeTheirThumbnailsArrive()
{
    // Frames of 64 x 32 with a black row at y = frame number.
    WriteTiff(Fixture("turn.tif"), 3);
    Start();
    FMain->OpenFiles({Fixture("turn.tif")});
    TThumbnailView* v = FMain->ImageEnMView1;
    // Page 1 is shown by the turn; page 0 is turned without ever being shown,
    // so its size first comes with its thumbnail. Page 2 was shown by the open.
    v->SelectOnly(1);
    v->selectionModel()->select(FMain->FPages->index(0), QItemSelectionModel::Select);
    FMain->btnRotateRight->click();
    v->SelectOnly(2);
    FMain->btnRotateLeft->click();
    QVERIFY(FMain->WaitForThumbnails());

    // Columns that are dark from top to bottom.
    const auto darkColumns = [](const QImage& img) {
        QList<int> dark;
        for (int x = 0; x < img.width(); ++x) {
            bool all = true;
            for (int y = 0; y < img.height() && all; ++y)
                all = qGray(img.pixel(x, y)) < 128;
            if (all)
                dark.append(x);
        }
        return dark;
    };
    // A right turn moves row y to column 31 - y, a left turn to column y.
    const struct {
        int Angle;
        int DarkColumn;
    } expected[] = {{270, 31}, {270, 30}, {90, 2}};
    for (int row = 0; row < 3; ++row) {
        const int tag = FMain->FPages->Tag(row);
        const TScanInfo& r = FMain->PageRecord(tag);
        const QImage thumb = FMain->FPages->Thumbnail(row);
        QCOMPARE(r.Rotate(), expected[row].Angle);
        QCOMPARE(thumb.size(), QSize(32, 64));
        QCOMPARE(darkColumns(thumb), QList<int>({expected[row].DarkColumn}));
        QCOMPARE(QSize(r.Width(), r.Height()), QSize(32, 64));
        QCOMPARE(QRect(r.CropPos().Left(), r.CropPos().Top(), r.CropPos().Right(), r.CropPos().Bottom()),
                 QRect(0, 0, 32, 64));
    }
    QCOMPARE(FMain->ImageEnView1->PageSize(), QSize(32, 64));
}

void TestMainWindow::zoomBar_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<double>("expected");
    QTest::addRow("plus from 95") << 95.0 << "plus" << 100.0;
    QTest::addRow("minus from 95") << 95.0 << "minus" << 90.0;
    QTest::addRow("plus from 100") << 100.0 << "plus" << 110.0;
    QTest::addRow("minus from 100.5") << 100.5 << "minus" << 90.0;
    QTest::addRow("minus from 10 keeps a positive zoom") << 10.0 << "minus" << TPageView::MinZoom;
    QTest::addRow("100 per cent") << 37.0 << "100" << 100.0;
}

void TestMainWindow::zoomBar()
{
    QFETCH(double, start);
    QFETCH(QString, button);
    QFETCH(double, expected);
    WriteImage(Fixture("z.png"), 400, 600, Qt::gray, 100);
    Start();
    FMain->OpenFiles({Fixture("z.png")});
    // Typing a value while a fit button is down raises it and applies the value.
    FMain->btnFitToWidth->click();
    QVERIFY(FMain->btnFitToWidth->isChecked() && !FMain->btnFitToHeight->isChecked());
    FMain->seZoom->setValue(start);
    QVERIFY(!FMain->btnFitToWidth->isChecked());
    QCOMPARE(FMain->ImageEnView1->Zoom(), start);
    QToolButton* b = button == "plus" ? FMain->btnZoomPlus : button == "minus" ? FMain->btnZoomMinus : FMain->btnZoom100;
    b->click();
    QCOMPARE(FMain->seZoom->value(), expected);
    QCOMPARE(FMain->ImageEnView1->Zoom(), expected);
    // The zoom mode survives a page change.
    FMain->ShowCurImage();
    QCOMPARE(FMain->ImageEnView1->Zoom(), expected);
}

void TestMainWindow::relocalizeKeepsWindowInStep()
{
    Start();
    FMain->MarkSideItem(Tmain::ItemEdit);
    QDir(FInstallDir->path()).mkpath("Lang");
    QFile lang(FInstallDir->path() + "/Lang/language.de");
    QVERIFY(lang.open(QIODevice::WriteOnly));
    lang.write("\xEF\xBB\xBFwdgItemOpen='\xC3\x96" "ffnen'\r\nbtnToUp='Nach oben'\r\nSMsgDlgYes='&Ja'\r\n");
    lang.close();
    FMain->WorkValue().SetCurLang("GERMAN");
    QEvent relocalize(Tmain::ReLocalizeEvent);
    QCoreApplication::sendEvent(FMain.get(), &relocalize);
    QCOMPARE(FMain->AdvVerticalPolyList2->item(Tmain::ItemOpen)->text(), QString::fromUtf8("Öffnen"));
    QCOMPARE(FMain->btnToUp->toolTip(), QString("Nach oben"));
    QCOMPARE(FMain->AdvVerticalPolyList2->item(Tmain::ItemScan)->text(), QString("Scan"));
    QCOMPARE(FMain->AdvVerticalPolyList2->currentRow(), int(Tmain::ItemEdit));
    // The standard dialog texts keep the language they had at start-up...
    QCOMPARE(TMessageDlg::StandardText("SMsgDlgYes"), QString("&Yes"));
    // ...and take the new one when applied (as the next start does).
    TMessageDlg::ChangeStandartMessage();
    QCOMPARE(TMessageDlg::StandardText("SMsgDlgYes"), QString("&Ja"));
    TBoxAnswerer boxes({QMessageBox::No});
    TMessageDlg::Confirm(FMain.get(), "msgDeleteAllDocs");
    QCOMPARE(boxes.Buttons.value(0), QString("&Ja|&No"));
}

void TestMainWindow::filesDroppedOnTheWindowOpen()
{
    WriteImage(Fixture("dropped.png"), 40, 60, Qt::red, 150);
    Start();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(Fixture("dropped.png"))});
    const QPoint at = FMain->ImageEnView1->mapTo(FMain.get(), FMain->ImageEnView1->rect().center());
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(FMain.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(FMain.get(), &drop);
    QTRY_COMPARE(FMain->PageCount(), 1);
    QCOMPARE(FMain->PageRecord(0).MultiPageFilePath(), Fixture("dropped.png"));
}

void TestMainWindow::browseDialogCancelledChangesNothing()
{
    Start();
    QString title;
    bool multi = false;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            title = dlg->windowTitle();
            multi = dlg->fileMode() == QFileDialog::ExistingFiles;
            dlg->reject();
        }
    });
    closer.start(10);
    FMain->itOpenBrowser->click();
    QCOMPARE(title, QString("Open"));
    QVERIFY(multi);
    QCOMPARE(FMain->PageCount(), 0);
    QCOMPARE(FMain->var_counter_tag, 0);
    QVERIFY(!FMain->ImageEnView1->HasPage());
}

void TestMainWindow::corpusDocuments()
{
    const QDir corpus(QStringLiteral(VELMARO_CORPUS_DIR));
    if (!corpus.exists("documents/bois-2-5-g4.tif"))
        QSKIP("the scan corpus is not at " VELMARO_CORPUS_DIR);
    Start();
    TBoxAnswerer boxes;
    FMain->OpenFiles({corpus.filePath("documents/cardinal.pdf"), corpus.filePath("documents/bois-2-5-g4.tif"),
                      corpus.filePath("damaged/notesB2-truncated-half.jpg"),
                      corpus.filePath("damaged/feyn-header-bitflipped.tif"),
                      corpus.filePath("damaged/bois-2-5-g4-truncated-half.tif"),
                      corpus.filePath("text/original/lucasta.047.jpg")});
    QVERIFY(FMain->WaitForThumbnails(120000));
    QTRY_COMPARE(boxes.Texts.size(), 1);
    const QStringList lines = boxes.Texts[0].split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.filter("Error encountered loading TIFF file: ").size(), 2);
    QVERIFY(lines.filter("notesB2-truncated-half.jpg").size() == 1);
    // 4 PDF pages, 4 TIFF frames, what could be read of the cut JPEG
    // (marked damaged), the frames of the cut TIFF before its break, and the
    // good JPEG, in that order.
    QList<int> indexes;
    for (int tag : FMain->PageTags())
        indexes << FMain->PageRecord(tag).MultiPageFileIndex();
    QCOMPARE(indexes, QList<int>({0, 1, 2, 3, 0, 1, 2, 3, 0, 0, 1, 0}));
    QCOMPARE(FMain->PageCount(), 12);
    for (int row = 0; row < FMain->PageCount(); ++row)
        QCOMPARE(FMain->FPages->Damage(row).isEmpty(), row != 8);
    // cardinal.pdf: a 300 dpi letter scan (JBIG2 decoded), opened at its own
    // size and resolution.
    const TScanInfo& first = FMain->PageRecord(0);
    QCOMPARE(first.Width(), 2550);
    QCOMPARE(first.Height(), 3300);
    QCOMPARE(FMain->FPages->data(FMain->FPages->index(0), TPageListModel::BottomTextRole).toString(),
             QString("2550 x 3300"));
    QCOMPARE(FMain->FPages->data(FMain->FPages->index(0), TPageListModel::InfoTextRole).toString(),
             QString("300 dpi"));
    QCOMPARE(FMain->FPages->data(FMain->FPages->index(4), TPageListModel::BottomTextRole).toString(),
             QString("2550 x 3302"));
    FMain->ImageEnMView1->SelectOnly(0);
    FMain->ShowCurImage();
    const QImage shown = FMain->ImageEnView1->Image();
    QCOMPARE(shown.size(), QSize(2550, 3300));
    // Not a blank render: the decoded scan has dark pixels.
    int dark = 0;
    for (int y = 0; y < shown.height(); y += 8)
        for (int x = 0; x < shown.width(); x += 8)
            dark += qGray(shown.pixel(x, y)) < 100;
    QVERIFY(dark > 100);
}

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
