#include "TEditCard.h"

#include "TLocalizer.h"
#include "TPageListModel.h"
#include "TPageView.h"
#include "TScanInfo.h"
#include "TScanInfoList.h"
#include "TmdVelmaroWorkValue.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Values shown until the first page replaces them.
constexpr int kDesignBrightness = 125;
constexpr int kDesignContrast = 100;

template <class T>
T* Named(const char* name, QWidget* parent)
{
    auto* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

constexpr int kSpinWidth = 64;

} // namespace

TEditCard::TEditCard(TEditHost host, QWidget* parent)
    : QWidget(parent)
    , FHost(std::move(host))
{
    setObjectName(QStringLiteral("TEditCard"));
    chkitemCrop = Named<QCheckBox>("chkitemCrop", this);
    hiBrightness = Named<QLabel>("hiBrightness", this);
    tbBrightness = Named<QSlider>("tbBrightness", this);
    seBrightness = Named<QSpinBox>("seBrightness", this);
    hiContrast = Named<QLabel>("hiContrast", this);
    tbContrast = Named<QSlider>("tbContrast", this);
    seContrast = Named<QSpinBox>("seContrast", this);
    hiOperation = Named<QLabel>("hiOperation", this);
    btnApplyToAll = Named<QPushButton>("btnApplyToAll", this);
    FBrightness = TSliderSpinPair(tbBrightness, seBrightness, QStringLiteral("tbBrightness"),
                                  QStringLiteral("seBrightness"));
    FContrast = TSliderSpinPair(tbContrast, seContrast, QStringLiteral("tbContrast"), QStringLiteral("seContrast"));
    FBrightness.Setup(BrightnessMin, BrightnessMax, kDesignBrightness, kSpinWidth);
    FContrast.Setup(ContrastMin, ContrastMax, kDesignContrast, kSpinWidth);
    for (QLabel* header : {hiBrightness, hiContrast, hiOperation})
        header->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: #33475b; }"));

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(12, 4, 12, 4);
    l->setSpacing(6);
    l->addWidget(chkitemCrop);
    l->addSpacing(6);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->addWidget(hiBrightness, 0, 0, 1, 2);
    grid->addWidget(tbBrightness, 1, 0);
    grid->addWidget(seBrightness, 1, 1);
    grid->addWidget(hiContrast, 2, 0, 1, 2);
    grid->addWidget(tbContrast, 3, 0);
    grid->addWidget(seContrast, 3, 1);
    grid->setColumnStretch(0, 1);
    l->addLayout(grid);
    l->addSpacing(6);
    l->addWidget(hiOperation);
    l->addWidget(btnApplyToAll);

    connect(chkitemCrop, &QCheckBox::toggled, this, &TEditCard::CropToggled);
    FBrightness.Connect(this, [this] { tbBrightnessChange(); }, [this] { seBrightnessChange(); });
    FContrast.Connect(this, [this] { tbContrastChange(); }, [this] { seContrastChange(); });
    connect(btnApplyToAll, &QPushButton::clicked, this, &TEditCard::btnApplyToAllClick);
    GoLocalize();
}

void TEditCard::seBrightnessChange() { EditControlChange(QStringLiteral("seBrightness")); }
void TEditCard::tbBrightnessChange() { EditControlChange(QStringLiteral("tbBrightness")); }
void TEditCard::seContrastChange() { EditControlChange(QStringLiteral("seContrast")); }
void TEditCard::tbContrastChange() { EditControlChange(QStringLiteral("tbContrast")); }

void TEditCard::EditControlChange(const QString& name)
{
    TSliderSpinPair::Changed(
        FHost, name, [this](const QString& n) { RefreEdit(n); }, [this] { FHost.View().viewport()->update(); });
}

void TEditCard::GoLocalize()
{
    chkitemCrop->setText(LocalizeText(QStringLiteral("chkitemCrop")));
    hiBrightness->setText(LocalizeText(QStringLiteral("hiBrightness")));
    hiContrast->setText(LocalizeText(QStringLiteral("hiContrast")));
    hiOperation->setText(LocalizeText(QStringLiteral("hiOperation")));
    btnApplyToAll->setText(LocalizeText(QStringLiteral("tiSetForAll")));
}

int TEditCard::Contrast() const { return seContrast->value(); }
int TEditCard::Brightness() const { return seBrightness->value(); }

void TEditCard::PageShown(const TScanInfo& r)
{
    {
        const QScopedValueRollback<bool> g(FHost.NoRefre(), true);
        FContrast.Show(r.Contrast());
        FBrightness.Show(r.Brightness());
    }
    FHost.WorkValue().SetcurBrightness(r.Brightness());
    FHost.WorkValue().SetcurContrast(r.Contrast());
}

void TEditCard::RefreEdit(const QString& name)
{
    TPageView& view = FHost.View();
    const int row = FHost.SelectedRow();
    if (view.LayersCount() < 2 || row < 0)
        return;
    const QScopedValueRollback<bool> g(FHost.NoRefre(), true);
    TScanInfo& page = FHost.RecordOfRow(row);
    if (const std::optional<int> contrast = FContrast.Follow(name))
        page.SetContrast(*contrast);
    else if (const std::optional<int> brightness = FBrightness.Follow(name))
        page.SetBrightness(*brightness);
    page.SetContrastBrightnessZERRO(seContrast->value() != 0 || seBrightness->value() != 0 ? 1 : 0);
    view.viewport()->update();
}

void TEditCard::btnApplyToAllClick()
{
    // Only the pages in the list: records of deleted pages stay as they were.
    if (FHost.View().LayersCount() < 2)
        return;
    TScanInfoList& records = *FHost.WorkValue().dictionary3();
    const int c = seContrast->value(), b = seBrightness->value();
    for (int tag : FHost.Pages().Tags()) {
        TScanInfo& r = records.Items(tag);
        r.SetContrast(c);
        r.SetBrightness(b);
        r.SetContrastBrightnessZERRO(c != 0 || b != 0 ? 1 : 0);
    }
}
