#include "TPanZoomTool.h"

#include "TPageView.h"

namespace {

// Mouse travel (screen pixels) below which a press and release is a click.
constexpr double kClickSlack = 4.0;

} // namespace

bool TPanZoomTool::MousePress(TPageView& view, const TPageViewMouse& mouse)
{
    if (mouse.Button != Qt::LeftButton && mouse.Button != Qt::RightButton && mouse.Button != Qt::MiddleButton)
        return false;
    FStartScreen = mouse.Screen;
    FStartScroll = view.ScrollPos();
    view.viewport()->setCursor(Qt::ClosedHandCursor);
    return true;
}

void TPanZoomTool::MouseMove(TPageView& view, const TPageViewMouse& mouse)
{
    view.SetScrollPos(FStartScroll - (mouse.Screen - FStartScreen).toPoint());
}

void TPanZoomTool::MouseRelease(TPageView& view, const TPageViewMouse& mouse)
{
    // The left and right buttons reach this tool only in the Save mode; the
    // middle button pans and never zooms.
    const bool zoomButton = mouse.Button == Qt::LeftButton || mouse.Button == Qt::RightButton;
    if (zoomButton && view.HasPage() && (mouse.Screen - FStartScreen).manhattanLength() < kClickSlack)
        view.StepZoom(mouse.Button == Qt::LeftButton, &mouse.Screen);
}

QCursor TPanZoomTool::Cursor(const TPageView&, const QPointF&) const
{
    return Qt::OpenHandCursor;
}
