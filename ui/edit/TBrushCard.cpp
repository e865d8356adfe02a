#include "TBrushCard.h"

#include "QImageBridge.h"
#include "TLocalizer.h"
#include "TPageListModel.h"
#include "TPageUndoHistory.h"
#include "TPageView.h"
#include "TScanInfo.h"
#include "TScanInfoList.h"
#include "TmdVelmaroWorkValue.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

const QColor TBrushCard::Colors[5] = {QColor(0, 0, 0), QColor(255, 255, 0), QColor(255, 0, 0), QColor(0, 128, 0),
                                      QColor(0, 0, 255)};

namespace {

const char* const kShapeKeys[] = {"itCircle", "itRectangle", "itRoundRectangle"};
const char* const kColorKeys[] = {"tiBlack", "tiYellow", "tiRed", "tiGreen", "tiBlue"};
const char* const kOperationKeys[] = {"tiCrossOut", "tiHighLight"};
const char* const kPaintModeKeys[] = {"tiContinous", "tiDiscrete", "tiStamp"};
constexpr int kPreviewSize = 96;
constexpr int kSizeSpinWidth = 56;

template <class T>
T* Named(const char* name, QWidget* parent)
{
    auto* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QIcon Swatch(const QColor& c)
{
    QPixmap pm(14, 14);
    pm.fill(c);
    QPainter p(&pm);
    p.setPen(QColor(90, 90, 90));
    p.drawRect(0, 0, 13, 13);
    return QIcon(pm);
}

template <std::size_t N>
void Localize(QComboBox* list, const char* const (&keys)[N])
{
    for (std::size_t i = 0; i < N && int(i) < list->count(); ++i)
        list->setItemText(int(i), LocalizeText(QString::fromLatin1(keys[i])));
}

} // namespace

TBrushCard::TBrushCard(TEditHost host, TPageUndoHistory& undo, QWidget* parent)
    : QWidget(parent)
    , FHost(std::move(host))
    , FUndo(undo)
{
    setObjectName(QStringLiteral("TBrushCard"));
    lbShape = Named<QLabel>("descriptionShape", this);
    cmbBrushShape = Named<QComboBox>("cmbBrushShape", this);
    for (int i = 0; i < 3; ++i)
        cmbBrushShape->addItem(QString());
    lbColorBrush = Named<QLabel>("descriptionColor", this);
    cmbColorBrush = Named<QComboBox>("cmbColorBrush", this);
    for (const QColor& c : Colors)
        cmbColorBrush->addItem(Swatch(c), QString());
    seSize = Named<QLabel>("seSize", this);
    tbSizeBrush = Named<QSlider>("tbSizeBrush", this);
    seSizeBrush = Named<QSpinBox>("seSizeBrush", this);
    FSize = TSliderSpinPair(tbSizeBrush, seSizeBrush, QStringLiteral("tbBrush"), QStringLiteral("seBrush"));
    FSize.Setup(TBrushTool::MinSize, TBrushTool::MaxSize, StartSize, kSizeSpinWidth);
    ievPreview = Named<QLabel>("ievPreview", this);
    ievPreview->setFixedSize(kPreviewSize, kPreviewSize);
    ievPreview->setAlignment(Qt::AlignCenter);
    lbOperation = Named<QLabel>("descriptionOperation", this);
    cmbOperation = Named<QComboBox>("cmbOperation", this);
    for (int i = 0; i < 2; ++i)
        cmbOperation->addItem(QString());
    lbPaintMode = Named<QLabel>("descriptionPaintMode", this);
    cmbPaintMode = Named<QComboBox>("cmbPaintMode", this);
    for (int i = 0; i < 3; ++i)
        cmbPaintMode->addItem(QString());
    itmUndo = Named<QPushButton>("itmUndo", this);
    itmUndo->setEnabled(false);
    seSize->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: #33475b; }"));

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(12, 4, 12, 4);
    l->setSpacing(4);
    l->addWidget(lbShape);
    l->addWidget(cmbBrushShape);
    l->addWidget(lbColorBrush);
    l->addWidget(cmbColorBrush);
    l->addSpacing(6);
    l->addWidget(seSize);
    auto* size = new QHBoxLayout;
    size->addWidget(tbSizeBrush, 1);
    size->addWidget(seSizeBrush);
    l->addLayout(size);
    l->addWidget(ievPreview, 0, Qt::AlignHCenter);
    l->addWidget(lbOperation);
    l->addWidget(cmbOperation);
    l->addWidget(lbPaintMode);
    l->addWidget(cmbPaintMode);
    l->addSpacing(6);
    l->addWidget(itmUndo);

    // `activated` is the user's pick; setting a position from code is silent.
    connect(cmbBrushShape, &QComboBox::activated, this, [this] { BrushControlChange(); });
    connect(cmbColorBrush, &QComboBox::activated, this, [this] { BrushControlChange(); });
    connect(cmbPaintMode, &QComboBox::activated, this, [this] { BrushControlChange(); });
    connect(cmbOperation, &QComboBox::activated, this, [this](int index) {
        if (index == 1)
            tiHighLightItemClick();
        else
            tiCrossOutItemClick();
    });
    FSize.Connect(this, [this] { tbSizeBrushChange(); }, [this] { seSizeBrushChange(); });
    connect(itmUndo, &QPushButton::clicked, this, &TBrushCard::itmUndoItemClick);

    TPageView& view = FHost.View();
    FView = &view;
    view.SetBrushTool(&FTool);
    FTool.StrokeStarted = [this] { FUndo.SaveUndo(); };
    FTool.StrokeFinished = [this] { ImageEnView1ImageChange(); };
    connect(&view, &TPageView::ImageChanged, this, &TBrushCard::ImageEnView1ImageChange);
    GoLocalize();
}

TBrushCard::~TBrushCard()
{
    // The view may outlive the card: it must not keep a dangling tool.
    if (FView && FView->BrushTool() == &FTool)
        FView->SetBrushTool(nullptr);
}

void TBrushCard::GoLocalize()
{
    lbShape->setText(LocalizeText(QStringLiteral("descriptionShape")));
    lbColorBrush->setText(LocalizeText(QStringLiteral("descriptionColor")));
    seSize->setText(LocalizeText(QStringLiteral("seSize")));
    lbOperation->setText(LocalizeText(QStringLiteral("descriptionOperation")));
    lbPaintMode->setText(LocalizeText(QStringLiteral("descriptionPaintMode")));
    itmUndo->setText(LocalizeText(QStringLiteral("itmUndo")));
    Localize(cmbBrushShape, kShapeKeys);
    Localize(cmbColorBrush, kColorKeys);
    Localize(cmbOperation, kOperationKeys);
    Localize(cmbPaintMode, kPaintModeKeys);
}

void TBrushCard::Startup()
{
    FUndo.SetUndoLimit(UndoLimit);
    FTool.Color = Colors[0];
    FTool.SecondColor = QColor(255, 255, 0);
    FTool.Width = FTool.Height = StartSize;
    FTool.VerticalGradient = true;
    SyncBrushControls();
    fInitialized = true;
    BrushControlChange();
}

void TBrushCard::SyncBrushControls()
{
    const QScopedValueRollback<bool> g(FHost.NoRefre(), true);
    cmbBrushShape->setCurrentIndex(int(FTool.Shape));
    for (int i = 0; i < int(std::size(Colors)); ++i)
        if (Colors[i] == FTool.Color) {
            cmbColorBrush->setCurrentIndex(i);
            break;
        }
    FSize.Show(FTool.Width);
    cmbOperation->setCurrentIndex(int(FTool.Operation));
    cmbPaintMode->setCurrentIndex(int(FTool.PaintMode));
}

void TBrushCard::ApplyBrushSettings()
{
    if (!fInitialized)
        return;
    FTool.Shape = TBrushShape(std::clamp(cmbBrushShape->currentIndex(), 0, 2));
    FTool.Color = Colors[std::clamp(cmbColorBrush->currentIndex(), 0, int(std::size(Colors)) - 1)];
    FTool.SecondColor = QColor(0, 0, 0);
    FTool.Width = FTool.Height = seSizeBrush->value();
    FTool.Operation = cmbOperation->currentIndex() == 1 ? TBrushOperation::Multiply : TBrushOperation::Normal;
    FTool.AntiAlias = true;
    FTool.PaintMode = TBrushPaintMode(std::clamp(cmbPaintMode->currentIndex(), 0, 2));
    FHost.View().viewport()->update();
}

void TBrushCard::ShowBrushPreview()
{
    ievPreview->setPixmap(QPixmap::fromImage(
        FTool.PreviewImage(ievPreview->size(), palette().color(QPalette::Button))));
}

void TBrushCard::BrushControlChange()
{
    if (!fInitialized)
        return;
    ApplyBrushSettings();
    ShowBrushPreview();
}

void TBrushCard::tiCrossOutItemClick()
{
    if (var_ColorBrush_Flag == 1) {
        cmbColorBrush->setCurrentIndex(0);
        var_ColorBrush_Flag = 0;
    }
    BrushControlChange();
}

void TBrushCard::tiHighLightItemClick()
{
    if (var_ColorBrush_Flag == 0) {
        cmbColorBrush->setCurrentIndex(1);
        var_ColorBrush_Flag = 1;
    }
    BrushControlChange();
}

void TBrushCard::seSizeBrushChange() { SizeControlChange(QStringLiteral("seBrush")); }
void TBrushCard::tbSizeBrushChange() { SizeControlChange(QStringLiteral("tbBrush")); }

void TBrushCard::SizeControlChange(const QString& name)
{
    TSliderSpinPair::Changed(
        FHost, name, [this](const QString& n) { RefreBrush(n); }, [this] { BrushControlChange(); });
}

void TBrushCard::RefreBrush(const QString& name)
{
    TPageView& view = FHost.View();
    const int row = FHost.SelectedRow();
    if (view.LayersCount() < 2 || row < 0)
        return;
    const QScopedValueRollback<bool> g(FHost.NoRefre(), true);
    if (const std::optional<int> size = FSize.Follow(name))
        FHost.RecordOfRow(row).SetBrushSize(*size);
    ShowBrushPreview();
    view.viewport()->update();
}

void TBrushCard::EnterBrushMode()
{
    if (FHost.Pages().Count() == 0)
        return;
    TPageView& view = FHost.View();
    view.SetBrushTool(&FTool);
    view.SetMode(TPageViewMode::Brush); // page layer visible and current
}

void TBrushCard::ImageEnView1ImageChange()
{
    if (FHost.NoRefre() || FHost.Pages().Count() == 0)
        return;
    TPageView& view = FHost.View();
    itmUndo->setEnabled(FUndo.CanUndo());
    // Stored once per stroke, when the stroke ends.
    if (view.Mode() != TPageViewMode::Brush || FTool.Painting())
        return;
    KeepShownPage();
}

void TBrushCard::KeepShownPage()
{
    TPageView& view = FHost.View();
    const int row = FHost.SelectedRow();
    if (row < 0 || !view.HasPage())
        return;
    FHost.Pages().SetThumbnail(FHost.Pages().Tag(row), view.Image());
    WriteEditedCopy();
}

// After a stroke, and after any undo of a page that has an edited copy: the
// copy always holds the page as shown, also once the last stroke is undone.
void TBrushCard::WriteEditedCopy()
{
    TPageView& view = FHost.View();
    const int tag = FHost.Pages().Tag(FHost.SelectedRow());
    TScanInfo& r = FHost.RecordOfTag(tag);
    if (!FUndo.CanUndo() && !r.BrushYES())
        return;
    try {
        FHost.WriteEditedCopy(tag, BitmapFromQImage(view.Image()));
    } catch (const std::exception& e) {
        if (FHost.ShowError)
            FHost.ShowError(QStringLiteral("SMsgDlgError"), QString::fromUtf8(e.what()));
    }
}

void TBrushCard::itmUndoItemClick()
{
    if (!FUndo.Undo())
        return;
    // On the Brush card the view's change handler keeps the page; on the
    // other cards (a skew turned back from the Edit card) it is kept here.
    if (FHost.View().Mode() != TPageViewMode::Brush)
        KeepShownPage();
}
