#include "TSaveCardModel.h"

#include "TSaveSettingsKeys.h"

#include <TmdVelmaroWorkValue.h>

#include <algorithm>

TSaveCardModel::TSaveCardModel(TmdVelmaroWorkValue& workValue) : FWV(workValue) {}

void TSaveCardModel::SetPaperItems(const QStringList& names)
{
    const QString current = PaperText();
    FPaperItems = names;
    FPaperIndex = FPaperItems.indexOf(current);
}

QString TSaveCardModel::CompressionText() const
{
    return FCompressionIndex >= 0 ? FCompressionItems.at(FCompressionIndex) : QString();
}

QString TSaveCardModel::PaperText() const
{
    return FPaperIndex >= 0 ? FPaperItems.at(FPaperIndex) : QString();
}

void TSaveCardModel::SelectFormat(TSaveFormat format)
{
    FFormat = format;
    FWV.FSaveFileEXT = TSaveOptionLists::FormatExt(format);
    for (int r = 0; r < SaveRowCount; ++r)
        FRowVisible[r] = TSaveOptionLists::RowShown(format, static_cast<TSaveRow>(r));
    // The threshold row is further limited to black-and-white.
    FRowVisible[static_cast<int>(TSaveRow::Threshold)] = FColorIndex == TSaveOptionLists::ColorBW;
    UpdateSaveAs();
}

void TSaveCardModel::FullDropDownItem1Change()
{
    if (FFormat)
        FWV.FSaveFileEXT = TSaveOptionLists::FormatExt(*FFormat);
}

void TSaveCardModel::cmbSaveColorChange(int index)
{
    FColorIndex = InRange(index, TSaveOptionLists::ColorCount);
    ColorChanged();
}

void TSaveCardModel::ColorChanged()
{
    if (FFormat == TSaveFormat::PDF || FFormat == TSaveFormat::TIFF) {
        FCompressionItems = TSaveOptionLists::CompressionItems(FColorIndex);
        const int remembered = FFormat == TSaveFormat::PDF ? FWV.FSaveCompressPDF : FWV.FSaveCompressTIFF;
        FCompressionIndex = InRange(remembered, FCompressionItems.size());
        const int code = TSaveOptionLists::CompressionCode(CompressionText());
        if (code >= 0)
            FWV.FcurPDF_Compression = code;
    }
    FRowVisible[static_cast<int>(TSaveRow::Threshold)] = FColorIndex == TSaveOptionLists::ColorBW;
    if (FColorIndex >= 0)
        FWV.FSaveColorPaper = TSaveOptionLists::ColorCode(FColorIndex);
    if (OnPreviewChanged)
        OnPreviewChanged();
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
    FWV.FSaveMultiPage = checked;
    if (!no_refre)
        RefreSaveAs();
}

void TSaveCardModel::ThresholdChange(int value)
{
    if (no_refre)
        return;
    FThreshold = std::clamp(value, 0, 255);
    FWV.FConvertToBWThreshold = FThreshold;
    if (OnPreviewChanged)
        OnPreviewChanged();
    RefreSaveAs();
}

void TSaveCardModel::SetThresholdShown(int value) { FThreshold = std::clamp(value, 0, 255); }

void TSaveCardModel::UpdateSaveAs()
{
    if (!FFormat)
        return;
    const bool wasGuarded = no_refre;
    no_refre = true;
    switch (*FFormat) {
    case TSaveFormat::PDF:
        FPaperIndex = FPaperItems.indexOf(FWV.FSaveSizePaperPDF);
        SetThresholdShown(FWV.FSaveBlackTresholdPDF);
        cmbSaveColorChange(FWV.FSaveColorPaperPDF);
        FCompressionIndex = InRange(FWV.FSaveCompressPDF, FCompressionItems.size());
        cbSaveMiltiPagePDFClick(FWV.FSaveMultiPagePDF);
        break;
    case TSaveFormat::TIFF:
        SetThresholdShown(FWV.FSaveBlackTresholdTIFF);
        cmbSaveColorChange(FWV.FSaveColorPaperTIFF);
        FCompressionIndex = InRange(FWV.FSaveCompressTIFF, FCompressionItems.size());
        cbSaveMiltiPagePDFClick(FWV.FSaveMultiPageTIFF);
        FDpiIndex = InRange(FWV.FSaveDPITIFF, TSaveOptionLists::DpiCount());
        break;
    case TSaveFormat::JPEG:
        SetThresholdShown(FWV.FBlackTresholdJPEG);
        cmbSaveColorChange(FWV.FColorPaperJPEG);
        FDpiIndex = InRange(FWV.FSaveDPIJPEG, TSaveOptionLists::DpiCount());
        FQualityIndex = InRange(FWV.FSaveQualityJPEG, TSaveOptionLists::QualityCount);
        break;
    case TSaveFormat::PNG:
        SetThresholdShown(FWV.FSaveBlackTresholdPNG);
        cmbSaveColorChange(FWV.FSaveColorPaperPNG);
        break;
    }

    // The effective settings follow what was loaded; what a format does not
    // load keeps its value.
    if (FColorIndex >= 0)
        FWV.FSaveColorPaper = TSaveOptionLists::ColorCode(FColorIndex);
    FWV.FConvertToBWThreshold = FThreshold;
    if (FFormat == TSaveFormat::PDF || FFormat == TSaveFormat::TIFF) {
        const int code = TSaveOptionLists::CompressionCode(CompressionText());
        if (code >= 0)
            FWV.FcurPDF_Compression = code;
        FWV.FSaveMultiPage = FMultiPage;
    }
    if ((FFormat == TSaveFormat::TIFF || FFormat == TSaveFormat::JPEG) && FDpiIndex >= 0)
        FWV.FSaveDPI = TSaveOptionLists::DpiValue(FDpiIndex);
    if (FFormat == TSaveFormat::JPEG && FQualityIndex >= 0)
        FWV.FSaveQualityJPEG = FQualityIndex;
    no_refre = wasGuarded;
}

void TSaveCardModel::RefreSaveAs()
{
    if (!FFormat)
        return;
    switch (*FFormat) {
    case TSaveFormat::PDF:
        FWV.FSaveMultiPagePDF = FMultiPage;
        FWV.FSaveSizePaperPDF = PaperText();
        FWV.FSaveColorPaperPDF = FColorIndex;
        FWV.FSaveBlackTresholdPDF = FThreshold;
        FWV.FSaveCompressPDF = FCompressionIndex;
        break;
    case TSaveFormat::TIFF:
        FWV.FSaveMultiPageTIFF = FMultiPage;
        FWV.FSaveDPITIFF = FDpiIndex;
        FWV.FSaveColorPaperTIFF = FColorIndex;
        FWV.FSaveBlackTresholdTIFF = FThreshold;
        FWV.FSaveCompressTIFF = FCompressionIndex;
        break;
    case TSaveFormat::JPEG:
        FWV.FSaveDPIJPEG = FDpiIndex;
        FWV.FColorPaperJPEG = FColorIndex;
        FWV.FBlackTresholdJPEG = FThreshold;
        FWV.FSaveQualityJPEG = FQualityIndex;
        FWV.FSaveMultiPage = false;
        break;
    case TSaveFormat::PNG:
        FWV.FSaveColorPaperPNG = FColorIndex;
        FWV.FSaveBlackTresholdPNG = FThreshold;
        break;
    }
}

void TSaveCardModel::LoadOption()
{
    cbSaveMiltiPagePDFClick(TSaveSettingsKeys::ReadMultiPagePDFCheck(FWV));
}

TScanPanelSettings TSaveCardModel::ReadSaveAs()
{
    const TScanPanelSettings scan = TSaveSettingsKeys::ReadScanKeys(FWV);
    FWV.FcurResolution = scan.Resolution;
    FWV.FcurColor = scan.Color;
    const TSaveFormat format = TSaveSettingsKeys::ReadSaveKeys(FWV);
    SelectFormat(format);
    UpdateSaveAs();
    return scan;
}

void TSaveCardModel::WriteSaveAs(const TScanPanelSettings& scan)
{
    FWV.FcurColor = scan.Color;
    FWV.FcurResolution = scan.Resolution;
    TSaveSettingsKeys::WriteKeys(FWV, scan);
}
