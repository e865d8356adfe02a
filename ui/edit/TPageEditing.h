#pragma once
// The page-editing tools of the main window in one place: the Edit card
// (Crop, brightness and contrast, and the "Clean up" items), the crop frame on the page view, the
// turns of the page list's tool column, the Brush card with its brush, and
// the undo history of the page shown.
//
// The main window creates one TPageEditing after its page view and page list
// exist, puts EditCard() and BrushCard() into its Edit and Brush cards, and
// calls:
//   Startup()               once, at the brush set-up step of start-up
//   GoLocalize()            whenever the language is applied
//   LoadOption()            once the settings (params.ini) are read
//   PageShown(record)       in ShowCurImage, after loading the page image
//   EnterEditMode(), EnterBrushMode(), EnterSaveMode()   for the modes
// Everything runs on the user-interface thread.
#include "TEditHost.h"

#include <QObject>

class TBrushCard;
class TCleanupPanel;
class TCropFrame;
class TEditCard;
class TPageCleanup;
class TPageRotator;
class TPageUndoHistory;
class TScanInfo;
class QWidget;

class TPageEditing : public QObject {
    Q_OBJECT
public:
    TPageEditing(const TEditHost& host, QWidget* editCardParent, QWidget* brushCardParent,
                 QObject* parent = nullptr);
    ~TPageEditing() override;

    void Startup();
    void GoLocalize();
    void LoadOption();
    // Steps of showing a page after the page image is in the view: the crop
    // frame from the record with the Crop switch applied, and the Edit card's
    // values from the record.
    void PageShown(const TScanInfo& record);
    void EnterEditMode();
    void EnterBrushMode();
    void EnterSaveMode();
    bool CropOn() const;

    TEditCard* EditCard() const { return FEditCard; }
    TBrushCard* BrushCard() const { return FBrushCard; }
    TCropFrame& CropFrame() const { return *FCrop; }
    TPageRotator& Rotator() const { return *FRotator; }
    TPageUndoHistory& UndoHistory() const { return *FUndo; }
    TPageCleanup& Cleanup() const { return *FCleanup; }
    TCleanupPanel* CleanupPanel() const { return FCleanupPanel; }

private:
    TEditCard* FEditCard = nullptr;   // owned by its parent widget
    TBrushCard* FBrushCard = nullptr; // owned by its parent widget
    TCropFrame* FCrop = nullptr;      // owned by this object
    TPageRotator* FRotator = nullptr; // owned by this object
    TPageUndoHistory* FUndo = nullptr; // owned by this object
    TPageCleanup* FCleanup = nullptr;  // owned by this object
    TCleanupPanel* FCleanupPanel = nullptr; // owned by the Edit card
};
