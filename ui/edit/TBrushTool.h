#pragma once
// The brush of the Brush card: paints into the page image of a TPageView.
//
// A stroke runs from a left-button press to its release and is one undo
// step. Its dabs (the brush shape at a point) are first gathered into a
// coverage mask, and the page is then recomputed from the page as it was at
// the press, so overlapping dabs of one stroke never darken each other and a
// highlight stroke multiplies the page exactly once:
//   normal:   the colour replaces the page's pixels;
//   multiply: each channel becomes page * colour / 255, so white paper takes
//             the colour and dark print stays dark.
// Edges are anti-aliased: a partly covered pixel takes its share.
//
// Paint modes: Continuous lays dabs close together along the mouse path (a
// solid line); Discrete lays them two brush sizes apart (a dotted trail);
// Stamp lays one dab at the press and none while moving.
//
// A stroke begins with a left-button press over a page. Before it touches
// the page the tool calls StrokeStarted (the owner stores the page for undo:
// one step a stroke); after it (at the release) it calls StrokeFinished, so
// that the owner stores the page once per stroke rather than at every mouse
// step. Everything runs on the user-interface thread.
#include "TPageViewTool.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>

#include <functional>

enum class TBrushShape { Circle = 0, Rectangle = 1, RoundRectangle = 2 };
enum class TBrushOperation { Normal = 0, Multiply = 1 };
enum class TBrushPaintMode { Continuous = 0, Discrete = 1, Stamp = 2 };

class TBrushTool : public TPageViewTool {
public:
    static constexpr int MinSize = 1;
    static constexpr int MaxSize = 80;

    TBrushShape Shape = TBrushShape::Circle;
    QColor Color = QColor(0, 0, 0);
    // The gradient's second colour; it has no effect with the solid fill.
    QColor SecondColor = QColor(255, 255, 0);
    bool VerticalGradient = true;
    int Width = 20;
    int Height = 20;
    TBrushOperation Operation = TBrushOperation::Normal;
    TBrushPaintMode PaintMode = TBrushPaintMode::Continuous;
    bool AntiAlias = true;

    std::function<void()> StrokeStarted;
    std::function<void()> StrokeFinished;

    bool Painting() const { return FPainting; }

    bool MousePress(TPageView& view, const TPageViewMouse& mouse) override;
    void MouseMove(TPageView& view, const TPageViewMouse& mouse) override;
    void MouseRelease(TPageView& view, const TPageViewMouse& mouse) override;
    void PaintOverlay(TPageView& view, QPainter& painter, const QPointF* hoverPos) override;
    bool OverlayFollowsMouse() const override { return true; }

    // The brush's shape, size and colour centred on `background`, for the
    // card's preview box. A brush larger than the box is shown scaled down.
    QImage PreviewImage(QSize size, const QColor& background) const;

private:
    QRectF DabRect(QPointF centre) const;
    // Adds dabs along the path to `pos` and repaints the page under them.
    void PaintTo(TPageView& view, QPointF pos);
    void DrawShape(QPainter& painter, const QRectF& rect) const;
    void Composite(TPageView& view, const QRect& rect);

    bool FPainting = false;
    QImage FBase;   // the page at the press (32-bit)
    QImage FMask;   // coverage of this stroke, 0 to 255
    QPointF FLast;
    bool FFirstDab = false;
    double FCarry = 0; // path length walked since the last dab
};
