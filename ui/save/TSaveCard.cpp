#include "TSaveCard.h"

#include "ISaveCardHost.h"
#include "TFormatItemDelegate.h"
#include "TSaveSettingsKeys.h"
#include "TfrmSaveAs.h"

#include <TIOPDFPaperSize.h>
#include <TLocalizer.h>
#include <TOcrLanguages.h>
#include <TmdVelmaroWorkValue.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

QLabel* Heading(const QString& name, QWidget* parent, bool big)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    if (big)
        f.setPointSizeF(f.pointSizeF() * 1.3);
    l->setFont(f);
    return l;
}

template <class W>
W* Named(const char* name, QWidget* parent)
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// A row of the option panel: its label above its control(s).
QWidget* OptionRow(QWidget* parent, QLabel* label, std::initializer_list<QWidget*> controls)
{
    auto* row = new QWidget(parent);
    auto* v = new QVBoxLayout(row);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(3);
    if (label) {
        label->setParent(row);
        v->addWidget(label);
    }
    auto* h = new QHBoxLayout;
    h->setSpacing(6);
    for (QWidget* c : controls) {
        c->setParent(row);
        h->addWidget(c, c->sizePolicy().horizontalStretch());
    }
    v->addLayout(h);
    return row;
}

} // namespace

TSaveCard::TSaveCard(TmdVelmaroWorkValue& workValue, QWidget* parent)
    : QWidget(parent), FWV(workValue), FModel(workValue)
{
    setObjectName(QStringLiteral("cardSave"));
    FModel.OnPreviewChanged = [this] {
        if (FHost)
            FHost->RefreshSavePreview();
    };

    seSaveAs = Heading(QStringLiteral("seSaveAs"), this, true);
    seSaveAs->setText(QStringLiteral("Save As"));

    fddSaveAS = Named<QComboBox>("fddSaveAS", this);
    fddSaveAS->setItemDelegate(new TFormatItemDelegate(fddSaveAS));
    for (int i = 0; i < TSaveOptionLists::FormatCount; ++i) {
        const auto f = static_cast<TSaveFormat>(i);
        fddSaveAS->addItem(TSaveOptionLists::FormatCaption(f));
        fddSaveAS->setItemData(i, TSaveOptionLists::FormatPattern(f), TFormatItemDelegate::PatternRole);
        fddSaveAS->setItemData(i, QStringLiteral("Image format"), TFormatItemDelegate::DescriptionRole);
    }
    fddSaveAS->setCurrentIndex(-1);

    giImageOption = Heading(QStringLiteral("giImageOption"), this, false);
    giImageOption->setText(QStringLiteral("Image option"));

    lbColor = Named<QLabel>("lbColor", this);
    lbColor->setText(QStringLiteral("Color:"));
    cmbSaveColor = Named<QComboBox>("cmbSaveColor", this);
    for (int i = 0; i < TSaveOptionLists::ColorCount; ++i)
        cmbSaveColor->addItem(TSaveOptionLists::ColorText(i));
    cmbSaveColor->setCurrentIndex(-1);

    lbThreshold = Named<QLabel>("lbThreshold", this);
    lbThreshold->setText(QStringLiteral("Threshold:"));
    tbThreshold = Named<QSlider>("tbThreshold", this);
    tbThreshold->setOrientation(Qt::Horizontal);
    tbThreshold->setRange(0, 255);
    tbThreshold->setPageStep(16);
    QSizePolicy stretch = tbThreshold->sizePolicy();
    stretch.setHorizontalStretch(1);
    tbThreshold->setSizePolicy(stretch);
    seThreshold = Named<QSpinBox>("seThreshold", this);
    seThreshold->setRange(0, 255);
    cbSaveAdaptiveBW = Named<QCheckBox>("cbSaveAdaptiveBW", this);
    cbSaveAdaptiveBW->setText(QStringLiteral("Adaptive (follows the paper)"));

    lbResolution = Named<QLabel>("lbResolution", this);
    lbResolution->setText(QStringLiteral("Resolution:"));
    cmbSaveDPI = Named<QComboBox>("cmbSaveDPI", this);
    for (int i = 0; i < TSaveOptionLists::DpiCount(); ++i)
        cmbSaveDPI->addItem(TSaveOptionLists::DpiText(i));

    lbComression = Named<QLabel>("lbComression", this);
    lbComression->setText(QStringLiteral("Comression:"));
    cmbSaveCompression = Named<QComboBox>("cmbSaveCompression", this);

    lbPaperSize = Named<QLabel>("lbPaperSize", this);
    lbPaperSize->setText(QStringLiteral("Paper size:"));
    cmbSavePaperSize = Named<QComboBox>("cmbSavePaperSize", this);
    cmbSavePaperSize->setMaxVisibleItems(13);

    cbSaveMiltiPagePDF = Named<QCheckBox>("cbSaveMiltiPagePDF", this);
    cbSaveMiltiPagePDF->setText(QStringLiteral("Save all pages in the same multipage file"));

    // No string-table key names this label; it keeps its design text.
    lbQuality = Named<QLabel>("lbQuality", this);
    lbQuality->setText(QStringLiteral("Quality:"));
    cbJpgQuality = Named<QComboBox>("cbJpgQuality", this);
    for (int i = 0; i < TSaveOptionLists::QualityCount; ++i)
        cbJpgQuality->addItem(QString());
    cbJpgQuality->view()->setMinimumWidth(200);

    cbSaveOcr = Named<QCheckBox>("cbSaveOcr", this);
    cbSaveOcr->setText(QStringLiteral("Make text searchable (OCR)"));
    lbOcrLanguages = Named<QLabel>("lbOcrLanguages", this);
    lbOcrLanguages->setText(QStringLiteral("Text languages:"));
    lstOcrLanguages = Named<QListWidget>("lstOcrLanguages", this);
    QStringList languages;
    for (const std::string& code : TOcrLanguages::Installed())
        languages << QString::fromStdString(code);
    FModel.SetOcrLanguageItems(languages);
    for (const QString& code : languages) {
        auto* item = new QListWidgetItem(code, lstOcrLanguages);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // A few rows show; more scroll.
    lstOcrLanguages->setFixedHeight(lstOcrLanguages->fontMetrics().height() * 4 + 12);

    btnSave = Named<QPushButton>("btnSave", this);
    btnSave->setText(QStringLiteral("Save"));
    btnSave->setMinimumHeight(32);

    FRows[static_cast<int>(TSaveRow::Color)] = OptionRow(this, lbColor, {cmbSaveColor});
    FRows[static_cast<int>(TSaveRow::Threshold)] = OptionRow(this, lbThreshold, {tbThreshold, seThreshold});
    cbSaveAdaptiveBW->setParent(Row(TSaveRow::Threshold));
    Row(TSaveRow::Threshold)->layout()->addWidget(cbSaveAdaptiveBW);
    FRows[static_cast<int>(TSaveRow::Resolution)] = OptionRow(this, lbResolution, {cmbSaveDPI});
    FRows[static_cast<int>(TSaveRow::Compression)] = OptionRow(this, lbComression, {cmbSaveCompression});
    FRows[static_cast<int>(TSaveRow::PaperSize)] = OptionRow(this, lbPaperSize, {cmbSavePaperSize});
    FRows[static_cast<int>(TSaveRow::OneFile)] = OptionRow(this, nullptr, {cbSaveMiltiPagePDF});
    FRows[static_cast<int>(TSaveRow::Quality)] = OptionRow(this, lbQuality, {cbJpgQuality});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(seSaveAs);
    layout->addWidget(fddSaveAS);
    layout->addSpacing(6);
    layout->addWidget(giImageOption);
    for (QWidget* row : FRows)
        layout->addWidget(row);
    layout->addWidget(OptionRow(this, nullptr, {cbSaveOcr}));
    layout->addWidget(OptionRow(this, lbOcrLanguages, {lstOcrLanguages}));
    layout->addSpacing(6);
    layout->addWidget(btnSave);
    layout->addStretch(1);

    // User changes go to the model; SyncControls then shows its new state.
    auto follow = [this](auto handler) {
        return [this, handler](auto value) {
            if (FSyncing)
                return;
            handler(value);
            SyncControls();
        };
    };
    connect(fddSaveAS, &QComboBox::currentIndexChanged, this, follow([this](int i) {
                if (i >= 0)
                    FModel.SelectFormat(static_cast<TSaveFormat>(i));
            }));
    connect(cmbSaveColor, &QComboBox::currentIndexChanged, this, follow([this](int i) { FModel.cmbSaveColorChange(i); }));
    connect(cmbSaveCompression, &QComboBox::currentIndexChanged, this,
            follow([this](int i) { FModel.cmbSaveCompressionChange(i); }));
    connect(cmbSaveDPI, &QComboBox::currentIndexChanged, this, follow([this](int i) { FModel.cmbSaveDPIChange(i); }));
    connect(cmbSavePaperSize, &QComboBox::currentIndexChanged, this,
            follow([this](int i) { FModel.cmbSavePaperSizeChange(i); }));
    connect(cbJpgQuality, &QComboBox::currentIndexChanged, this, follow([this](int i) { FModel.cbJpgQualityChange(i); }));
    connect(cbSaveMiltiPagePDF, &QCheckBox::toggled, this,
            follow([this](bool on) { FModel.cbSaveMiltiPagePDFClick(on); }));
    connect(tbThreshold, &QSlider::valueChanged, this, follow([this](int v) { FModel.ThresholdChange(v); }));
    connect(seThreshold, &QSpinBox::valueChanged, this, follow([this](int v) { FModel.ThresholdChange(v); }));
    connect(cbSaveAdaptiveBW, &QCheckBox::toggled, this,
            follow([this](bool on) { FModel.cbSaveAdaptiveBWClick(on); }));
    connect(cbSaveOcr, &QCheckBox::toggled, this, follow([this](bool on) { FModel.cbSaveOcrClick(on); }));
    connect(lstOcrLanguages, &QListWidget::itemChanged, this, follow([this](QListWidgetItem* item) {
                FModel.lstOcrLanguagesClick(lstOcrLanguages->row(item), item->checkState() == Qt::Checked);
            }));
    connect(btnSave, &QPushButton::clicked, this, &TSaveCard::btnSaveClick);

    // The paper sizes the PDF writer knows, by name, in its order.
    QStringList papers;
    for (const TIOPDFPaperSizeInfo& p : PDFPaperSizes())
        papers << QString::fromLatin1(p.Name);
    FModel.SetPaperItems(papers);
    SyncControls();
}

TSaveCard::~TSaveCard() = default;

void TSaveCard::GoLocalize()
{
    // Lists keep their selection while their texts change, and no handler runs.
    FSyncing = true;
    seSaveAs->setText(LocalizeText(QStringLiteral("seSaveAs")));
    giImageOption->setText(LocalizeText(QStringLiteral("giImageOption")));
    lbResolution->setText(LocalizeText(QStringLiteral("lbResolution")));
    lbColor->setText(LocalizeText(QStringLiteral("lbColor")));
    lbPaperSize->setText(LocalizeText(QStringLiteral("lbPaperSize")));
    lbComression->setText(LocalizeText(QStringLiteral("lbComression")));
    cbSaveMiltiPagePDF->setText(LocalizeText(QStringLiteral("cbSaveMiltiPagePDF")));
    lbThreshold->setText(LocalizeText(QStringLiteral("lbThreshold")));
    btnSave->setText(LocalizeText(QStringLiteral("btnSave")));
    cbSaveAdaptiveBW->setText(LocalizeText(QStringLiteral("cbSaveAdaptiveBW")));
    cbSaveOcr->setText(LocalizeText(QStringLiteral("cbSaveOcr")));
    lbOcrLanguages->setText(LocalizeText(QStringLiteral("lbOcrLanguages")));
    const QString description = LocalizeText(QStringLiteral("descriptionImageFormat"));
    for (int i = 0; i < fddSaveAS->count(); ++i)
        fddSaveAS->setItemData(i, description, TFormatItemDelegate::DescriptionRole);
    for (int i = 0; i < TSaveOptionLists::ColorCount; ++i)
        cmbSaveColor->setItemText(i, LocalizeText(TSaveOptionLists::ColorKey(i)));
    const int quality = cbJpgQuality->currentIndex();
    cbJpgQuality->clear();
    for (int i = 0; i < TSaveOptionLists::QualityCount; ++i)
        cbJpgQuality->addItem(LocalizeText(TSaveOptionLists::QualityKey(i)));
    cbJpgQuality->setCurrentIndex(quality);
    FSyncing = false;
}

void TSaveCard::LoadOption()
{
    FModel.LoadOption();
    SyncControls();
}

void TSaveCard::ReadSaveAs()
{
    const TScanPanelSettings scan = FModel.ReadSaveAs();
    if (FHost)
        FHost->ApplyScanPanelSettings(scan);
    SyncControls();
}

void TSaveCard::WriteSaveAs()
{
    // Without a scan card the stored scan keys are written back as they are.
    TScanPanelSettings scan = FHost ? FHost->ScanPanelSettings() : TSaveSettingsKeys::ReadScanKeys(FWV);
    FModel.WriteSaveAs(scan);
}

void TSaveCard::UpdateSaveAs()
{
    FModel.UpdateSaveAs();
    SyncControls();
}

void TSaveCard::RefreSaveAs() { FModel.RefreSaveAs(); }

void TSaveCard::FullDropDownItem1Change() { FModel.FullDropDownItem1Change(); }

void TSaveCard::btnSaveClick()
{
    if (!FHost || !FHost->PageViewHasPage() || FHost->CheckedPageCount() <= 0)
        return;
    if (!FModel.OcrChoiceComplete()) {
        FHost->ShowError(this, QStringLiteral("OcrNoLanguageChosen"), QString());
        return;
    }
    TfrmSaveAs dialog(FWV, *FHost, FModel, window());
    dialog.exec();
}

void TSaveCard::SyncControls()
{
    const bool was = FSyncing;
    FSyncing = true;
    const auto format = FModel.Format();
    fddSaveAS->setCurrentIndex(format ? static_cast<int>(*format) : -1);
    for (int r = 0; r < SaveRowCount; ++r)
        FRows[r]->setVisible(format && FModel.RowVisible(static_cast<TSaveRow>(r)));
    cmbSaveColor->setCurrentIndex(FModel.ColorIndex());
    QStringList items;
    for (const QString& item : FModel.CompressionItems())
        items << TSaveOptionLists::CompressionDisplayText(item);
    QStringList shown;
    for (int i = 0; i < cmbSaveCompression->count(); ++i)
        shown << cmbSaveCompression->itemText(i);
    if (shown != items) {
        cmbSaveCompression->clear();
        cmbSaveCompression->addItems(items);
    }
    cmbSaveCompression->setCurrentIndex(FModel.CompressionIndex());
    cmbSaveDPI->setCurrentIndex(FModel.DpiIndex());
    shown.clear();
    for (int i = 0; i < cmbSavePaperSize->count(); ++i)
        shown << cmbSavePaperSize->itemText(i);
    if (shown != FModel.PaperItems()) {
        cmbSavePaperSize->clear();
        cmbSavePaperSize->addItems(FModel.PaperItems());
    }
    cmbSavePaperSize->setCurrentIndex(FModel.PaperIndex());
    cbSaveMiltiPagePDF->setChecked(FModel.MultiPage());
    cbJpgQuality->setCurrentIndex(FModel.QualityIndex());
    tbThreshold->setValue(FModel.Threshold());
    seThreshold->setValue(FModel.Threshold());
    // The fixed threshold is unused while the adaptive one is chosen.
    cbSaveAdaptiveBW->setChecked(FModel.AdaptiveBW());
    tbThreshold->setEnabled(!FModel.AdaptiveBW());
    seThreshold->setEnabled(!FModel.AdaptiveBW());
    cbSaveOcr->setEnabled(FModel.OcrEnabled());
    cbSaveOcr->setChecked(FModel.Ocr());
    lbOcrLanguages->setEnabled(FModel.OcrEnabled() && FModel.Ocr());
    lstOcrLanguages->setEnabled(FModel.OcrEnabled() && FModel.Ocr());
    for (int i = 0; i < lstOcrLanguages->count(); ++i)
        lstOcrLanguages->item(i)->setCheckState(FModel.OcrLanguageChecked(i) ? Qt::Checked : Qt::Unchecked);
    FSyncing = was;
}
