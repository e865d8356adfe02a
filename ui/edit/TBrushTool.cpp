#include "TBrushTool.h"

#include "TPageView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

bool TBrushTool::MousePress(TPageView& view, const TPageViewMouse& mouse)
{
    if (mouse.Button != Qt::LeftButton || !view.HasPage())
        return false;
    if (StrokeStarted)
        StrokeStarted();
    FBase = view.BeginImageEdit(); // shares the page until the first change
    FMask = QImage(FBase.size(), QImage::Format_Grayscale8);
    FMask.fill(0);
    FPainting = true;
    FFirstDab = true;
    PaintTo(view, mouse.Page);
    return true;
}

void TBrushTool::MouseMove(TPageView& view, const TPageViewMouse& mouse)
{
    if (!FPainting || PaintMode == TBrushPaintMode::Stamp)
        return;
    PaintTo(view, mouse.Page);
}

void TBrushTool::MouseRelease(TPageView& view, const TPageViewMouse& mouse)
{
    if (!FPainting)
        return;
    if (PaintMode != TBrushPaintMode::Stamp)
        PaintTo(view, mouse.Page);
    FPainting = false;
    FBase = QImage();
    FMask = QImage();
    if (StrokeFinished)
        StrokeFinished();
}

QRectF TBrushTool::DabRect(QPointF c) const
{
    return QRectF(c.x() - Width / 2.0, c.y() - Height / 2.0, Width, Height);
}

void TBrushTool::DrawShape(QPainter& p, const QRectF& r) const
{
    switch (Shape) {
    case TBrushShape::Circle:
        p.drawEllipse(r);
        break;
    case TBrushShape::Rectangle:
        p.drawRect(r);
        break;
    case TBrushShape::RoundRectangle: {
        const double radius = std::min(r.width(), r.height()) / 4.0;
        p.drawRoundedRect(r, radius, radius);
        break;
    }
    }
}

void TBrushTool::PaintTo(TPageView& view, QPointF pos)
{
    // Dabs along the segment FLast -> pos, `spacing` apart; the first dab of
    // a stroke lies at the press itself.
    const double size = std::max(Width, Height);
    const double spacing = PaintMode == TBrushPaintMode::Discrete ? 2.0 * size : std::max(1.0, size / 8.0);
    QList<QPointF> dabs;
    if (FFirstDab) {
        dabs.append(pos);
        FFirstDab = false;
        FCarry = 0;
        FLast = pos;
    } else {
        const QPointF d = pos - FLast;
        const double length = std::hypot(d.x(), d.y());
        double at = spacing - FCarry; // where on this segment the next dab lies
        double lastAt = -FCarry;
        while (at <= length && length > 0) {
            dabs.append(FLast + d * (at / length));
            lastAt = at;
            at += spacing;
        }
        FCarry = length - lastAt;
        FLast = pos;
    }
    if (dabs.isEmpty())
        return;

    QRectF dirty;
    {
        QPainter p(&FMask);
        p.setRenderHint(QPainter::Antialiasing, AntiAlias);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (const QPointF& c : dabs) {
            const QRectF r = DabRect(c);
            DrawShape(p, r);
            dirty |= r;
        }
    }
    const QRect rect = dirty.toAlignedRect().adjusted(-1, -1, 1, 1).intersected(FMask.rect());
    if (!rect.isEmpty())
        Composite(view, rect);
}

void TBrushTool::Composite(TPageView& view, const QRect& rect)
{
    QImage& page = view.BeginImageEdit();
    const int cr = Color.red(), cg = Color.green(), cb = Color.blue();
    const bool multiply = Operation == TBrushOperation::Multiply;
    auto blend = [](int base, int paint, int a) { return (base * (255 - a) + paint * a + 127) / 255; };
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const uchar* m = FMask.constScanLine(y);
        const QRgb* b = reinterpret_cast<const QRgb*>(FBase.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(page.scanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const int a = m[x];
            if (a == 0)
                continue;
            const QRgb p = b[x];
            const int r = qRed(p), g = qGreen(p), bl = qBlue(p);
            const int pr = multiply ? (r * cr + 127) / 255 : cr;
            const int pg = multiply ? (g * cg + 127) / 255 : cg;
            const int pb = multiply ? (bl * cb + 127) / 255 : cb;
            out[x] = qRgba(blend(r, pr, a), blend(g, pg, a), blend(bl, pb, a), qAlpha(p));
        }
    }
    view.EndImageEdit(rect);
}

void TBrushTool::PaintOverlay(TPageView& view, QPainter& painter, const QPointF* hoverPos)
{
    if (!hoverPos || !view.HasPage())
        return;
    const QRectF r = view.BmpToScr(DabRect(*hoverPos));
    painter.save();
    painter.setOpacity(1.0);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    // Two pens so the outline shows on dark print and on white paper.
    painter.setPen(QPen(QColor(255, 255, 255), 1));
    DrawShape(painter, r.adjusted(-1, -1, 1, 1));
    painter.setPen(QPen(QColor(0, 0, 0), 1));
    DrawShape(painter, r);
    painter.restore();
}

QImage TBrushTool::PreviewImage(QSize size, const QColor& background) const
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(background);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, AntiAlias);
    p.setPen(Qt::NoPen);
    p.setBrush(Color);
    const double scale = std::min({1.0, (size.width() - 4.0) / Width, (size.height() - 4.0) / Height});
    const QSizeF s(Width * scale, Height * scale);
    DrawShape(p, QRectF(QPointF((size.width() - s.width()) / 2.0, (size.height() - s.height()) / 2.0), s));
    return img;
}
