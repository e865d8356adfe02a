#include "TPageEditing.h"

#include "TBrushCard.h"
#include "TCleanupPanel.h"
#include "TCropFrame.h"
#include "TEditCard.h"
#include "TPageCleanup.h"
#include "TPageRotator.h"
#include "TPageUndoHistory.h"
#include "VelmaroFeatures.h"

#include <QLayout>

TPageEditing::TPageEditing(const TEditHost& host, QWidget* editCardParent, QWidget* brushCardParent,
                           QObject* parent)
    : QObject(parent)
{
    FUndo = new TPageUndoHistory(host.View(), this);
    FEditCard = new TEditCard(host, editCardParent);
    FBrushCard = new TBrushCard(host, *FUndo, brushCardParent);
    FCrop = new TCropFrame(host, *FEditCard, this);
    FRotator = new TPageRotator(host, this);
    FCleanup = new TPageCleanup(host, *FUndo, *FRotator, this);
    FCleanupPanel = new TCleanupPanel(host, *FCleanup, *FUndo, [this] { FBrushCard->itmUndoItemClick(); }, FEditCard);
    FEditCard->layout()->addWidget(FCleanupPanel);
    // A build without page clean-up offers none.
    if (!VELMARO_WITH_CLEANUP)
        FCleanupPanel->hide();
}

TPageEditing::~TPageEditing() = default;

void TPageEditing::Startup() { FBrushCard->Startup(); }

void TPageEditing::GoLocalize()
{
    FEditCard->GoLocalize();
    FBrushCard->GoLocalize();
    FCleanupPanel->GoLocalize();
}

void TPageEditing::LoadOption() { FCleanupPanel->LoadOption(); }

void TPageEditing::PageShown(const TScanInfo& record)
{
    FCrop->PageShown(record);
    FEditCard->PageShown(record);
}

void TPageEditing::EnterEditMode() { FCrop->EnterEditMode(); }
void TPageEditing::EnterBrushMode() { FBrushCard->EnterBrushMode(); }
void TPageEditing::EnterSaveMode() { FCrop->EnterSaveMode(); }
bool TPageEditing::CropOn() const { return FCrop->CropOn(); }
