#pragma once
// The Edit card's "Clean up" items: which steps to apply (straighten skewed
// pages, turn pages upright, flag blank pages), the two commands that apply
// them to the selected pages or to all pages (TPageCleanup), and Undo for
// the shown page (the Brush card's, handed in as `undo`). The choices are kept in params.ini as the user changes
// them; LoadOption reads them once the settings are read.
// User-interface thread only.
#include "TCleanupChoice.h"
#include "TEditHost.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class TPageCleanup;
class TPageUndoHistory;

class TCleanupPanel : public QWidget {
    Q_OBJECT
public:
    TCleanupPanel(TEditHost host, TPageCleanup& cleanup, TPageUndoHistory& history, std::function<void()> undo,
                  QWidget* parent = nullptr);

    void GoLocalize();
    void LoadOption();
    TCleanupChoice Choice() const;

    void btnCleanSelectedClick();
    void btnCleanAllClick();
    void btnCleanUndoClick();

    QLabel* hiCleanup = nullptr;
    QCheckBox* chkCleanDeskew = nullptr;
    QCheckBox* chkCleanUpright = nullptr;
    QCheckBox* chkCleanBlank = nullptr;
    QPushButton* btnCleanSelected = nullptr;
    QPushButton* btnCleanAll = nullptr;
    QPushButton* btnCleanUndo = nullptr;

private:
    void ChoiceChanged();
    void RefreshButtons();

    TEditHost FHost;
    TPageCleanup& FCleanup;
    TPageUndoHistory& FHistory;
    std::function<void()> FUndo;
};
