#include "TPageUndoHistory.h"

#include "TPageView.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cstring>

namespace {

// The forms the view edits in place (BeginImageEdit): patches are kept only
// of these.
bool Is32Bit(QImage::Format f)
{
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

TPageUndoHistory::TPageUndoHistory(TPageView& view, QObject* parent)
    : QObject(parent)
    , FView(&view)
{
    connect(&view, &TPageView::ImageEdited, this, &TPageUndoHistory::PageEdited);
    connect(&view, &TPageView::PageReplaced, this, &TPageUndoHistory::PageReplaced);
}

void TPageUndoHistory::SaveUndo()
{
    if (!FView || FView->Image().isNull() || FLimit <= 0)
        return;
    CloseStep();
    // Implicitly shared: the page is copied only when it is next changed.
    FSteps.push_back(TStep{FView->Image(), QRect(), true});
    FOpen = true;
    FDirty = QRect();
    FDirtyWhole = false;
    while (int(FSteps.size()) > FLimit)
        FSteps.erase(FSteps.begin());
}

void TPageUndoHistory::CloseStep()
{
    if (!FOpen || FSteps.empty()) {
        FOpen = false;
        return;
    }
    FOpen = false;
    TStep& step = FSteps.back();
    const QImage& page = FView->Image();
    if (FDirtyWhole || step.Image.size() != page.size() || step.Image.format() != page.format()
        || !Is32Bit(page.format()))
        return;
    step.Rect = FDirty.intersected(step.Image.rect());
    step.Image = step.Rect.isEmpty() ? QImage() : step.Image.copy(step.Rect);
    step.Whole = false;
}

void TPageUndoHistory::PageEdited(const QRect& changedPageRect)
{
    if (!FOpen)
        return;
    if (changedPageRect.isValid())
        FDirty |= changedPageRect;
    else
        FDirtyWhole = true;
}

void TPageUndoHistory::PageReplaced()
{
    if (!FRestoring)
        ClearUndo();
}

bool TPageUndoHistory::Undo()
{
    if (FSteps.empty() || !FView)
        return false;
    FOpen = false;
    TStep step = std::move(FSteps.back());
    FSteps.pop_back();
    TPageView& view = *FView;
    if (step.Whole) {
        const QScopedValueRollback<bool> restoring(FRestoring, true);
        view.ReplaceImage(step.Image);
        return true;
    }
    if (!step.Rect.isEmpty()) {
        // Patches are made only of a 32-bit page of the same size, and every
        // other change of the page empties the history.
        const QImage& page = view.Image();
        Q_ASSERT(Is32Bit(page.format()) && page.rect().contains(step.Rect));
        if (!Is32Bit(page.format()) || !page.rect().contains(step.Rect)) {
            ClearUndo();
            return false;
        }
    }
    QImage& page = view.BeginImageEdit();
    const int bytes = step.Rect.width() * 4;
    for (int y = 0; y < step.Rect.height(); ++y)
        std::memcpy(page.scanLine(step.Rect.y() + y) + step.Rect.x() * 4, step.Image.constScanLine(y),
                    std::size_t(bytes));
    // An empty patch (a stroke that changed nothing) repaints the whole view.
    view.EndImageEdit(step.Rect);
    return true;
}

void TPageUndoHistory::ClearUndo()
{
    FSteps.clear();
    FOpen = false;
}

void TPageUndoHistory::SetUndoLimit(int steps)
{
    FLimit = std::max(0, steps);
    while (int(FSteps.size()) > FLimit)
        FSteps.erase(FSteps.begin());
    if (FSteps.empty())
        FOpen = false;
}
