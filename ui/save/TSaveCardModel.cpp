/*
 * Keeps the save card's state and moves it between the controls, the effective export settings in
 * the work value and the options each format remembers. Each change handler stores the new
 * selection, updates the effective setting and, unless no_refre is set, calls RefreSaveAs to copy
 * the controls into the current format's remembered fields. UpdateSaveAs does the reverse, reusing
 * those handlers while no_refre is held true. A table of member pointers, one row per format,
 * names the remembered fields. ReadSaveAs and WriteSaveAs move all of this to and from the
 * settings keys.
 */
#include "TSaveCardModel.h"

#include "TSaveSettingsKeys.h"

#include <TmdVelmaroWorkValue.h>

#include <QScopedValueRollback>

#include <algorithm>
#include <cassert>

namespace {

// Where each format remembers its options between saves: one row a format,
// in TSaveFormat's order; nullptr where the format has no such option (the
// output-options table says which it has).
struct RememberedFields {
    bool TVelmaroWorkValue::*MultiPage;
    QString TVelmaroWorkValue::*Paper;
    int TVelmaroWorkValue::*Color;
    int TVelmaroWorkValue::*Threshold;
    int TVelmaroWorkValue::*Compression;
    int TVelmaroWorkValue::*Dpi;
    int TVelmaroWorkValue::*Quality;
};

using W = TVelmaroWorkValue;
// clang-format off
const RememberedFields kRemembered[OutputFormatCount] = {
    {&W::FSaveMultiPagePDF,  &W::FSaveSizePaperPDF, &W::FSaveColorPaperPDF,  &W::FSaveBlackTresholdPDF,
     &W::FSaveCompressPDF,   nullptr,               nullptr},
    {&W::FSaveMultiPageTIFF, nullptr,               &W::FSaveColorPaperTIFF, &W::FSaveBlackTresholdTIFF,
     &W::FSaveCompressTIFF,  &W::FSaveDPITIFF,      nullptr},
    {nullptr,                nullptr,               &W::FColorPaperJPEG,     &W::FBlackTresholdJPEG,
     nullptr,                &W::FSaveDPIJPEG,      &W::FSaveQualityJPEG},
    {nullptr,                nullptr,               &W::FSaveColorPaperPNG,  &W::FSaveBlackTresholdPNG,
     nullptr,                nullptr,               nullptr},
};
// clang-format on

const RememberedFields& Remembered(TSaveFormat f)
{
    // The row is found by the enum's value. The assert ties the table's five optional columns to
    // FormatOption. Colour and threshold are set in every row, which RefreSaveAs relies on when it
    // writes them without a null check.
    const RememberedFields& r = kRemembered[static_cast<int>(f)];
    [[maybe_unused]] const TFormatOption& has = FormatOption(f);
    assert(bool(r.Paper) == has.PaperSize && bool(r.Compression) == has.Compression && bool(r.Dpi) == has.Resolution &&
           bool(r.MultiPage) == has.OneFile && bool(r.Quality) == has.Quality);
    return r;
}

} // namespace

TSaveCardModel::TSaveCardModel(TmdVelmaroWorkValue& workValue) : FWV(workValue) {}

void TSaveCardModel::SetPaperItems(const QStringList& names)
{
    // The selection follows the name, not the position. If "A4" was at index 2 and the new list is
    // {"Letter", "A4"}, the index becomes 1. A name missing from the new list gives -1.
    const QString current = PaperText();
    FPaperItems = names;
    FPaperIndex = FPaperItems.indexOf(current);
}

QString TSaveCardModel::CompressionText() const
{
    // An index of -1 means nothing is selected and gives an empty string. PaperText below works
    // the same way.
    return FCompressionIndex >= 0 ? FCompressionItems.at(FCompressionIndex) : QString();
}

QString TSaveCardModel::PaperText() const
{
    return FPaperIndex >= 0 ? FPaperItems.at(FPaperIndex) : QString();
}

void TSaveCardModel::SelectFormat(TSaveFormat format)
{
    FFormat = format;
    // The extension changes at once, before the remembered options are loaded.
    FWV.FSaveFileEXT = TSaveOptionLists::FormatExt(format);
    for (int r = 0; r < SaveRowCount; ++r)
        FRowVisible[r] = TSaveOptionLists::RowShown(format, static_cast<TSaveRow>(r));
    // The threshold row is further limited to black-and-white.
    FRowVisible[static_cast<int>(TSaveRow::Threshold)] = FColorIndex == TSaveOptionLists::ColorBW;
    // The new format's remembered options are loaded, so each format brings back its own colour,
    // threshold and other choices.
    UpdateSaveAs();
}

void TSaveCardModel::FullDropDownItem1Change()
{
    // With no format chosen yet, FSaveFileEXT is left as it is.
    if (FFormat)
        FWV.FSaveFileEXT = TSaveOptionLists::FormatExt(*FFormat);
}

void TSaveCardModel::cmbSaveColorChange(int index)
{
    // An index out of range becomes -1. ColorChanged then leaves FSaveColorPaper untouched.
    FColorIndex = InRange(index, TSaveOptionLists::ColorCount);
    ColorChanged();
}

void TSaveCardModel::ColorChanged()
{
    if (FFormat && FormatOption(*FFormat).Compression) {
        // The compression choices depend on the format and the colour. The selection is taken from
        // the remembered index, not the previous one. An index past the end of the new list
        // becomes -1.
        FCompressionItems = TSaveOptionLists::CompressionItems(*FFormat, FColorIndex);
        const int remembered = FWV.*Remembered(*FFormat).Compression;
        FCompressionIndex = InRange(remembered, FCompressionItems.size());
        const int code = TSaveOptionLists::CompressionCode(CompressionText());
        // A negative code keeps the current FcurPDF_Compression.
        if (code >= 0)
            FWV.FcurPDF_Compression = code;
    }
    FRowVisible[static_cast<int>(TSaveRow::Threshold)] = FColorIndex == TSaveOptionLists::ColorBW;
    if (FColorIndex >= 0)
        FWV.FSaveColorPaper = TSaveOptionLists::ColorCode(FColorIndex);
    if (OnPreviewChanged)
        OnPreviewChanged();
    // While values are being loaded, the remembered options are not overwritten by half-loaded
    // controls.
    if (!no_refre)
        RefreSaveAs();
}

void TSaveCardModel::cmbSaveCompressionChange(int index)
{
    FCompressionIndex = InRange(index, FCompressionItems.size());
    const int code = TSaveOptionLists::CompressionCode(CompressionText());
    if (code >= 0)
        FWV.FcurPDF_Compression = code;
    if (!no_refre)
        RefreSaveAs();
}

void TSaveCardModel::cmbSaveDPIChange(int index)
{
    FDpiIndex = InRange(index, TSaveOptionLists::DpiCount());
    if (FDpiIndex >= 0)
        FWV.FSaveDPI = TSaveOptionLists::DpiValue(FDpiIndex);
    if (!no_refre)
        RefreSaveAs();
}

void TSaveCardModel::cmbSavePaperSizeChange(int index)
{
    FPaperIndex = InRange(index, FPaperItems.size());
    FWV.FSaveSizePaperPDF = PaperText();
    if (!no_refre)
        RefreSaveAs();
}

void TSaveCardModel::cbJpgQualityChange(int index)
{
    FQualityIndex = InRange(index, TSaveOptionLists::QualityCount);
    // The effective quality is also the remembered one: no write-back needed.
    FWV.FSaveQualityJPEG = FQualityIndex;
}

void TSaveCardModel::cbSaveMiltiPagePDFClick(bool checked)
{
    FMultiPage = checked;
    // FSaveMultiPage is the effective flag. Each format's own copy is written by RefreSaveAs.
    FWV.FSaveMultiPage = checked;
    if (!no_refre)
        RefreSaveAs();
}

void TSaveCardModel::ThresholdChange(int value)
{
    // Unlike the other handlers, this one ignores loads completely. UpdateSaveAs sets the value
    // through SetThresholdShown, so a slider or spin box echoing that value changes nothing. A
    // user value of 300 is stored as 255.
    if (no_refre)
        return;
    FThreshold = std::clamp(value, 0, 255);
    FWV.FConvertToBWThreshold = FThreshold;
    if (OnPreviewChanged)
        OnPreviewChanged();
    RefreSaveAs();
}

void TSaveCardModel::SetOcrLanguageItems(const QStringList& codes) { FOcrItems = codes; }

// An unset format compares unequal to PDF, so recognition stays disabled.
bool TSaveCardModel::OcrEnabled() const { return FFormat == TSaveFormat::PDF && !FOcrItems.isEmpty(); }

bool TSaveCardModel::OcrLanguageChecked(int index) const
{
    // Ticks are kept by code, so a tick still applies if the list is reordered. A ticked code that
    // is no longer installed stays in FOcrTicked but is never reported.
    return index >= 0 && index < FOcrItems.size() && FOcrTicked.contains(FOcrItems.at(index));
}

QStringList TSaveCardModel::OcrLanguages() const
{
    QStringList ticked;
    for (const QString& code : FOcrItems)
        if (FOcrTicked.contains(code))
            ticked << code;
    return ticked;
}

QString TSaveCardModel::OcrSetting() const
{
    // Ticked languages give an empty setting while the check item is off.
    return OcrEnabled() && FOcr ? OcrLanguages().join(QLatin1Char('+')) : QString();
}

void TSaveCardModel::cbSaveOcrClick(bool checked) { FOcr = checked; }

void TSaveCardModel::lstOcrLanguagesClick(int index, bool checked)
{
    if (index < 0 || index >= FOcrItems.size())
        return;
    const QString& code = FOcrItems.at(index);
    // Removing the code before appending it keeps each code in the list at most once.
    FOcrTicked.removeAll(code);
    if (checked)
        FOcrTicked << code;
}

void TSaveCardModel::cbSaveAdaptiveBWClick(bool checked)
{
    FAdaptiveBW = checked;
    // The adaptive flag is not remembered per format. It is written only by WriteSaveAs.
    if (OnPreviewChanged)
        OnPreviewChanged();
}

void TSaveCardModel::SetThresholdShown(int value) { FThreshold = std::clamp(value, 0, 255); }

void TSaveCardModel::UpdateSaveAs()
{
    if (!FFormat)
        return;
    const TFormatOption& has = FormatOption(*FFormat);
    const RememberedFields& r = Remembered(*FFormat);
    // The guard restores the previous no_refre on return. Without it, the handlers called below
    // would write the half-loaded controls back into the fields being read.
    const QScopedValueRollback<bool> guard(no_refre, true);
    if (has.PaperSize)
        FPaperIndex = FPaperItems.indexOf(FWV.*r.Paper);
    // The threshold is set before the colour handler calls OnPreviewChanged.
    SetThresholdShown(FWV.*r.Threshold);
    // This also rebuilds the compression list for the loaded colour, so the index set below refers
    // to that list.
    cmbSaveColorChange(FWV.*r.Color);
    if (has.Compression)
        FCompressionIndex = InRange(FWV.*r.Compression, FCompressionItems.size());
    if (has.OneFile)
        cbSaveMiltiPagePDFClick(FWV.*r.MultiPage);
    if (has.Resolution)
        FDpiIndex = InRange(FWV.*r.Dpi, TSaveOptionLists::DpiCount());
    if (has.Quality)
        FQualityIndex = InRange(FWV.*r.Quality, TSaveOptionLists::QualityCount);

    // The effective settings follow what was loaded; what a format does not
    // load keeps its value.
    if (FColorIndex >= 0)
        FWV.FSaveColorPaper = TSaveOptionLists::ColorCode(FColorIndex);
    // This is written unconditionally because every format remembers a threshold.
    FWV.FConvertToBWThreshold = FThreshold;
    if (has.Compression) {
        const int code = TSaveOptionLists::CompressionCode(CompressionText());
        if (code >= 0)
            FWV.FcurPDF_Compression = code;
    }
    if (has.OneFile)
        FWV.FSaveMultiPage = FMultiPage;
    if (has.Resolution && FDpiIndex >= 0)
        FWV.FSaveDPI = TSaveOptionLists::DpiValue(FDpiIndex);
    if (has.Quality && FQualityIndex >= 0)
        FWV.FSaveQualityJPEG = FQualityIndex;
}

void TSaveCardModel::RefreSaveAs()
{
    if (!FFormat)
        return;
    const RememberedFields& r = Remembered(*FFormat);
    // Null pointers mark options the format does not have. An index of -1 is stored as it is.
    if (r.MultiPage)
        FWV.*r.MultiPage = FMultiPage;
    if (r.Paper)
        FWV.*r.Paper = PaperText();
    FWV.*r.Color = FColorIndex;
    FWV.*r.Threshold = FThreshold;
    if (r.Compression)
        FWV.*r.Compression = FCompressionIndex;
    if (r.Dpi)
        FWV.*r.Dpi = FDpiIndex;
    if (r.Quality)
        FWV.*r.Quality = FQualityIndex;
    // A JPEG is always one file a page, and the save dialog hides the page
    // count by this flag (PNG, the other per-page format, never cleared it).
    if (*FFormat == TSaveFormat::JPEG)
        FWV.FSaveMultiPage = false;
}

void TSaveCardModel::LoadOption()
{
    // If no format has been chosen yet, the RefreSaveAs this triggers returns at once.
    cbSaveMiltiPagePDFClick(TSaveSettingsKeys::ReadMultiPagePDFCheck(FWV));
}

TScanPanelSettings TSaveCardModel::ReadSaveAs()
{
    // The scan keys go into the effective fields and back to the caller for the scan card.
    const TScanPanelSettings scan = TSaveSettingsKeys::ReadScanKeys(FWV);
    FWV.FcurResolution = scan.Resolution;
    FWV.FcurColor = scan.Color;
    const TSaveFormat format = TSaveSettingsKeys::ReadSaveKeys(FWV);
    const TSaveSettingsKeys::TOcrChoice ocr = TSaveSettingsKeys::ReadOcrKeys(FWV);
    FOcr = ocr.On;
    FOcrTicked = ocr.Languages;
    FAdaptiveBW = TSaveSettingsKeys::ReadAdaptiveKey(FWV);
    // This sets the extension and the row visibility, and loads the remembered format's options.
    SelectFormat(format);
    UpdateSaveAs();
    return scan;
}

void TSaveCardModel::WriteSaveAs(const TScanPanelSettings& scan)
{
    // The scan card's current choices are copied into the work value before the keys are written
    // from it.
    FWV.FcurColor = scan.Color;
    FWV.FcurResolution = scan.Resolution;
    TSaveSettingsKeys::WriteKeys(FWV, scan);
    // The languages as shown: one whose data has gone is dropped.
    TSaveSettingsKeys::WriteOcrKeys(FWV, {FOcr, OcrLanguages()});
    TSaveSettingsKeys::WriteAdaptiveKey(FWV, FAdaptiveBW);
}
