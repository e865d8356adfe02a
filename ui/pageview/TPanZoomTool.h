#pragma once
// The page view's tool of the Save mode, and of the middle button in every
// mode: dragging scrolls the view (the page follows the mouse); in the Save
// mode a left click zooms in a step and a right click out, at the mouse. A
// press and release less than four pixels apart is a click. Layers stay put.
// Everything runs on the user-interface thread.
#include "TPageViewTool.h"

#include <QPoint>

class TPanZoomTool : public TPageViewTool {
public:
    bool MousePress(TPageView& view, const TPageViewMouse& mouse) override;
    void MouseMove(TPageView& view, const TPageViewMouse& mouse) override;
    void MouseRelease(TPageView& view, const TPageViewMouse& mouse) override;
    QCursor Cursor(const TPageView& view, const QPointF& screenPos) const override;

private:
    QPointF FStartScreen;
    QPoint FStartScroll;
};
