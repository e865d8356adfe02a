#include "Tmain.h"

#include "TMainShortcuts.h"

#include "TPageLoader.h"
#include "TDataModule1.h"
#include "TLocalizer.h"
#include "TBrushCard.h"
#include "TEditCard.h"
#include "TMessageDlg.h"
#include "TPageEditing.h"
#include "TPageCleanup.h"
#include "TPageRotator.h"
#include "TSaveCard.h"
#include "TNewVersionFooter.h"
#include "TfrmAbout.h"
#include "TfrmOptions.h"
#include "TQtTranslations.h"
#include "TScanCard.h"
#include "TUnsavedPages.h"
#include "TPageListModel.h"
#include "TPageView.h"
#include "TThumbnailLoader.h"
#include "TThumbnailView.h"
#include "VelmaroError.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <QAbstractItemView>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr QColor ToolbarColor{20, 101, 190};

// A small icon drawn from a text glyph, for tools the style has no icon for.
QIcon GlyphIcon(const QString& glyph, const QColor& color = QColor(40, 40, 40))
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = QApplication::font();
    f.setPixelSize(24);
    f.setBold(true);
    p.setFont(f);
    p.setPen(color);
    p.drawText(pm.rect(), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

// Side-bar pictures the style has no icon for, drawn in the bar's colour.
QIcon DrawnIcon(char kind)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(ToolbarColor, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    switch (kind) {
    case 's': // a flatbed scanner with its lid open and the light line
        p.drawRoundedRect(QRectF(3, 17, 26, 10), 2, 2);
        p.drawLine(QPointF(5, 14), QPointF(26, 5));
        p.setPen(QPen(QColor(229, 57, 53), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 22), QPointF(25, 22));
        break;
    case 'c': // crop marks
        p.drawPolyline(QPolygonF({QPointF(9, 3), QPointF(9, 23), QPointF(29, 23)}));
        p.drawPolyline(QPolygonF({QPointF(3, 9), QPointF(23, 9), QPointF(23, 29)}));
        break;
    case 'b': { // a brush with a stroke
        p.drawLine(QPointF(27, 4), QPointF(14, 17));
        p.setBrush(ToolbarColor);
        p.drawEllipse(QPointF(12, 19), 3.5, 3.5);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(229, 57, 53), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(2, 20, 14, 10), 180 * 16, 120 * 16);
        break;
    }
    default: break;
    }
    return QIcon(pm);
}

// A check-box picture, ticked or empty, for the check-all tools.
QIcon CheckIcon(QWidget* w, bool checked)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QStyleOptionButton opt;
    opt.rect = QRect(7, 7, 18, 18);
    opt.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    w->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p, w);
    return QIcon(pm);
}

void StyleHeading(QLabel* l)
{
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 1.35);
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: rgb(20,101,190); padding: 10px 12px 6px 12px;"
                                    "border-bottom: 1px solid #d0d7e2;"));
}

QLabel* Heading(QWidget* parent)
{
    auto* l = new QLabel(parent);
    StyleHeading(l);
    return l;
}

QToolButton* ToolButton(QWidget* parent, const QIcon& icon)
{
    auto* b = new QToolButton(parent);
    b->setIcon(icon);
    b->setIconSize(QSize(22, 22));
    b->setAutoRaise(true);
    b->setFixedSize(35, 35);
    return b;
}

QFrame* ToolSeparator(QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and layout

Tmain::Tmain(TDataModule1& dataModule, QWidget* parent) : QMainWindow(parent), FDataModule(dataModule)
{
    setObjectName(QStringLiteral("main"));
    CreateControls();
    FormCreate();
}

Tmain::~Tmain()
{
    FormDestroy();
    // The cards' tools refer to the page view and the page list: they go
    // first, while those still exist.
    delete CardPanel;
    CardPanel = nullptr;
    delete FEditing;
    FEditing = nullptr;
}

TmdVelmaroWorkValue& Tmain::WorkValue() const
{
    return FDataModule.VelmaroWorkValue();
}

void Tmain::CreateControls()
{
    resize(1212, 708 + 21);
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(0, 0), size());
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
    setAcceptDrops(true);

    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    pnlToolbar = new QWidget(central);
    pnlToolbar->setObjectName(QStringLiteral("pnlToolbar"));
    pnlToolbar->setFixedHeight(50);
    pnlToolbar->setAutoFillBackground(true);
    QPalette tp = pnlToolbar->palette();
    tp.setColor(QPalette::Window, ToolbarColor);
    pnlToolbar->setPalette(tp);
    auto* tl = new QHBoxLayout(pnlToolbar);
    tl->setContentsMargins(16, 0, 16, 0);
    Panel2 = new QLabel(QStringLiteral("VELMARO"), pnlToolbar);
    QFont nf = Panel2->font();
    nf.setPixelSize(24);
    nf.setBold(true);
    Panel2->setFont(nf);
    Panel2->setStyleSheet(QStringLiteral("color: white;"));
    tl->addWidget(Panel2);
    tl->addStretch();
    outer->addWidget(pnlToolbar);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(CreateSideBar());
    body->addWidget(CreateCards());
    AdvSplitter1 = new QSplitter(Qt::Horizontal, central);
    AdvSplitter1->setHandleWidth(5);
    AdvSplitter1->setOpaqueResize(false); // a line follows the mouse; panels resize on release
    AdvSplitter1->setChildrenCollapsible(false);
    AdvSplitter1->addWidget(CreateCentre());
    AdvSplitter1->addWidget(CreatePageList());
    AdvSplitter1->setStretchFactor(0, 1);
    AdvSplitter1->setStretchFactor(1, 0);
    AdvSplitter1->setSizes({1212 - 161 - 300 - 215, 215});
    body->addWidget(AdvSplitter1, 1);
    outer->addLayout(body, 1);
    setCentralWidget(central);
    CreateStatusBar();
    CreateEditing();
    CreateScanCard();
}

void Tmain::CreateScanCard()
{
    FUnsaved = std::make_unique<TUnsavedPages>();
    TScanCardHost host;
    host.WorkValue = [this]() -> TmdVelmaroWorkValue& { return WorkValue(); };
    host.StorePage = [this](const TIEBitmap& page, int dpiX, int dpiY) {
        bool handled = false;
        StoreAcquiredPage(page, dpiX, dpiY, handled);
    };
    host.ShowCurImage = [this] { ShowCurImage(); };
    host.BlockPageOperations = [this](bool blocked) { BlockPageOperations(blocked); };
    host.ShowInformation = [this](const QString& key) {
        TMessageDlg::Show(this, TMsgDlgType::Information, LocalizeText(key));
    };
    host.ShowError = [this](const QString& key, const QString& detail) { TMessageDlg::Error(this, key, detail); };
    host.ShowStatus = [this](const QString& text) { StBarPanels[5]->setText(text); };
    host.PageCleaned = [this](const TCleanupReport& report, const TCleanupSettings& steps) {
        FEditing->Cleanup().ApplyScanned(PageCount() - 1, report, steps);
    };
    FScanCard = new TScanCard(std::move(host), cardScan);
    static_cast<QVBoxLayout*>(cardScan->layout())->insertWidget(1, FScanCard);
}

void Tmain::CreateEditing()
{
    TEditHost host;
    host.View = [this]() -> TPageView& { return *ImageEnView1; };
    host.Pages = [this]() -> TPageListModel& { return *FPages; };
    host.WorkValue = [this]() -> TmdVelmaroWorkValue& { return WorkValue(); };
    host.SelectedRow = [this] { return ImageEnMView1->SelectedRow(); };
    host.SelectedRows = [this] { return ImageEnMView1->SelectedRows(); };
    host.NoRefre = [this]() -> bool& { return no_refre; };
    host.SaveCardActive = [this] { return ActiveCard() == CardSave; };
    host.SaveColorIndex = [this] { return FSaveCard->cmbSaveColor->currentIndex(); };
    host.SaveAdaptiveBW = [this] { return FSaveCard->Model().AdaptiveBW(); };
    host.ShowCurImage = [this] { ShowCurImage(); };
    host.ShowError = [this](const QString& key, const QString& detail) { TMessageDlg::Error(this, key, detail); };
    host.ShowStatus = [this](const QString& text) { StBarPanels[5]->setText(text); };
    FEditing = new TPageEditing(host, cardEdit, cardBrush, this);
    auto* edit = static_cast<QVBoxLayout*>(cardEdit->layout());
    edit->insertWidget(1, FEditing->EditCard());
    auto* brush = static_cast<QVBoxLayout*>(cardBrush->layout());
    brush->insertWidget(1, FEditing->BrushCard());
    chkitemCrop = FEditing->EditCard()->chkitemCrop;
    btnRotateLeft->setEnabled(true);
    btnRotateRight->setEnabled(true);
    connect(btnRotateLeft, &QToolButton::clicked, this, [this] { FEditing->Rotator().btnRotateLeftItemClick(); });
    connect(btnRotateRight, &QToolButton::clicked, this, [this] { FEditing->Rotator().btnRotateRightItemClick(); });
    connect(btnRotate180, &QToolButton::clicked, this, [this] { FEditing->Rotator().btnRotate180ItemClick(); });
}

QWidget* Tmain::CreateSideBar()
{
    Panel6 = new QWidget(this);
    Panel6->setFixedWidth(161);
    auto* l = new QVBoxLayout(Panel6);
    l->setContentsMargins(0, 0, 0, 0);
    AdvVerticalPolyList2 = new QListWidget(Panel6);
    AdvVerticalPolyList2->setObjectName(QStringLiteral("AdvVerticalPolyList2"));
    AdvVerticalPolyList2->setFocusPolicy(Qt::NoFocus);
    AdvVerticalPolyList2->setIconSize(QSize(24, 24));
    AdvVerticalPolyList2->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvVerticalPolyList2->setStyleSheet(QStringLiteral(
        "QListWidget { border: none; border-right: 1px solid #b9c3d0; background: #f4f6f9; outline: 0; }"
        "QListWidget::item { padding: 6px 4px 6px 10px; color: #1d2b3a; border-left: 4px solid transparent; }"
        "QListWidget::item:hover { background: #e6edf6; }"
        "QListWidget::item:selected { background: #d6e4f5; color: #0d3d73;"
        "  border-left: 4px solid rgb(20,101,190); }"));
    const QStyle* st = style();
    const struct {
        QIcon Icon;
        bool Wedge;
    } items[] = {
        {st->standardIcon(QStyle::SP_TrashIcon), false},
        {st->standardIcon(QStyle::SP_DialogOpenButton), true},
        {DrawnIcon('s'), true},
        {DrawnIcon('c'), true},
        {DrawnIcon('b'), true},
        {st->standardIcon(QStyle::SP_DialogSaveButton), true},
        {QIcon(), false},
        {st->standardIcon(QStyle::SP_MessageBoxInformation), false},
        {st->standardIcon(QStyle::SP_FileDialogDetailedView), false},
    };
    for (int i = 0; i < int(std::size(items)); ++i) {
        auto* it = new QListWidgetItem(items[i].Icon, QString(), AdvVerticalPolyList2);
        it->setSizeHint(QSize(0, i == ItemSplitter ? 14 : 44));
        if (i == ItemSplitter) {
            it->setFlags(Qt::NoItemFlags);
            auto* line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            line->setStyleSheet(QStringLiteral("color: #c5cdd8; margin: 0 10px;"));
            AdvVerticalPolyList2->setItemWidget(it, line);
        } else if (!items[i].Wedge) {
            // Click items run an action and never become the marked item.
            it->setFlags(Qt::ItemIsEnabled);
        } else {
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
    }
    connect(AdvVerticalPolyList2, &QListWidget::itemClicked, this, &Tmain::SideItemClicked);
    l->addWidget(AdvVerticalPolyList2);
    return Panel6;
}

QWidget* Tmain::CreateCards()
{
    CardPanel = new QStackedWidget(this);
    CardPanel->setObjectName(QStringLiteral("CardPanel"));
    CardPanel->setFixedWidth(300);
    CardPanel->setAutoFillBackground(true);
    QPalette cp = CardPanel->palette();
    cp.setColor(QPalette::Window, QColor(252, 252, 253));
    CardPanel->setPalette(cp);
    CardPanel->setStyleSheet(QStringLiteral("QStackedWidget#CardPanel { border-right: 1px solid #c9d1dc; }"));

    auto makeCard = [this](QLabel*& heading) {
        auto* card = new QWidget(CardPanel);
        auto* l = new QVBoxLayout(card);
        l->setContentsMargins(0, 0, 0, 8);
        l->setSpacing(6);
        heading = Heading(card);
        l->addWidget(heading);
        return card;
    };
    cardScan = makeCard(seScan);
    cardOpenFile = makeCard(seOpen);
    cardEdit = makeCard(seEdit);
    cardBrush = makeCard(seBrush);
    // The save card brings its own heading.
    FSaveCard = new TSaveCard(WorkValue(), CardPanel);
    FSaveCard->SetHost(this);
    cardSave = FSaveCard;
    seSaveAs = FSaveCard->seSaveAs;
    // The same heading look as the other cards (the card's own margins
    // already indent it).
    seSaveAs->setFont(seEdit->font());
    seSaveAs->setStyleSheet(seEdit->styleSheet().replace(QStringLiteral("6px 12px"), QStringLiteral("6px 0px")));
    cbSaveMiltiPagePDF = FSaveCard->cbSaveMiltiPagePDF;

    itOpenBrowser = new QToolButton(cardOpenFile);
    itOpenBrowser->setObjectName(QStringLiteral("itOpenBrowser"));
    itOpenBrowser->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    itOpenBrowser->setIconSize(QSize(28, 28));
    itOpenBrowser->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    itOpenBrowser->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    itOpenBrowser->setMinimumHeight(46);
    itOpenBrowser->setAutoRaise(true);
    itOpenBrowser->setStyleSheet(QStringLiteral(
        "QToolButton { text-align: left; padding-left: 12px; font-size: 11pt; border: none; }"
        "QToolButton:hover { background: #e6edf6; }"));
    connect(itOpenBrowser, &QToolButton::clicked, this, &Tmain::itOpenBrowserItemClick);
    cardOpenFile->layout()->addWidget(itOpenBrowser);

    for (QWidget* card : {cardScan, cardOpenFile, cardSave, cardEdit, cardBrush}) {
        if (card != cardSave)
            static_cast<QVBoxLayout*>(card->layout())->addStretch(1);
        CardPanel->addWidget(card);
    }
    // The design-time card.
    CardPanel->setCurrentIndex(CardOpenFile);
    return CardPanel;
}

QWidget* Tmain::CreateCentre()
{
    Panel10 = new QWidget(this);
    auto* l = new QVBoxLayout(Panel10);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    ImageEnView1 = new TPageView(Panel10);
    ImageEnView1->setObjectName(QStringLiteral("ImageEnView1"));
    ImageEnView1->setMinimumWidth(200);
    l->addWidget(ImageEnView1, 1);

    Panel12 = new QWidget(Panel10);
    Panel12->setFixedHeight(44);
    Panel12->setAutoFillBackground(true);
    auto* z = new QHBoxLayout(Panel12);
    z->setContentsMargins(8, 4, 8, 4);
    z->setSpacing(4);
    z->addStretch(1);
    seZoom = new QDoubleSpinBox(Panel12);
    seZoom->setObjectName(QStringLiteral("seZoom"));
    seZoom->setDecimals(2);
    seZoom->setSingleStep(1);
    seZoom->setRange(TPageView::MinZoom, TPageView::MaxZoom);
    seZoom->setValue(100);
    seZoom->setSuffix(QStringLiteral(" %"));
    seZoom->setKeyboardTracking(false);
    seZoom->setMinimumWidth(100);
    btnFitToWidth = new QToolButton(Panel12);
    btnFitToHeight = new QToolButton(Panel12);
    for (QToolButton* b : {btnFitToWidth, btnFitToHeight}) {
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumHeight(30);
    }
    btnZoomMinus = new QToolButton(Panel12);
    btnZoomMinus->setText(QStringLiteral("\u2212"));
    btnZoomPlus = new QToolButton(Panel12);
    btnZoomPlus->setText(QStringLiteral("+"));
    btnZoom100 = new QToolButton(Panel12);
    btnZoom100->setText(QStringLiteral("100%"));
    for (QToolButton* b : {btnZoomMinus, btnZoomPlus, btnZoom100})
        b->setMinimumSize(34, 30);
    z->addWidget(seZoom);
    z->addWidget(btnFitToWidth);
    z->addWidget(btnFitToHeight);
    z->addWidget(btnZoomMinus);
    z->addWidget(btnZoomPlus);
    z->addWidget(btnZoom100);
    l->addWidget(Panel12);

    connect(seZoom, &QDoubleSpinBox::valueChanged, this, [this] { seZoomChange(); });
    connect(btnFitToWidth, &QToolButton::clicked, this, &Tmain::btnFitToWidthClick);
    connect(btnFitToHeight, &QToolButton::clicked, this, &Tmain::btnFitToHeightClick);
    connect(btnZoomPlus, &QToolButton::clicked, this, &Tmain::btnZoomPlusClick);
    connect(btnZoomMinus, &QToolButton::clicked, this, &Tmain::btnZoomMinusClick);
    connect(btnZoom100, &QToolButton::clicked, this, &Tmain::btnZoom100Click);
    // The view can change the zoom by itself (Ctrl+wheel, keys, a fit after a
    // resize); the zoom bar follows without taking it for a user change.
    connect(ImageEnView1, &TPageView::ZoomChanged, this, [this](double percent) {
        const QScopedValueRollback<bool> g(no_refre, true);
        seZoom->setValue(percent);
    });
    connect(ImageEnView1, &TPageView::ZoomModeChanged, this, [this](TZoomMode mode) {
        btnFitToWidth->setChecked(mode == TZoomMode::FitToWidth);
        btnFitToHeight->setChecked(mode == TZoomMode::FitToHeight);
    });
    return Panel10;
}

QWidget* Tmain::CreatePageList()
{
    Panel8 = new QWidget(this);
    Panel8->setMinimumWidth(215);
    auto* l = new QHBoxLayout(Panel8);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    FPages = new TPageListModel(this);
    ImageEnMView1 = new TThumbnailView(Panel8);
    ImageEnMView1->setObjectName(QStringLiteral("ImageEnMView1"));
    ImageEnMView1->SetPageModel(FPages);
    connect(ImageEnMView1, &TThumbnailView::ImageSelect, this, &Tmain::ImageEnMView1ImageSelect);
    l->addWidget(ImageEnMView1, 1);

    AdvVerticalPolyList6 = new QWidget(Panel8);
    AdvVerticalPolyList6->setObjectName(QStringLiteral("AdvVerticalPolyList6"));
    AdvVerticalPolyList6->setFixedWidth(39);
    AdvVerticalPolyList6->setStyleSheet(QStringLiteral(
        "QWidget#AdvVerticalPolyList6 { border-left: 1px solid #c9d1dc; background: #f4f6f9; }"));
    auto* t = new QVBoxLayout(AdvVerticalPolyList6);
    t->setContentsMargins(2, 6, 2, 6);
    t->setSpacing(2);
    btnToUp = ToolButton(AdvVerticalPolyList6, style()->standardIcon(QStyle::SP_ArrowUp));
    btnToDown = ToolButton(AdvVerticalPolyList6, style()->standardIcon(QStyle::SP_ArrowDown));
    btnRotateLeft = ToolButton(AdvVerticalPolyList6, GlyphIcon(QStringLiteral("\u21BA")));
    btnRotateRight = ToolButton(AdvVerticalPolyList6, GlyphIcon(QStringLiteral("\u21BB")));
    btnRotate180 = ToolButton(AdvVerticalPolyList6, GlyphIcon(QStringLiteral("\u21C5")));
    btnRotate180->hide();
    btnDeleteSelectImage = ToolButton(AdvVerticalPolyList6, style()->standardIcon(QStyle::SP_TrashIcon));
    btnCheckAll = ToolButton(AdvVerticalPolyList6, CheckIcon(this, true));
    btnUnCheckAll = ToolButton(AdvVerticalPolyList6, CheckIcon(this, false));
    t->addWidget(btnToUp);
    t->addWidget(btnToDown);
    t->addWidget(ToolSeparator(AdvVerticalPolyList6));
    t->addWidget(btnRotateLeft);
    t->addWidget(btnRotateRight);
    t->addWidget(btnRotate180);
    t->addWidget(ToolSeparator(AdvVerticalPolyList6));
    t->addWidget(btnDeleteSelectImage);
    t->addWidget(ToolSeparator(AdvVerticalPolyList6));
    t->addWidget(btnCheckAll);
    t->addWidget(btnUnCheckAll);
    t->addStretch(1);
    connect(btnToUp, &QToolButton::clicked, this, &Tmain::btnToUpClick);
    connect(btnToDown, &QToolButton::clicked, this, &Tmain::btnToDownClick);
    connect(btnDeleteSelectImage, &QToolButton::clicked, this, &Tmain::DeleteImagesFromList);
    connect(btnCheckAll, &QToolButton::clicked, this, &Tmain::btnCheckAllClick);
    connect(btnUnCheckAll, &QToolButton::clicked, this, &Tmain::btnUnCheckAllClick);
    l->addWidget(AdvVerticalPolyList6);
    return Panel8;
}

void Tmain::CreateStatusBar()
{
    QStatusBar* sb = statusBar();
    sb->setObjectName(QStringLiteral("StBar"));
    sb->setFixedHeight(21 + 4);
    sb->setSizeGripEnabled(true);
    const int widths[6] = {200, 200, 150, 50, 100, 200};
    for (int i = 0; i < 6; ++i) {
        StBarPanels[i] = new QLabel(sb);
        StBarPanels[i]->setFixedWidth(widths[i]);
        if (i < 4)
            StBarPanels[i]->setAlignment(Qt::AlignCenter);
        sb->addWidget(StBarPanels[i]);
    }
    pbKontra = new QProgressBar(sb);
    pbKontra->setObjectName(QStringLiteral("pbKontra"));
    pbKontra->setFixedWidth(180);
    pbKontra->setMaximumHeight(16);
    pbKontra->setTextVisible(true);
    pbKontra->setFormat(QStringLiteral("%v / %m"));
    pbKontra->hide();
    sb->addPermanentWidget(pbKontra);
    lbCheckNewVersion = new QLabel(sb);
    lbCheckNewVersion->setObjectName(QStringLiteral("lbCheckNewVersion"));
    lbCheckNewVersion->setOpenExternalLinks(true);
    lbCheckNewVersion->hide();
    sb->addPermanentWidget(lbCheckNewVersion);
}

// ---------------------------------------------------------------------------
// Start-up and shut-down

void Tmain::ShowSettingsError(const QString& message)
{
    TMessageDlg::Show(this, TMsgDlgType::Error, message);
}

void Tmain::FormCreate()
{
    TmdVelmaroWorkValue& wv = WorkValue();
    // 1. The scanner interface is created by the scanning panel, which
    //    delivers its pages to StoreAcquiredPage.
    // 2.
    FSaveCard->cbJpgQuality->view()->setMinimumWidth(200);
    // 3.
    vaR_scan_counter = 0;
    // 4.
    wv.SetOwner(this);
    wv.SetConvertToBWThreshold(128);
    // 5. The side bar marks the card on show (the Open card) and follows
    //    every change of card; the Edit and Brush cards' controls wait for
    //    pages.
    MarkSideItem(SideItemOfCard(ActiveCard()));
    connect(CardPanel, &QStackedWidget::currentChanged, this, [this](int card) { MarkSideItem(SideItemOfCard(card)); });
    const auto pagesChanged = [this] {
        cardEdit->setEnabled(PageCount() > 0);
        cardBrush->setEnabled(PageCount() > 0);
    };
    connect(FPages, &QAbstractItemModel::rowsInserted, this, pagesChanged);
    connect(FPages, &QAbstractItemModel::rowsRemoved, this, pagesChanged);
    connect(FPages, &QAbstractItemModel::modelReset, this, pagesChanged);
    pagesChanged();
    FShortcuts = new TMainShortcuts(*this);
    // 6.
    var_ColorBrush_Flag = 0;
    // 8.
    wv.Setdictionary3(std::make_unique<TScanInfoList>());
    // 9. and 10. Undo limit, the brush and its card.
    FEditing->Startup();
    fInitialized = true;
    // 11.
    wv.SetSaveShowCountPageText(QStringLiteral("pages"));
    // 12. Settings problems are shown with the file and the reason; the
    //     program goes on with defaults.
    try {
        wv.SetPathDefault();
    } catch (const EVelmaroError& e) {
        ShowSettingsError(QString::fromUtf8(e.what()));
    }
    try {
        wv.Load_Option();
    } catch (const EVelmaroError& e) {
        ShowSettingsError(QString::fromUtf8(e.what()));
    }
    // 13. A missing language file leaves the built-in English texts.
    LoadDefaultLocalize();
    LoadLanguage(wv.CurLang());
    TQtTranslations::Apply(wv.CurLang());
    // 14.
    GoLocalize();
    TMessageDlg::ChangeStandartMessage();
    // 15.
    wv.SetfrmMainCaption(wv.AppName());
    setWindowTitle(wv.frmMainCaption());
    // 16.
    LoadOption();
    FSaveCard->ReadSaveAs();
    TMessageDlg::ChangeStandartMessage();
    // 17.
    TVelmaroWorkValue::ClearFolderImage(wv.Path_Tmp());
    // 18.
    ImageEnView1->Clear();
    btnFitToWidth->setChecked(false);
    btnFitToHeight->setChecked(true);
    btnFitToHeightClick();

    FThumbs = new TThumbnailLoader(this);
    connect(FThumbs, &TThumbnailLoader::ThumbnailReady, this, &Tmain::OnThumbnailReady);
    connect(FThumbs, &TThumbnailLoader::ThumbnailFailed, this, &Tmain::OnThumbnailFailed);
    connect(FThumbs, &TThumbnailLoader::ThumbnailDamaged, this, &Tmain::OnThumbnailDamaged);
    connect(FThumbs, &TThumbnailLoader::Progress, this, &Tmain::OnThumbnailProgress);
    connect(FThumbs, &TThumbnailLoader::Finished, this, [this] {
        if (!FOpening)
            FOpenErrors.Flush(this);
    });
    // Last: the status bar's new-version link, and the check when it is on.
    FNewVersionFooter = new TNewVersionFooter(wv, StBarPanels[5], lbCheckNewVersion, this);
    FNewVersionFooter->StartCheck();
}

void Tmain::FormDestroy()
{
    if (FDestroyed)
        return;
    FDestroyed = true;
    // Running thumbnail work ends before the records go.
    delete FThumbs;
    FThumbs = nullptr;
    TmdVelmaroWorkValue& wv = WorkValue();
    // 1.
    FSaveCard->WriteSaveAs();
    // 2.
    wv.Setdictionary3(nullptr);
    // 4.
    TVelmaroWorkValue::ClearFolderImage(wv.Path_Tmp());
    TVelmaroWorkValue::ClearFolderImage(wv.Path_ScanDocs());
    wv.SetOwner(nullptr);
}

void Tmain::LoadOption()
{
    FSaveCard->LoadOption();
    FScanCard->LoadOption();
    FEditing->LoadOption();
}

QString Tmain::GetMyDoc()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void Tmain::GoLocalize()
{
    const char* sideKeys[] = {"wdgItemClear", "wdgItemOpen", "wdgItemScan", "wdgItemEdit", "wdgItemBrush",
                              "wdgItemSave",  nullptr,       "wdgItemAbout", "wdgItemOption"};
    for (int i = 0; i < int(std::size(sideKeys)); ++i)
        if (sideKeys[i])
            AdvVerticalPolyList2->item(i)->setText(LocalizeText(sideKeys[i]));
    seOpen->setText(LocalizeText("seOpen"));
    itOpenBrowser->setText(LocalizeText("itOpenBrowser"));
    seScan->setText(LocalizeText("seScan"));
    FScanCard->GoLocalize();
    seEdit->setText(LocalizeText("seEdit"));
    seBrush->setText(LocalizeText("seBrush"));
    FEditing->GoLocalize();
    FSaveCard->GoLocalize();
    const std::pair<QToolButton*, const char*> hints[] = {
        {btnToUp, "btnToUp"},
        {btnToDown, "btnToDown"},
        {btnRotateLeft, "btnRotateLeft"},
        {btnRotateRight, "btnRotateRight"},
        {btnRotate180, "btnRotate180"},
        {btnCheckAll, "btnCheckAll"},
        {btnUnCheckAll, "btnUnCheckAll"},
        {btnDeleteSelectImage, "btnDeleteSelectImage"},
    };
    for (const auto& [button, key] : hints)
        button->setToolTip(LocalizeText(key));
    btnFitToHeight->setText(LocalizeText("btnFitToHeight"));
    btnFitToWidth->setText(LocalizeText("btnFitToWidth"));
    btnZoomMinus->setToolTip(LocalizeText("btnZoomMinus"));
    btnZoomPlus->setToolTip(LocalizeText("btnZoomPlus"));
    btnZoom100->setToolTip(LocalizeText("btnZoom100"));
    seZoom->setToolTip(LocalizeText("seZoom"));
    if (FShortcuts)
        FShortcuts->Localize();
}

void Tmain::RefreshGoLocalize()
{
    LoadDefaultLocalize();
    LoadLanguage(WorkValue().CurLang());
    GoLocalize();
}

bool Tmain::event(QEvent* e)
{
    if (e->type() == ReLocalizeEvent) {
        RefreshGoLocalize();
        e->accept();
        return true;
    }
    if (e->type() == QEvent::WindowActivate && FScanCard)
        FScanCard->RefreshSourceInfo();
    return QMainWindow::event(e);
}

void Tmain::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    const QScopedValueRollback<bool> g(no_refre, true);
    GetCurrentZoom();
}

// ---------------------------------------------------------------------------
// Navigation

void Tmain::MarkSideItem(int item)
{
    FMarkedSideItem = item;
    const QSignalBlocker block(AdvVerticalPolyList2);
    AdvVerticalPolyList2->setCurrentRow(item, QItemSelectionModel::ClearAndSelect);
}

int Tmain::MarkedSideItem() const
{
    return FMarkedSideItem;
}

int Tmain::ActiveCard() const
{
    return CardPanel->currentIndex();
}

int Tmain::SideItemOfCard(int card)
{
    switch (card) {
    case CardScan: return ItemScan;
    case CardSave: return ItemSave;
    case CardEdit: return ItemEdit;
    case CardBrush: return ItemBrush;
    default: return ItemOpen;
    }
}

void Tmain::SideItemClicked(QListWidgetItem* item)
{
    const int row = AdvVerticalPolyList2->row(item);
    switch (row) {
    case ItemClear: wdgItemClearItemClick(); break;
    case ItemAbout: wdgItemAboutItemClick(); break;
    case ItemOption: wdgItemOptionItemClick(); break;
    case ItemOpen: MarkSideItem(row); wdgItemOpenItemSelect(); break;
    case ItemScan: MarkSideItem(row); wdgItemScanItemSelect(); break;
    case ItemEdit: MarkSideItem(row); wdgItemEditItemSelect(); break;
    case ItemBrush: MarkSideItem(row); wdgItemBrushItemSelect(); break;
    case ItemSave: MarkSideItem(row); wdgItemSaveItemSelect(); break;
    default: break;
    }
    // Whatever the item did (or refused without pages), the mark names the
    // card on show.
    MarkSideItem(SideItemOfCard(ActiveCard()));
}

void Tmain::wdgItemOpenItemSelect()
{
    CardPanel->setCurrentIndex(CardOpenFile);
    EnterEditMode();
}

void Tmain::wdgItemScanItemSelect()
{
    CardPanel->setCurrentIndex(CardScan);
    EnterEditMode();
}

void Tmain::wdgItemEditItemSelect()
{
    if (PageCount() == 0)
        return;
    CardPanel->setCurrentIndex(CardEdit);
    EnterEditMode();
}

void Tmain::wdgItemBrushItemSelect()
{
    if (PageCount() == 0 || ImageEnView1->LayersCount() < 2)
        return;
    CardPanel->setCurrentIndex(CardBrush);
    EnterBrushMode();
}

void Tmain::wdgItemSaveItemSelect()
{
    if (PageCount() == 0)
        return;
    CardPanel->setCurrentIndex(CardSave);
    FSaveCard->FullDropDownItem1Change();
    EnterSaveMode();
}

// ---------------------------------------------------------------------------
// What the save card asks of the window

bool Tmain::PageViewHasPage() const
{
    return ImageEnView1->HasPage();
}

std::vector<int> Tmain::CheckedPageTags() const
{
    const QList<int> tags = FPages->CheckedTags();
    return std::vector<int>(tags.begin(), tags.end());
}

bool Tmain::CropEnabled() const
{
    return FEditing->CropOn();
}

void Tmain::RefreshSavePreview()
{
    ImageEnView1->viewport()->update();
}

void Tmain::ApplyScanPanelSettings(const TScanPanelSettings& settings)
{
    FScanSettings = settings;
    FScanCard->ApplyPanelSettings(settings);
}

TScanPanelSettings Tmain::ScanPanelSettings() const
{
    return FScanCard->PanelSettings();
}

void Tmain::PagesSaved()
{
    // The export wrote the checked pages.
    FUnsaved->MarkSaved(WorkValue(), FPages->CheckedTags());
}

// ---------------------------------------------------------------------------
// Scanning

bool Tmain::ScanRunning() const
{
    return FScanCard && FScanCard->ScanRunning();
}

bool Tmain::PageOperationsAllowed() const
{
    return !ScanRunning();
}

void Tmain::BlockPageOperations(bool blocked)
{
    // Pages keep arriving in the list and can be looked at; nothing can
    // change them or the list's order until the scan has ended.
    for (QWidget* w : {static_cast<QWidget*>(AdvVerticalPolyList2), AdvVerticalPolyList6,
                       static_cast<QWidget*>(ImageEnView1), Panel12, static_cast<QWidget*>(itOpenBrowser),
                       static_cast<QWidget*>(FScanCard->btnPreview), static_cast<QWidget*>(FScanCard->btnitemcurscannerButton)})
        w->setEnabled(!blocked);
    ImageEnMView1->setDragDropMode(blocked ? QAbstractItemView::NoDragDrop : QAbstractItemView::DragDrop);
    setAcceptDrops(!blocked);
}

bool Tmain::AskToKeepUnsavedPages()
{
    if (FUnsaved->Unsaved(WorkValue(), PageTags()).isEmpty())
        return true;
    switch (TMessageDlg::Show(this, TMsgDlgType::Confirmation, LocalizeText(QStringLiteral("UnsavedScannedPages")),
                              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel)) {
    case QMessageBox::Discard: return true;
    case QMessageBox::Save:
        // Only a save that wrote every such page lets the caller go on.
        if (PageCount() > 0 && ActiveCard() != CardSave)
            wdgItemSaveItemSelect();
        FSaveCard->btnSaveClick();
        return FUnsaved->Unsaved(WorkValue(), PageTags()).isEmpty();
    default: return false;
    }
}

void Tmain::closeEvent(QCloseEvent* e)
{
    if (ScanRunning()) {
        // The scan stops first; closing is asked for again afterwards.
        if (TMessageDlg::Confirm(this, QStringLiteral("ScanRunningCancel")))
            FScanCard->CancelScan();
        e->ignore();
        return;
    }
    if (!AskToKeepUnsavedPages()) {
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
}

void Tmain::ShowError(QWidget* parent, const QString& key, const QString& detail)
{
    TMessageDlg::Error(parent ? parent : this, key, detail);
}

void Tmain::wdgItemAboutItemClick()
{
    TfrmAbout about(WorkValue(), this);
    about.exec();
}

void Tmain::wdgItemOptionItemClick()
{
    TfrmOptions options(WorkValue(), this);
    options.exec();
}
