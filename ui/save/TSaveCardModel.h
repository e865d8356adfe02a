#pragma once
// What the save card shows and does, without widgets: the selection of each
// list, the threshold, the check box and the visibility of the option rows,
// and the handlers that move values between these controls, the effective
// settings the export reads and the options remembered per format.
//
// TSaveCard mirrors this state into its widgets and forwards user changes to
// the handlers below; tests drive the handlers directly. A handler that is
// given a new selection first stores it, then runs exactly as if the user had
// made the change (no_refre decides whether the remembered options follow).
// Runs on the user-interface thread.
#include "TSaveOptionLists.h"
#include "TScanPanelSettings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TmdVelmaroWorkValue;

class TSaveCardModel {
public:
    // The model keeps a reference; the settings object outlives the card.
    explicit TSaveCardModel(TmdVelmaroWorkValue& workValue);

    // Paper names of the PDF writer, in the order the list shows them.
    void SetPaperItems(const QStringList& names);

    // Control state.
    std::optional<TSaveFormat> Format() const { return FFormat; }
    int ColorIndex() const { return FColorIndex; }
    const QStringList& CompressionItems() const { return FCompressionItems; }
    int CompressionIndex() const { return FCompressionIndex; }
    QString CompressionText() const;
    int DpiIndex() const { return FDpiIndex; }
    const QStringList& PaperItems() const { return FPaperItems; }
    int PaperIndex() const { return FPaperIndex; }
    QString PaperText() const;
    bool MultiPage() const { return FMultiPage; }
    int QualityIndex() const { return FQualityIndex; }
    int Threshold() const { return FThreshold; }
    // Black and white by a local threshold that follows the paper instead of
    // Threshold(), in every format.
    bool AdaptiveBW() const { return FAdaptiveBW; }
    bool RowVisible(TSaveRow row) const { return FRowVisible[static_cast<int>(row)]; }

    // Text recognition, which only a PDF carries (its invisible text layer).
    // The list holds the installed languages' codes in the order shown; the
    // ticks are kept by code.
    void SetOcrLanguageItems(const QStringList& codes);
    const QStringList& OcrLanguageItems() const { return FOcrItems; }
    bool Ocr() const { return FOcr; }
    // The check item can be used: PDF chosen and some language installed.
    bool OcrEnabled() const;
    bool OcrLanguageChecked(int index) const;
    // The ticked languages, in list order.
    QStringList OcrLanguages() const;
    // The export's language setting ("eng+deu"): empty unless recognition
    // applies to the chosen format.
    QString OcrSetting() const;
    // False while recognition is on with no language ticked: Save refuses.
    bool OcrChoiceComplete() const { return !OcrEnabled() || !FOcr || !OcrLanguages().isEmpty(); }

    // Set while the program loads values into the controls; change handlers
    // then leave the remembered options alone.
    bool no_refre = false;

    // Called after a colour or threshold change, so the page view can redraw
    // its preview.
    std::function<void()> OnPreviewChanged;

    // Format chosen (tiPDFItemClick and its twins).
    void SelectFormat(TSaveFormat format);
    // FSaveFileEXT follows the format list's selection (the card is opened).
    void FullDropDownItem1Change();

    void cmbSaveColorChange(int index);
    void cmbSaveCompressionChange(int index);
    void cmbSaveDPIChange(int index);
    void cmbSavePaperSizeChange(int index);
    void cbJpgQualityChange(int index);
    void cbSaveMiltiPagePDFClick(bool checked);
    // tbThresholdChange and seThresholdChange: both controls show value.
    void ThresholdChange(int value);
    void cbSaveAdaptiveBWClick(bool checked);
    void cbSaveOcrClick(bool checked);
    void lstOcrLanguagesClick(int index, bool checked);

    // Loads the current format's remembered options into the controls and
    // the effective settings.
    void UpdateSaveAs();
    // Stores the controls into the current format's remembered options.
    void RefreSaveAs();

    // The start-up step that sets the one-file box from "SaveMultiPagePDF" = "1".
    void LoadOption();
    // Reads every key of the save card (and the scan keys, returned for the
    // scan card), then selects the remembered format.
    TScanPanelSettings ReadSaveAs();
    // Writes every key; scan holds the scan card's current choices.
    void WriteSaveAs(const TScanPanelSettings& scan);

private:
    void ColorChanged();
    void SetThresholdShown(int value);
    static int InRange(int index, int count) { return index >= 0 && index < count ? index : -1; }

    TmdVelmaroWorkValue& FWV;
    std::optional<TSaveFormat> FFormat;
    int FColorIndex = -1;
    QStringList FCompressionItems;
    int FCompressionIndex = -1;
    int FDpiIndex = TSaveOptionLists::DefaultDpiIndex;
    QStringList FPaperItems;
    int FPaperIndex = -1;
    bool FMultiPage = false;
    int FQualityIndex = 1;
    int FThreshold = 100;
    bool FAdaptiveBW = false;
    bool FRowVisible[SaveRowCount] = {true, true, true, true, true, true, true};
    QStringList FOcrItems;
    bool FOcr = false;
    QStringList FOcrTicked;
};
