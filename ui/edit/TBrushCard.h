#pragma once
// The Brush card: the brush's shape, colour, size, operation and paint mode,
// a preview of the brush, and Undo.
//
// The card sets up its TBrushTool from the controls (ApplyBrushSettings) and
// keeps every change a stroke makes: after each stroke and each undo the
// page list's thumbnail takes the page as shown, and the page is written to
// its edited copy, "<tag>.bmp" in the tmp folder, which from then on replaces
// the page's source when it is shown, turned or saved. Every stroke is one
// step of the page's undo history; Undo takes back the strokes of the shown
// page, up to the limit the card sets (20), and the other edits kept in the
// same history (a skew turned back by the Edit card's clean-up).
//
// The owner calls Startup() once at start-up, GoLocalize() whenever the
// language is applied, and EnterBrushMode() when the Brush card is chosen and
// when a page is shown while it is the active card. Everything runs on the
// user-interface thread.
#include "TBrushTool.h"
#include "TEditHost.h"
#include "TSliderSpinPair.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class TPageUndoHistory;
class TPageView;

class TBrushCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int UndoLimit = 20;
    static constexpr int StartSize = 20;
    // Brush colours by position of the colour list.
    static const QColor Colors[5];

    // undo: the page's undo history (kept by TPageEditing, which makes the card).
    TBrushCard(TEditHost host, TPageUndoHistory& undo, QWidget* parent = nullptr);
    ~TBrushCard() override;

    void GoLocalize();
    // Start-up: undo limit, brush defaults, controls from the tool, then
    // the controls applied to the tool.
    void Startup();

    void SyncBrushControls();
    void ApplyBrushSettings();
    void ShowBrushPreview();
    void BrushControlChange();

    void tiCrossOutItemClick();
    void tiHighLightItemClick();
    // The size controls' change handlers: nothing under no_refre, else
    // RefreBrush with "seBrush" or "tbBrush" while the page view holds its
    // repainting, then BrushControlChange (TSliderSpinPair::Changed).
    void seSizeBrushChange();
    void tbSizeBrushChange();
    // Runs when the user moves the size's track bar or spin field
    // (TSliderSpinPair), before BrushControlChange: keeps them in step and
    // records the size in the shown page. name: "seBrush" or "tbBrush".
    void RefreBrush(const QString& name);

    void EnterBrushMode();
    // After every change of the view's image (a stroke, an undo, a page).
    void ImageEnView1ImageChange();
    void itmUndoItemClick();

    TBrushTool& Tool() { return FTool; }

    bool fInitialized = false;
    // Which operation last chose the colour: 0 cross out, 1 highlight.
    unsigned char var_ColorBrush_Flag = 0;

    QLabel* lbShape = nullptr;
    QComboBox* cmbBrushShape = nullptr;
    QLabel* lbColorBrush = nullptr;
    QComboBox* cmbColorBrush = nullptr;
    QLabel* seSize = nullptr;
    QSlider* tbSizeBrush = nullptr;
    QSpinBox* seSizeBrush = nullptr;
    QLabel* ievPreview = nullptr;
    QLabel* lbOperation = nullptr;
    QComboBox* cmbOperation = nullptr;
    QLabel* lbPaintMode = nullptr;
    QComboBox* cmbPaintMode = nullptr;
    QPushButton* itmUndo = nullptr;

private:
    void SizeControlChange(const QString& name);
    // The shown page into its thumbnail and edited copy.
    void KeepShownPage();
    void WriteEditedCopy();

    TEditHost FHost;
    TPageUndoHistory& FUndo;
    TBrushTool FTool;
    TSliderSpinPair FSize;
    QPointer<TPageView> FView; // the view the tool is installed in
};
