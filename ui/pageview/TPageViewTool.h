#pragma once
// A mouse tool that edits the page image of a TPageView (the brush).
//
// In the brush mode the view hands every left-button press, move and release
// over the page to the tool, with the position already converted to page
// pixels. A tool that changes the image must, for each stroke:
//   1. call TPageView::SaveUndo() before it touches the image (one undo step
//      per stroke),
//   2. change the pixels of TPageView::BeginImageEdit() (a 32-bit image),
//   3. call TPageView::EndImageEdit(rect) with the page rectangle it changed,
//      which repaints that part and emits ImageChanged().
// All calls run on the user-interface thread. The view does not own its tool.
#include <QCursor>
#include <QPointF>

class QPainter;
class TPageView;

class TPageViewTool {
public:
    virtual ~TPageViewTool() = default;

    virtual void MousePress(TPageView& view, QPointF pagePos, Qt::KeyboardModifiers mods) = 0;
    virtual void MouseMove(TPageView& view, QPointF pagePos, Qt::KeyboardModifiers mods) = 0;
    virtual void MouseRelease(TPageView& view, QPointF pagePos, Qt::KeyboardModifiers mods) = 0;

    // Hover feedback (for example the brush outline) in viewport coordinates;
    // called at the end of each repaint while the tool is active. hoverPos is
    // the mouse position in page pixels, or null while the mouse is outside.
    virtual void PaintOverlay(TPageView& view, QPainter& painter, const QPointF* hoverPos)
    {
        (void)view; (void)painter; (void)hoverPos;
    }
    virtual QCursor Cursor() const { return Qt::CrossCursor; }
};
