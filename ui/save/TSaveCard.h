#pragma once
// The save card (cardSave): output format and its options, and the Save
// button that opens the save dialog. The logic lives in TSaveCardModel; this
// widget shows the model's state and forwards the user's changes to it.
//
// The main window creates the card, places it in its card panel and calls:
//   SetHost(host)      its ISaveCardHost (page view, page list, scan card)
//   GoLocalize()       whenever the language is applied
//   LoadOption()       the start-up step of the one-file box (params.ini)
//   ReadSaveAs()       at start-up, after the general settings
//   FullDropDownItem1Change()  when the card is opened
//   btnSaveClick()     Save: refuses recognition without a language, else
//                      opens the save dialog
//   WriteSaveAs()      at shut-down, before the settings file is saved
// Everything runs on the user-interface thread.
#include "TSaveCardModel.h"

#include <QWidget>

class ISaveCardHost;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;

class TSaveCard : public QWidget {
    Q_OBJECT
public:
    TSaveCard(TmdVelmaroWorkValue& workValue, QWidget* parent = nullptr);
    ~TSaveCard() override;

    void SetHost(ISaveCardHost* host) { FHost = host; }

    void GoLocalize();
    void LoadOption();
    void ReadSaveAs();
    void WriteSaveAs();
    void UpdateSaveAs();
    void RefreSaveAs();
    void FullDropDownItem1Change();
    void btnSaveClick();

    TSaveCardModel& Model() { return FModel; }

    // Controls, named as in the rest of the program; tests drive them.
    QLabel* seSaveAs = nullptr;
    QComboBox* fddSaveAS = nullptr;
    QLabel* giImageOption = nullptr;
    QLabel* lbColor = nullptr;
    QComboBox* cmbSaveColor = nullptr;
    QLabel* lbThreshold = nullptr;
    QSlider* tbThreshold = nullptr;
    QSpinBox* seThreshold = nullptr;
    QCheckBox* cbSaveAdaptiveBW = nullptr;
    QLabel* lbResolution = nullptr;
    QComboBox* cmbSaveDPI = nullptr;
    QLabel* lbComression = nullptr;
    QComboBox* cmbSaveCompression = nullptr;
    QLabel* lbPaperSize = nullptr;
    QComboBox* cmbSavePaperSize = nullptr;
    QCheckBox* cbSaveMiltiPagePDF = nullptr;
    QLabel* lbQuality = nullptr;
    QComboBox* cbJpgQuality = nullptr;
    // Text recognition: the check item and the installed languages, each
    // item checkable.
    QCheckBox* cbSaveOcr = nullptr;
    QLabel* lbOcrLanguages = nullptr;
    QListWidget* lstOcrLanguages = nullptr;
    QPushButton* btnSave = nullptr;

private:
    // Copies the model's state into the widgets without running any handler.
    void SyncControls();
    QWidget* Row(TSaveRow row) const { return FRows[static_cast<int>(row)]; }

    TmdVelmaroWorkValue& FWV;
    TSaveCardModel FModel;
    ISaveCardHost* FHost = nullptr;
    QWidget* FRows[SaveRowCount] = {};
    bool FSyncing = false;
};
