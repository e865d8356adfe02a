#pragma once
// The page view's tool of the Edit mode: moves a layer whose box is shown
// (the crop frame) by dragging inside it, and resizes it by one of the eight
// grips of its box; paints the grips of the current layer.
//
// A press takes a grip of the current layer first, else the topmost layer
// whose box is shown and selectable under the mouse (and one of its grips),
// which becomes the current layer. Each move proposes a rectangle, kept
// inside the page and at least one pixel wide and high, and hands it to
// TPageView::DragLayerTo, which runs the owner's move/size handler, applies
// it and emits LayerChanged. The view itself never scrolls or zooms by a
// left-button drag in this mode. Everything runs on the user-interface thread.
#include "TPageViewTool.h"

#include <QRectF>

class TLayerDragTool : public TPageViewTool {
public:
    // Grip diameter in device-independent pixels: large enough to take with
    // a mouse on any screen.
    static constexpr int GripSize = 9;

    bool MousePress(TPageView& view, const TPageViewMouse& mouse) override;
    void MouseMove(TPageView& view, const TPageViewMouse& mouse) override;
    void MouseRelease(TPageView& view, const TPageViewMouse& mouse) override;
    void PaintOverlay(TPageView& view, QPainter& painter, const QPointF* hoverPos) override;
    QCursor Cursor(const TPageView& view, const QPointF& screenPos) const override;

private:
    // The grip of layer `index` under screenPos (0 top-left, then clockwise),
    // or -1.
    static int GripAt(const TPageView& view, const QPointF& screenPos, int index);
    // The topmost layer above the page whose box a press at screenPos takes,
    // or -1.
    static int LayerAt(const TPageView& view, const QPointF& screenPos);

    int FLayer = -1;
    int FGrip = -1; // -1: the whole layer moves
    QPointF FStartScreen;
    QRectF FStartRect;
};
