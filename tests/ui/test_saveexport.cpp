// From the save card through the save dialog into the export and onto disk:
// the files are read back with independent decoders (libtiff, Qt's readers).
#include "test_save_support.h"

#include <TLocalizer.h>
#include <TSaveCard.h>
#include <TfrmSaveAs.h>
#include <TmdVelmaroWorkValue.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <tiffio.h>

#include <functional>
#include <memory>

namespace {

// Pages as BMP page files: page i is (60 + 10 i) x (40 + 10 i) white, with a
// left half of grey 100 (black at a threshold above 100, white below).
struct Pages {
    QTemporaryDir dir;
    TmdVelmaroWorkValue wv;

    explicit Pages(int count)
    {
        // A fresh page list, so only the pages built here are exported.
        wv.Setdictionary3(std::make_unique<TScanInfoList>());
        for (int i = 0; i < count; ++i) {
            // Page sizes grow by 10 per index: 60x40, 70x50 and 80x60 for three pages.
            QImage page(60 + 10 * i, 40 + 10 * i, QImage::Format_RGB888);
            page.fill(Qt::white);
            // The temporary painter finishes at the end of this statement, so the grey half is
            // drawn before the page is saved.
            QPainter(&page).fillRect(0, 0, page.width() / 2, page.height(), QColor(100, 100, 100));
            const QString path = dir.filePath(QString("%1.bmp").arg(i));
            page.save(path, "BMP");
            TScanInfo& record = wv.dictionary3()->AddNew();
            record.FMultiPageFilePath = path;
            // Each BMP holds one page, so every record points to index 0 of its own file.
            record.FMultiPageFileIndex = 0;
            record.FWidth = page.width();
            record.FHeight = page.height();
        }
        // The temporary folder for the export is the pages' own folder, given with a trailing
        // slash.
        wv.Fpath_tmp = dir.path() + "/";
        // A baseline threshold; the TIFF test sets its own 120 through the card.
        wv.FConvertToBWThreshold = 128;
    }
};

// Returns what the modals showed during the click; an empty list means the save went through
// without a message.
QStringList ClickSave(TfrmSaveAs& dialog)
{
    return AnswerModals([&] { QTest::mouseClick(dialog.btnSaveSaveAS, Qt::LeftButton); });
}

// Just the tags and edge pixels the tests check for each page of a TIFF.
struct TiffPage {
    uint32_t width = 0, height = 0;
    uint16_t compression = 0, bits = 0;
    float xres = 0, yres = 0;
    bool firstPixelBlack = false, lastPixelBlack = false;
};

// Returns an empty list when the file cannot be opened, so the page-count check fails instead of
// crashing.
std::vector<TiffPage> ReadTiff(const QString& path)
{
    std::vector<TiffPage> pages;
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "r");
    if (!tif)
        return pages;
    // One entry for each directory, that is for each page in the file.
    do {
        TiffPage p;
        uint16_t photometric = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &p.width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &p.height);
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &p.compression);
        // The defaulted call supplies 1 bit per sample when the tag is missing.
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &p.bits);
        TIFFGetField(tif, TIFFTAG_XRESOLUTION, &p.xres);
        TIFFGetField(tif, TIFFTAG_YRESOLUTION, &p.yres);
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
        // Only the first row is read, which is enough to see the grey left edge and the white
        // right edge.
        std::vector<uint8_t> row(TIFFScanlineSize(tif));
        if (TIFFReadScanline(tif, row.data(), 0) == 1) {
            const bool zeroIsBlack = photometric == PHOTOMETRIC_MINISBLACK;
            // Bits are packed from the high bit down: pixel 9 is bit 6 of byte 1. A 0 bit is black
            // under MinIsBlack; otherwise a 1 bit is black.
            auto black = [&](uint32_t x) { return (((row[x / 8] >> (7 - x % 8)) & 1) == 0) == zeroIsBlack; };
            p.firstPixelBlack = black(0);
            p.lastPixelBlack = black(p.width - 1);
        }
        pages.push_back(p);
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}

} // namespace

class TestSaveExport : public QObject {
    Q_OBJECT

    QTemporaryDir FHome;

private slots:
    void initTestCase()
    {
        QVERIFY(FHome.isValid());
        QVERIFY(UsePrivateFolders(FHome));
        // Silences libtiff's warnings so they do not clutter the test output.
        TIFFSetWarningHandler(nullptr);
    }

    void tiffBlackWhiteG4InOneFile()
    {
        Pages pages(3);
        QTemporaryDir out;
        FakeSaveHost host;
        // Page 1 is left out, so the file holds page 2 (80x60) first and page 0 (60x40) second,
        // which gives the widths below.
        host.tags = {2, 0}; // page-list order, page 1 unchecked
        TSaveCard card(pages.wv);
        card.SetHost(&host);
        card.GoLocalize();
        card.ReadSaveAs();
        card.fddSaveAS->setCurrentIndex(1);
        card.cmbSaveColor->setCurrentIndex(0);
        card.cmbSaveCompression->setCurrentText("G4FAX");
        card.cmbSaveDPI->setCurrentText("300 dpi");
        card.cbSaveMiltiPagePDF->setChecked(true);
        // 120 is above the grey level of 100, so the left half turns black and the right half
        // stays white.
        card.seThreshold->setValue(120);

        pages.wv.paramsINI().SetValues("SaveCurFolder", out.path());
        pages.wv.paramsINI().SetValues("SaveCurNameFile", "scan09");
        TfrmSaveAs dialog(pages.wv, host, card.Model());
        // No message means the export went through.
        QCOMPARE(ClickSave(dialog), QStringList{});

        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{"scan09.tif"});
        const std::vector<TiffPage> tiff = ReadTiff(out.filePath("scan09.tif"));
        QCOMPARE(tiff.size(), size_t(2));
        const uint32_t widths[] = {80, 60};
        for (size_t i = 0; i < 2; ++i) {
            QCOMPARE(tiff[i].width, widths[i]);
            QCOMPARE(tiff[i].height, widths[i] - 20);
            QCOMPARE(tiff[i].compression, uint16_t(COMPRESSION_CCITTFAX4));
            QCOMPARE(tiff[i].bits, uint16_t(1));
            QCOMPARE(tiff[i].xres, 300.0f);
            QCOMPARE(tiff[i].yres, 300.0f);
            QVERIFY2(tiff[i].firstPixelBlack, "grey 100 is black at threshold 120");
            QVERIFY(!tiff[i].lastPixelBlack);
        }
        // The counter advanced once, and the input is remembered.
        QCOMPARE(dialog.memoSaveFileName->toPlainText(), QString("scan10"));
        QCOMPARE(pages.wv.paramsINI().Values("SaveCurNameFile"), QString("scan10"));
        QCOMPARE(pages.wv.paramsINI().Values("SaveCurFolder"), out.path());
        QCOMPARE(pages.wv.FSaveCurNameFile, QString("scan10"));
    }

    void jpegOnePerPageFollowsTheCounter()
    {
        Pages pages(3);
        QTemporaryDir out;
        FakeSaveHost host;
        host.tags = {0, 1, 2};
        TSaveCard card(pages.wv);
        card.SetHost(&host);
        card.GoLocalize();
        card.ReadSaveAs();
        card.fddSaveAS->setCurrentIndex(2);
        card.cmbSaveColor->setCurrentIndex(2);
        card.cmbSaveDPI->setCurrentText("96 dpi");

        pages.wv.paramsINI().SetValues("SaveCurFolder", out.path());
        TfrmSaveAs dialog(pages.wv, host, card.Model());
        QCOMPARE(dialog.memoSaveFileName->toPlainText(), QString("image"));
        QCOMPARE(ClickSave(dialog), QStringList{});

        // Sorted by name, "image [1]" comes before "image.jpeg" because a space sorts before a
        // dot.
        const QStringList expected{"image [1].jpeg", "image [2].jpeg", "image.jpeg"};
        QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name), expected);
        for (int i = 0; i < 3; ++i) {
            // The first page keeps the plain name; later pages get the counters [1] and [2].
            const QString name = i == 0 ? "image.jpeg" : QString("image [%1].jpeg").arg(i);
            QImageReader reader(out.filePath(name));
            QCOMPARE(QString(reader.format()), QString("jpeg"));
            QCOMPARE(reader.size(), QSize(60 + 10 * i, 40 + 10 * i));
            const QImage image = reader.read();
            // The stored resolution is converted back to dpi: 96 dpi is about 3780 dots per metre,
            // and 3780 × 0.0254 rounds to 96.
            QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), 96);
        }
        // The counter stays after the last name used, ready for the next save.
        QCOMPARE(dialog.memoSaveFileName->toPlainText(), QString("image [3]"));
        QCOMPARE(pages.wv.paramsINI().Values("SaveCurNameFile"), QString("image [3]"));
    }

    void failedWriteIsReportedAndNothingIsStored()
    {
        // The second file's name is taken by a folder: the first file stays,
        // the error names the file and the system's reason, and the dialog's
        // input is not remembered.
        Pages pages(2);
        QTemporaryDir out;
        // A folder under the second page's file name makes that write fail.
        QVERIFY(QDir(out.path()).mkdir("scan [1].pdf"));
        FakeSaveHost host;
        host.tags = {0, 1};
        TSaveCard card(pages.wv);
        card.SetHost(&host);
        card.GoLocalize();
        card.ReadSaveAs();
        // Unticked, so each page becomes its own PDF and the second name is the one that clashes.
        card.cbSaveMiltiPagePDF->setChecked(false);

        pages.wv.paramsINI().SetValues("SaveCurFolder", out.path());
        pages.wv.paramsINI().SetValues("SaveCurNameFile", "scan");
        const QStringList before = pages.wv.paramsINI().Lines();
        TfrmSaveAs dialog(pages.wv, host, card.Model());
        const QStringList shown = ClickSave(dialog);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains("scan [1].pdf"), qPrintable(shown[0]));
        // The message carries the system's reason, which mentions a directory.
        QVERIFY2(shown[0].contains("directory", Qt::CaseInsensitive), qPrintable(shown[0]));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(QFileInfo(out.filePath("scan.pdf")).isFile());
        // The failed page leaves no partial file, and the first page's file stays.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{"scan.pdf"}); // no partial file
        // A failed export leaves the stored input and the current name as they were.
        QCOMPARE(pages.wv.paramsINI().Lines(), before);
        QCOMPARE(pages.wv.FSaveCurNameFile, QString());
    }
};

QTEST_MAIN(TestSaveExport)
#include "test_saveexport.moc"
