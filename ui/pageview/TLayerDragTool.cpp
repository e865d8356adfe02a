#include "TLayerDragTool.h"

#include "TPageView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Extra screen pixels around a grip in which a press still takes it.
constexpr double kGripSlack = 3.0;
const QColor kGripFill(0, 255, 0);
const QColor kGripOutline(0, 0, 0);

// Grip k of a rectangle: 0 top-left, then clockwise (1 top, 2 top-right,
// 3 right, 4 bottom-right, 5 bottom, 6 bottom-left, 7 left).
QPointF GripPoint(const QRectF& r, int k)
{
    const double xs[3] = {r.left(), r.center().x(), r.right()};
    const double ys[3] = {r.top(), r.center().y(), r.bottom()};
    static const int col[8] = {0, 1, 2, 2, 2, 1, 0, 0};
    static const int row[8] = {0, 0, 0, 1, 2, 2, 2, 1};
    return {xs[col[k]], ys[row[k]]};
}

Qt::CursorShape GripCursor(int k)
{
    switch (k) {
    case 0: case 4: return Qt::SizeFDiagCursor;
    case 2: case 6: return Qt::SizeBDiagCursor;
    case 1: case 5: return Qt::SizeVerCursor;
    default: return Qt::SizeHorCursor;
    }
}

} // namespace

int TLayerDragTool::GripAt(const TPageView& view, const QPointF& screenPos, int index)
{
    if (index <= 0 || index >= view.LayersCount())
        return -1;
    const TPageLayer& layer = view.Layer(index);
    if (!layer.Visible || !layer.ShowBox)
        return -1;
    const QRectF r = view.BmpToScr(view.LayerRect(index));
    const double reach = GripSize / 2.0 + kGripSlack;
    // Corners first: on a small frame the grips overlap, and a press near a
    // corner means the corner.
    for (int k : {0, 2, 4, 6, 1, 3, 5, 7}) {
        const QPointF d = GripPoint(r, k) - screenPos;
        if (std::abs(d.x()) <= reach && std::abs(d.y()) <= reach)
            return k;
    }
    return -1;
}

// A layer whose box is hidden is not taken: with the crop frame switched
// off, a click must not move (and so record) the whole-page frame.
int TLayerDragTool::LayerAt(const TPageView& view, const QPointF& screenPos)
{
    for (int i = view.LayersCount() - 1; i >= 1; --i) {
        const TPageLayer& layer = view.Layer(i);
        if (layer.Visible && layer.Selectable && layer.ShowBox && view.BmpToScr(view.LayerRect(i)).contains(screenPos))
            return i;
    }
    return -1;
}

bool TLayerDragTool::MousePress(TPageView& view, const TPageViewMouse& mouse)
{
    if (mouse.Button != Qt::LeftButton || !view.HasPage())
        return false;
    int grip = GripAt(view, mouse.Screen, view.CurrentLayer());
    int index = grip >= 0 ? view.CurrentLayer() : -1;
    if (index < 0) {
        index = LayerAt(view, mouse.Screen);
        if (index > 0)
            grip = GripAt(view, mouse.Screen, index);
    }
    if (index <= 0)
        return false;
    view.SetCurrentLayer(index);
    FLayer = index;
    FGrip = grip;
    FStartScreen = mouse.Screen;
    FStartRect = view.LayerRect(index);
    return true;
}

// One step of a move or resize: the proposal from the mouse, kept inside the
// page, then handed to the view.
void TLayerDragTool::MouseMove(TPageView& view, const TPageViewMouse& mouse)
{
    if (FLayer <= 0 || FLayer >= view.LayersCount() || !view.HasPage())
        return;
    const double z = view.Zoom() / 100.0;
    const double dx = (mouse.Screen.x() - FStartScreen.x()) / z;
    const double dy = (mouse.Screen.y() - FStartScreen.y()) / z;
    const double pageW = view.PageSize().width(), pageH = view.PageSize().height();
    const QRectF s = FStartRect;
    double x = s.x(), y = s.y(), w = s.width(), h = s.height();
    TLayerMoveSizeEvent ev = TLayerMoveSizeEvent::Moving;

    if (FGrip < 0) {
        x = std::clamp(s.x() + dx, 0.0, std::max(0.0, pageW - w));
        y = std::clamp(s.y() + dy, 0.0, std::max(0.0, pageH - h));
    } else {
        ev = TLayerMoveSizeEvent::Resizing;
        const int g = FGrip;
        double left = s.left(), top = s.top(), right = s.right(), bottom = s.bottom();
        const bool moveLeft = g == 0 || g == 6 || g == 7;
        const bool moveRight = g == 2 || g == 3 || g == 4;
        const bool moveTop = g == 0 || g == 1 || g == 2;
        const bool moveBottom = g == 4 || g == 5 || g == 6;
        // The dragged edges stay inside the page and at least one pixel from
        // the opposite edge.
        if (moveLeft)
            left = std::clamp(s.left() + dx, 0.0, std::max(0.0, right - 1.0));
        if (moveRight)
            right = std::clamp(s.right() + dx, std::min(pageW, left + 1.0), pageW);
        if (moveTop)
            top = std::clamp(s.top() + dy, 0.0, std::max(0.0, bottom - 1.0));
        if (moveBottom)
            bottom = std::clamp(s.bottom() + dy, std::min(pageH, top + 1.0), pageH);
        x = left;
        y = top;
        w = right - left;
        h = bottom - top;
    }
    view.DragLayerTo(FLayer, ev, QRectF(x, y, w, h));
}

void TLayerDragTool::MouseRelease(TPageView&, const TPageViewMouse&)
{
    // Each move has already applied and reported its step.
}

void TLayerDragTool::PaintOverlay(TPageView& view, QPainter& painter, const QPointF*)
{
    const int index = view.CurrentLayer();
    if (index <= 0)
        return;
    const TPageLayer& layer = view.Layer(index);
    if (!layer.Visible || !layer.ShowBox)
        return;
    const QRectF r = view.BmpToScr(view.LayerRect(index));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(kGripOutline, 1));
    painter.setBrush(kGripFill);
    const double radius = GripSize / 2.0;
    for (int k = 0; k < 8; ++k)
        painter.drawEllipse(GripPoint(r, k), radius, radius);
    painter.restore();
}

QCursor TLayerDragTool::Cursor(const TPageView& view, const QPointF& screenPos) const
{
    const int grip = GripAt(view, screenPos, view.CurrentLayer());
    if (grip >= 0)
        return GripCursor(grip);
    if (LayerAt(view, screenPos) > 0)
        return Qt::SizeAllCursor;
    return Qt::ArrowCursor;
}
