// The Edit card's "Clean up" items on pages with known truth: a skewed text
// page straightened through the page view's edit path and given back by
// Undo, quarter turns recorded as the page's angle, a blank page marked and
// unchecked beside a text page left alone, a page that cannot be judged
// saying why, and the choices kept in params.ini.
#include "test_edit_fixture.h"

#include "../cleanup/CleanupFixture.h"

#include "TCleanupChoice.h"
#include "TCleanupPanel.h"
#include "TDeskew.h"
#include "TLocalizer.h"
#include "TPageCleanup.h"
#include "TThumbnailDelegate.h"

#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTransform>

namespace {

constexpr int kDotsPerMeter300 = 11811;

// A fixture page at 300 dpi, as a scanner would store it.
QImage At300Dpi(QImage image)
{
    image.setDotsPerMeterX(kDotsPerMeter300);
    image.setDotsPerMeterY(kDotsPerMeter300);
    return image;
}

// White A4 with the dust a scanner leaves: a few specks of a pixel or two.
QImage BlankPage()
{
    QImage image(2480, 3508, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    for (int i = 0; i < 12; ++i)
        p.fillRect(300 + i * 150, 400 + i * 230, 2, 2, Qt::black);
    return image;
}

double SkewOf(const QImage& image)
{
    return TDeskew::Find(BitmapFromQImage(image)).Angle;
}

void Choose(TCleanupPanel& panel, bool deskew, bool upright, bool blank)
{
    panel.chkCleanDeskew->setChecked(deskew);
    panel.chkCleanUpright->setChecked(upright);
    panel.chkCleanBlank->setChecked(blank);
}

} // namespace

class TestEditCleanup : public QObject {
    Q_OBJECT
private slots:
    void deskewStraightensTheShownPageAndUndoGivesItBack();
    void uprightRecordsTheQuarterTurnAsTheAngle_data();
    void uprightRecordsTheQuarterTurnAsTheAngle();
    void blankPageIsMarkedAndUncheckedTextPageLeftAlone();
    void pageThatCannotBeJudgedSaysWhy();
    void choicesAreKeptInParams();
};

void TestEditCleanup::deskewStraightensTheShownPageAndUndoGivesItBack()
{
    TEditFixture f;
    const QImage skewed = At300Dpi(cleanuptest::TextPageImage(4));
    const int tag = f.AddPage(skewed);
    f.Select(0);
    TCleanupPanel& panel = *f.Editing->CleanupPanel();
    Choose(panel, true, false, false);
    QVERIFY(!panel.btnCleanUndo->isEnabled());

    panel.btnCleanSelected->click();
    QCOMPARE(f.Errors, QStringList());
    // The view shows the page straightened, and the page keeps it as its
    // edited copy (what is shown again and saved).
    QVERIFY2(std::abs(SkewOf(f.View->Image())) <= 0.1, qPrintable(QString::number(SkewOf(f.View->Image()))));
    QCOMPARE(f.View->Image().size(), skewed.size());
    QVERIFY(f.Record(tag).BrushYES());
    const QImage copy(f.WV.Path_Tmp() + QString::number(tag) + ".bmp");
    QVERIFY(std::abs(SkewOf(copy)) <= 0.1);
    QVERIFY(f.Statuses.last().startsWith(LocalizeText("CleanupSummaryStraightened") + "1"));
    QVERIFY(panel.btnCleanUndo->isEnabled());

    // Undo gives back the page as it was, in the view and in the copy.
    panel.btnCleanUndo->click();
    const QImage before = skewed.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(f.View->Image().convertToFormat(QImage::Format_RGB32), before);
    QCOMPARE(QImage(f.WV.Path_Tmp() + QString::number(tag) + ".bmp").convertToFormat(QImage::Format_RGB32), before);
    QVERIFY(!panel.btnCleanUndo->isEnabled());
}

void TestEditCleanup::uprightRecordsTheQuarterTurnAsTheAngle_data()
{
    QTest::addColumn<int>("screenTurn");   // clockwise on screen, as stored
    QTest::addColumn<int>("angle");        // the angle recorded (counter-clockwise)
    QTest::newRow("stored a quarter turn right") << 90 << 90;
    QTest::newRow("stored upside down") << 180 << 180;
}

void TestEditCleanup::uprightRecordsTheQuarterTurnAsTheAngle()
{
    QFETCH(int, screenTurn);
    QFETCH(int, angle);
    TEditFixture f;
    const QImage upright = cleanuptest::TextPageImage(0);
    const int tag = f.AddPage(At300Dpi(upright.transformed(QTransform().rotate(screenTurn))));
    f.Select(0);
    Choose(*f.Editing->CleanupPanel(), false, true, false);
    f.Editing->CleanupPanel()->btnCleanAll->click();
    QCOMPARE(f.Errors, QStringList());
    // Recorded as the rotate buttons record a turn: the source untouched,
    // the angle set, the sides swapped; the view shows the page upright.
    QCOMPARE(f.Record(tag).Rotate(), angle);
    QVERIFY(!f.Record(tag).BrushYES());
    QCOMPARE(QSize(f.Record(tag).Width(), f.Record(tag).Height()), upright.size());
    QCOMPARE(f.View->Image().convertToFormat(QImage::Format_RGB32), upright);
    QVERIFY(f.Statuses.last().contains(LocalizeText("CleanupSummaryTurned") + "1"));
}

void TestEditCleanup::blankPageIsMarkedAndUncheckedTextPageLeftAlone()
{
    TEditFixture f;
    f.AddPage(At300Dpi(BlankPage()));
    f.AddPage(At300Dpi(cleanuptest::TextPageImage(0)));
    f.Select(1);
    Choose(*f.Editing->CleanupPanel(), false, false, true);
    f.Editing->CleanupPanel()->btnCleanAll->click();
    QCOMPARE(f.Errors, QStringList());
    const QString mark = LocalizeText("BlankPageMark");
    QCOMPARE(f.Pages.Blank(0), mark);
    QVERIFY(!f.Pages.IsChecked(0));
    QCOMPARE(f.Pages.data(f.Pages.index(0), Qt::ToolTipRole).toString(), mark);
    QCOMPARE(f.Pages.Blank(1), QString());
    QVERIFY(f.Pages.IsChecked(1));
    QCOMPARE(f.Pages.Count(), 2);
    QVERIFY(f.Statuses.last().endsWith(LocalizeText("CleanupSummaryBlank") + "1"));

    // The mark is drawn on the thumbnail; the text page has none.
    TThumbnailDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), TThumbnailDelegate::CellSize(option.fontMetrics));
    QImage cell(option.rect.size(), QImage::Format_RGB32);
    auto markPixel = [&](int row) {
        cell.fill(Qt::white);
        QPainter p(&cell);
        delegate.paint(&p, option, f.Pages.index(row));
        p.end();
        QRect thumb(QPoint(0, 0), f.Pages.Thumbnail(row).size());
        thumb.moveCenter(TThumbnailDelegate::ImageBox(option).center());
        return QColor(cell.pixel(TThumbnailDelegate::BlankMarkRect(thumb).topLeft() + QPoint(3, 11)));
    };
    QCOMPARE(markPixel(0), TThumbnailDelegate::BlankMarkColor);
    QVERIFY(markPixel(1) != TThumbnailDelegate::BlankMarkColor);

    // Checked again by the user, it stays marked and is saved.
    f.Pages.SetChecked(0, true);
    QVERIFY(f.Pages.CheckedTags().contains(f.Pages.Tag(0)));
    QCOMPARE(f.Pages.Blank(0), mark);
}

void TestEditCleanup::pageThatCannotBeJudgedSaysWhy()
{
    // A blank page holds no text to judge a skew or an orientation by.
    TEditFixture f;
    const int tag = f.AddPage(At300Dpi(BlankPage()));
    f.Select(0);
    Choose(*f.Editing->CleanupPanel(), true, false, false);
    f.Editing->CleanupPanel()->btnCleanSelected->click();
    QCOMPARE(f.Errors, QStringList());
    QVERIFY(!f.Record(tag).BrushYES());
    QVERIFY(!QFile::exists(f.WV.Path_Tmp() + QString::number(tag) + ".bmp"));
    QVERIFY(!f.Editing->CleanupPanel()->btnCleanUndo->isEnabled());
    QVERIFY2(f.Statuses.last().endsWith(LocalizeText("CleanupNotePage") + "1: " + LocalizeText("CleanupSkewLittleText")),
             qPrintable(f.Statuses.last()));
}

void TestEditCleanup::choicesAreKeptInParams()
{
    TEditFixture f;
    TParamsList& params = f.WV.paramsINI();
    params.Clear();
    TCleanupPanel& panel = *f.Editing->CleanupPanel();
    // Nothing stored: every step is chosen.
    panel.LoadOption();
    QVERIFY(panel.chkCleanDeskew->isChecked() && panel.chkCleanUpright->isChecked() && panel.chkCleanBlank->isChecked());
    panel.chkCleanUpright->setChecked(false);
    QCOMPARE(params.Values("CleanupUpright"), QStringLiteral("0"));
    QCOMPARE(params.Values("CleanupDeskew"), QStringLiteral("1"));
    panel.chkCleanDeskew->setChecked(false);
    panel.chkCleanBlank->setChecked(false);
    // With no step chosen there is nothing to apply.
    QVERIFY(!panel.btnCleanSelected->isEnabled() && !panel.btnCleanAll->isEnabled());
    params.SetValues("CleanupFlagBlank", "1");
    panel.LoadOption();
    QVERIFY(!panel.chkCleanDeskew->isChecked() && !panel.chkCleanUpright->isChecked() && panel.chkCleanBlank->isChecked());
    QVERIFY(panel.btnCleanAll->isEnabled());
}

QTEST_MAIN(TestEditCleanup)
#include "test_edit_cleanup.moc"
