#pragma once
// The Edit card's controls: the Crop switch, brightness and contrast as a
// track bar and a spin field each, and "Set for all".
//
// Each page keeps its own two values in its record; the controls show the
// values of the page shown (PageShown) and write changes into that page's
// record only, until "Set for all" copies them to every page of the page
// list. Track bar and spin field are kept in step (TSliderSpinPair) by
// RefreEdit under the main window's no_refre flag, so the partner's own
// change event does not apply the value a second time. While no page is
// shown, moving a control changes nothing: neither the partner nor any
// record.
//
// The crop frame reads the shown values (Contrast(), Brightness()) when it
// paints. Everything runs on the user-interface thread.
#include "TEditHost.h"
#include "TSliderSpinPair.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class TScanInfo;

class TEditCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int BrightnessMin = -100;
    static constexpr int BrightnessMax = 512;
    static constexpr int ContrastMin = -100;
    static constexpr int ContrastMax = 100;

    explicit TEditCard(TEditHost host, QWidget* parent = nullptr);

    // Texts from the string table; call whenever the language is applied.
    void GoLocalize();

    // A page is being shown: the controls take its values (without running
    // their handlers) and the settings object's curBrightness/curContrast too.
    void PageShown(const TScanInfo& record);

    // The four controls' change handlers: nothing under no_refre, else
    // RefreEdit with the control's name while the page view holds its
    // repainting (TSliderSpinPair::Changed).
    void seBrightnessChange();
    void tbBrightnessChange();
    void seContrastChange();
    void tbContrastChange();
    // Runs when the user moves one of the four controls (TSliderSpinPair):
    // keeps a track bar and its spin field in step, records the values in
    // the shown page and repaints the page view. name: "seBrightness",
    // "tbBrightness", "seContrast" or "tbContrast".
    void RefreEdit(const QString& name);
    // Gives every page of the page list the values shown.
    void btnApplyToAllClick();

    int Contrast() const;
    int Brightness() const;

    QCheckBox* chkitemCrop = nullptr;
    QLabel* hiBrightness = nullptr;
    QSlider* tbBrightness = nullptr;
    QSpinBox* seBrightness = nullptr;
    QLabel* hiContrast = nullptr;
    QSlider* tbContrast = nullptr;
    QSpinBox* seContrast = nullptr;
    QLabel* hiOperation = nullptr;
    QPushButton* btnApplyToAll = nullptr;

signals:
    // chkitemCrop was switched by the user or by the program.
    void CropToggled(bool on);

private:
    void EditControlChange(const QString& name);
    TEditHost FHost;
    TSliderSpinPair FBrightness;
    TSliderSpinPair FContrast;
};
