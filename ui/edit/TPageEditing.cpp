#include "TPageEditing.h"

#include "TBrushCard.h"
#include "TCropFrame.h"
#include "TEditCard.h"
#include "TPageRotator.h"
#include "TPageUndoHistory.h"

TPageEditing::TPageEditing(const TEditHost& host, QWidget* editCardParent, QWidget* brushCardParent,
                           QObject* parent)
    : QObject(parent)
{
    FUndo = new TPageUndoHistory(host.View(), this);
    FEditCard = new TEditCard(host, editCardParent);
    FBrushCard = new TBrushCard(host, *FUndo, brushCardParent);
    FCrop = new TCropFrame(host, *FEditCard, this);
    FRotator = new TPageRotator(host, this);
}

TPageEditing::~TPageEditing() = default;

void TPageEditing::Startup() { FBrushCard->Startup(); }

void TPageEditing::GoLocalize()
{
    FEditCard->GoLocalize();
    FBrushCard->GoLocalize();
}

void TPageEditing::PageShown(const TScanInfo& record)
{
    FCrop->PageShown(record);
    FEditCard->PageShown(record);
}

void TPageEditing::EnterEditMode() { FCrop->EnterEditMode(); }
void TPageEditing::EnterBrushMode() { FBrushCard->EnterBrushMode(); }
void TPageEditing::EnterSaveMode() { FCrop->EnterSaveMode(); }
bool TPageEditing::CropOn() const { return FCrop->CropOn(); }
