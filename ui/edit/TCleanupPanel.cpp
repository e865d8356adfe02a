#include "TCleanupPanel.h"

#include "TLocalizer.h"
#include "TPageCleanup.h"
#include "TPageListModel.h"
#include "TPageUndoHistory.h"
#include "TPageView.h"
#include "TmdVelmaroWorkValue.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

template <class T>
T* Named(const char* name, QWidget* parent)
{
    auto* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

TCleanupPanel::TCleanupPanel(TEditHost host, TPageCleanup& cleanup, TPageUndoHistory& history,
                             std::function<void()> undo, QWidget* parent)
    : QWidget(parent)
    , FHost(std::move(host))
    , FCleanup(cleanup)
    , FHistory(history)
    , FUndo(std::move(undo))
{
    setObjectName(QStringLiteral("TCleanupPanel"));
    hiCleanup = Named<QLabel>("hiCleanup", this);
    hiCleanup->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: #33475b; }"));
    chkCleanDeskew = Named<QCheckBox>("chkCleanDeskew", this);
    chkCleanUpright = Named<QCheckBox>("chkCleanUpright", this);
    chkCleanBlank = Named<QCheckBox>("chkCleanBlank", this);
    btnCleanSelected = Named<QPushButton>("btnCleanSelected", this);
    btnCleanAll = Named<QPushButton>("btnCleanAll", this);
    btnCleanUndo = Named<QPushButton>("btnCleanUndo", this);

    auto* l = new QVBoxLayout(this);
    // Set apart from the brightness and contrast rows above.
    l->setContentsMargins(0, 6, 0, 0);
    l->setSpacing(4);
    l->addWidget(hiCleanup);
    l->addWidget(chkCleanDeskew);
    l->addWidget(chkCleanUpright);
    l->addWidget(chkCleanBlank);
    auto* run = new QHBoxLayout;
    run->setSpacing(6);
    run->addWidget(btnCleanSelected);
    run->addWidget(btnCleanAll);
    l->addLayout(run);
    l->addWidget(btnCleanUndo);

    const TCleanupChoice design;
    chkCleanDeskew->setChecked(design.Deskew);
    chkCleanUpright->setChecked(design.Upright);
    chkCleanBlank->setChecked(design.FlagBlank);
    for (QCheckBox* c : {chkCleanDeskew, chkCleanUpright, chkCleanBlank})
        connect(c, &QCheckBox::toggled, this, &TCleanupPanel::ChoiceChanged);
    connect(btnCleanSelected, &QPushButton::clicked, this, &TCleanupPanel::btnCleanSelectedClick);
    connect(btnCleanAll, &QPushButton::clicked, this, &TCleanupPanel::btnCleanAllClick);
    connect(btnCleanUndo, &QPushButton::clicked, this, &TCleanupPanel::btnCleanUndoClick);
    TPageView& view = FHost.View();
    connect(&view, &TPageView::ImageChanged, this, &TCleanupPanel::RefreshButtons);
    connect(&view, &TPageView::PageReplaced, this, &TCleanupPanel::RefreshButtons);
    RefreshButtons();
    GoLocalize();
}

void TCleanupPanel::GoLocalize()
{
    hiCleanup->setText(LocalizeText(QStringLiteral("hiCleanup")));
    chkCleanDeskew->setText(LocalizeText(QStringLiteral("chkCleanDeskew")));
    chkCleanUpright->setText(LocalizeText(QStringLiteral("chkCleanUpright")));
    chkCleanBlank->setText(LocalizeText(QStringLiteral("chkCleanBlank")));
    btnCleanSelected->setText(LocalizeText(QStringLiteral("btnCleanSelected")));
    btnCleanAll->setText(LocalizeText(QStringLiteral("btnCleanAll")));
    btnCleanUndo->setText(LocalizeText(QStringLiteral("itmUndo")));
}

void TCleanupPanel::LoadOption()
{
    const TCleanupChoice c = TCleanupChoice::Load(FHost.WorkValue().paramsINI());
    const QSignalBlocker b1(chkCleanDeskew), b2(chkCleanUpright), b3(chkCleanBlank);
    chkCleanDeskew->setChecked(c.Deskew);
    chkCleanUpright->setChecked(c.Upright);
    chkCleanBlank->setChecked(c.FlagBlank);
    RefreshButtons();
}

TCleanupChoice TCleanupPanel::Choice() const
{
    TCleanupChoice c;
    c.Deskew = chkCleanDeskew->isChecked();
    c.Upright = chkCleanUpright->isChecked();
    c.FlagBlank = chkCleanBlank->isChecked();
    return c;
}

void TCleanupPanel::ChoiceChanged()
{
    Choice().Store(FHost.WorkValue().paramsINI());
    RefreshButtons();
}

void TCleanupPanel::RefreshButtons()
{
    const bool any = Choice().Any();
    btnCleanSelected->setEnabled(any);
    btnCleanAll->setEnabled(any);
    btnCleanUndo->setEnabled(FHistory.CanUndo());
}

void TCleanupPanel::btnCleanSelectedClick()
{
    QList<int> rows = FHost.SelectedRows();
    if (rows.isEmpty() && FHost.SelectedRow() >= 0)
        rows = {FHost.SelectedRow()};
    FCleanup.Run(rows, Choice());
    RefreshButtons();
}

void TCleanupPanel::btnCleanAllClick()
{
    QList<int> rows;
    for (int row = 0; row < FHost.Pages().Count(); ++row)
        rows.append(row);
    FCleanup.Run(rows, Choice());
    RefreshButtons();
}

void TCleanupPanel::btnCleanUndoClick()
{
    FUndo();
    RefreshButtons();
}
