#pragma once
// The undo history of the page shown in a TPageView: the brush's strokes,
// taken back one at a time, newest first, up to a limit (the Brush card sets
// twenty).
//
// SaveUndo() stores the page as one step, before a stroke changes it; the
// oldest step goes when the limit is reached. Once the next step begins (or
// an undo), a step keeps only the part of the page the stroke reported
// changed (the view's ImageEdited), so twenty strokes on a colour page cost
// their strokes, not twenty pages. A page replaced in the view (a page shown,
// turned, or the view cleared: the view's PageReplaced) empties the history,
// since its steps hold pixels of the page replaced.
//
// The page's editing state (TPageEditing) owns the one history of the
// window's view. Everything runs on the user-interface thread.
#include <QObject>
#include <QImage>
#include <QPointer>
#include <QRect>

#include <vector>

class TPageView;

class TPageUndoHistory : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultUndoLimit = 20;

    explicit TPageUndoHistory(TPageView& view, QObject* parent = nullptr);

    // Stores the view's page as one step (nothing without a page or with a
    // limit of 0).
    void SaveUndo();
    // Puts the last stored step back into the view; false when there is none.
    bool Undo();
    bool CanUndo() const { return !FSteps.empty(); }
    int UndoCount() const { return int(FSteps.size()); }
    void ClearUndo();
    void SetUndoLimit(int steps);
    int UndoLimit() const { return FLimit; }

private:
    // The page before one step: the whole image, or only the rectangle the
    // step changed (same 32-bit format and size as the page then).
    struct TStep {
        QImage Image;
        QRect Rect;
        bool Whole = true;
    };

    void PageEdited(const QRect& changedPageRect);
    void PageReplaced();
    // Shrinks the last step to the rectangle its edits reported.
    void CloseStep();

    QPointer<TPageView> FView;
    std::vector<TStep> FSteps;
    int FLimit = DefaultUndoLimit;
    // The last step still holds the whole page and collects what changes.
    bool FOpen = false;
    bool FDirtyWhole = false;
    QRect FDirty;
    // True while Undo puts a page back, which the view reports as replaced.
    bool FRestoring = false;
};
