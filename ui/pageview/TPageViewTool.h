#pragma once
// A mouse tool of TPageView. The view hands the mouse to one tool per
// interaction mode: TLayerDragTool in the Edit mode (moves and resizes the
// layers' boxes), TPanZoomTool in the Save mode (scrolls, and zooms on a
// click; it also takes the middle button in every mode) and, in the Brush
// mode, the tool given to TPageView::SetBrushTool (the brush).
//
// What a tool is sent:
//  - A press goes to the tool of the mode (a middle-button press to the pan
//    tool). A tool that takes it (MousePress returns true) gets the moves
//    that follow and the release of that button, and no other press until
//    then; the view drops the drag when the mode, the page or the layers
//    change under it (the release then goes nowhere).
//  - Between drags the view sets the cursor the active tool gives for the
//    mouse position, and at the end of each repaint lets the tool paint over
//    the page (grips, the brush outline).
//
// A tool that changes the page image must, for each stroke:
//   1. let its owner store the page for undo before it touches the image (the
//      brush calls its StrokeStarted; the undo history lives with the page's
//      editing state, not in the view),
//   2. change the pixels of TPageView::BeginImageEdit() (a 32-bit image),
//   3. call TPageView::EndImageEdit(rect) with the page rectangle it changed,
//      which repaints that part and emits ImageEdited and ImageChanged.
// All calls run on the user-interface thread. The view does not own a tool
// given to it.
#include <QCursor>
#include <QPointF>

class QPainter;
class TPageView;

// One mouse event as a tool sees it.
struct TPageViewMouse {
    QPointF Screen; // viewport pixels
    QPointF Page;   // the same point in page pixels
    // The button pressed or released; Qt::NoButton for a move.
    Qt::MouseButton Button = Qt::NoButton;
    Qt::KeyboardModifiers Modifiers;
};

class TPageViewTool {
public:
    virtual ~TPageViewTool() = default;

    // Returns true to take the drag that the press begins.
    virtual bool MousePress(TPageView& view, const TPageViewMouse& mouse) = 0;
    // A move during the tool's drag.
    virtual void MouseMove(TPageView& view, const TPageViewMouse& mouse) = 0;
    // The release that ends the tool's drag.
    virtual void MouseRelease(TPageView& view, const TPageViewMouse& mouse) = 0;

    // Painting over the page in viewport coordinates; hoverPos is the mouse
    // position in page pixels, or null while the mouse is outside.
    virtual void PaintOverlay(TPageView& view, QPainter& painter, const QPointF* hoverPos)
    {
        (void)view; (void)painter; (void)hoverPos;
    }
    // Whether the overlay follows the mouse: the view then repaints at every
    // move between drags and when the mouse leaves.
    virtual bool OverlayFollowsMouse() const { return false; }
    // The cursor between drags with the mouse at screenPos over a page.
    virtual QCursor Cursor(const TPageView& view, const QPointF& screenPos) const
    {
        (void)view; (void)screenPos;
        return Qt::CrossCursor;
    }
};
