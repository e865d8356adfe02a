/*
 * Draws the prescan with centimetre rulers and lets the user move and resize a scan area over it.
 * Layout works out one scale and origin from the current widget size on every call. Painting, hit
 * testing and the ImageToWidget and WidgetToImage mappings all go through it, so they follow any
 * resize. A left press records which edges HitTest found, the pointer in image pixels and the area
 * as it was. Each later move rebuilds the area from those three through ClampMove or ClampResize
 * and emits AreaChanged, and the release ends the drag.
 */
#include "TScanAreaView.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Edge bits that HitTest combines, e.g. kLeft | kTop for the top-left grip. kMove sets all four
// bits, so a move must be recognised by equality with kMove before the single bits are tested.
constexpr int kLeft = 1, kTop = 2, kRight = 4, kBottom = 8, kMove = 15;

} // namespace

TScanAreaView::TScanAreaView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ImageEnView2"));
    // Tracking delivers mouse moves without a pressed button. mouseMoveEvent needs them to switch
    // between the resize and move cursors while the pointer only hovers.
    setMouseTracking(true);
    setMinimumSize(300, 240);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void TScanAreaView::SetImage(const QImage& image, int dpiX, int dpiY)
{
    FImage = image;
    FImageSize = image.size();
    FDpiX = dpiX;
    FDpiY = dpiY;
    FHasArea = true;
    // A new prescan resets the area to the whole image, e.g. an 850 x 1100 image gives (0, 0, 850,
    // 1100). Listeners receive it straight away through AreaChanged.
    FArea = QRect(QPoint(0, 0), FImageSize);
    update();
    emit AreaChanged(FArea);
}

// Unlike SetImage and SetArea, clearing emits no AreaChanged.
void TScanAreaView::Clear()
{
    FImage = QImage();
    FImageSize = QSize();
    FHasArea = false;
    FArea = QRect();
    update();
}

void TScanAreaView::SetArea(const QRect& area)
{
    // A requested area is cut back to the image edges rather than shifted, so an area hanging over
    // the right edge loses width.
    FArea = ClampResize(area, FImageSize);
    update();
    emit AreaChanged(FArea);
}

void TScanAreaView::SetHint(const QString& hint)
{
    FHint = hint;
    update();
}

void TScanAreaView::SetAreaEnabled(bool enabled)
{
    FEnabled = enabled;
    update();
}

// For a 100 x 80 image, the area (90, 10, 30, 20) keeps its 30 x 20 size and is pushed back to
// (70, 10). An area larger than the image first shrinks to the image size and then lands at the
// origin.
QRect TScanAreaView::ClampMove(QRect a, const QSize& size)
{
    // The size stays; the position is pushed back inside.
    a.setWidth(std::min(a.width(), size.width()));
    a.setHeight(std::min(a.height(), size.height()));
    int x = std::max(a.x(), 0);
    int y = std::max(a.y(), 0);
    if (x + a.width() >= size.width())
        x = size.width() - a.width();
    if (y + a.height() > size.height())
        y = size.height() - a.height();
    a.moveTo(x, y);
    return a;
}

// For a 100 x 80 image, (-10, 5, 50, 200) becomes (0, 5, 40, 75): the left edge is cut to 0, the
// right stays at 40 and the bottom is cut from 205 to 80.
QRect TScanAreaView::ClampResize(QRect a, const QSize& size)
{
    // Edges beyond the image are cut back to it.
    const int left = std::clamp(a.left(), 0, size.width());
    const int top = std::clamp(a.top(), 0, size.height());
    // Right and bottom are clamped against the already clamped left and top, so the resulting
    // width and height are never negative.
    const int right = std::clamp(a.x() + a.width(), left, size.width());
    const int bottom = std::clamp(a.y() + a.height(), top, size.height());
    return QRect(left, top, right - left, bottom - top);
}

// Fits the image into the room beside the rulers. For a 422 x 322 widget the room is (22, 22, 400,
// 300). An 800 x 600 image fits at 0.5 and is shown at 0.475 as 380 x 285, centred with its origin
// at (32, 29.5).
void TScanAreaView::Layout(double& scale, QPointF& origin) const
{
    const QRectF room(RulerSize, RulerSize, width() - RulerSize, height() - RulerSize);
    if (FImageSize.isEmpty()) {
        scale = 1;
        // Without an image the scale is 1 and the origin sits just inside the ruler corner, so the
        // mappings still give usable numbers.
        origin = room.topLeft() + QPointF(8, 8);
        return;
    }
    const double fit = std::min(room.width() / FImageSize.width(), room.height() / FImageSize.height());
    scale = fit * 0.95;
    const QSizeF shown(FImageSize.width() * scale, FImageSize.height() * scale);
    origin = room.center() - QPointF(shown.width() / 2, shown.height() / 2);
}

QRectF TScanAreaView::ImageToWidget(const QRectF& r) const
{
    double s;
    QPointF o;
    Layout(s, o);
    return QRectF(o.x() + r.x() * s, o.y() + r.y() * s, r.width() * s, r.height() * s);
}

QPointF TScanAreaView::WidgetToImage(const QPointF& p) const
{
    double s;
    QPointF o;
    Layout(s, o);
    return QPointF((p.x() - o.x()) / s, (p.y() - o.y()) / s);
}

void TScanAreaView::PaintRulers(QPainter& p, double scale, const QPointF& origin)
{
    const QColor back(241, 243, 246), ink(90, 100, 112);
    p.fillRect(QRect(0, 0, width(), RulerSize), back);
    p.fillRect(QRect(0, 0, RulerSize, height()), back);
    p.setPen(QColor(200, 206, 214));
    p.drawLine(RulerSize, RulerSize - 1, width(), RulerSize - 1);
    p.drawLine(RulerSize - 1, RulerSize, RulerSize - 1, height());
    if (FImageSize.isEmpty())
        return;
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    p.setPen(ink);
    // Pixels of the widget per millimetre of the page.
    const double mmX = FDpiX > 0 ? scale * FDpiX / 25.4 : 0;
    const double mmY = FDpiY > 0 ? scale * FDpiY / 25.4 : 0;
    const double endX = origin.x() + FImageSize.width() * scale;
    const double endY = origin.y() + FImageSize.height() * scale;
    // Ticks start at the image's left edge, not at the widget's, so 0 cm lines up with the first
    // image column.
    if (mmX > 0) {
        for (int mm = 0;; ++mm) {
            const double x = origin.x() + mm * mmX;
            // The loop ends past the image's far edge or past the widget, whichever comes first.
            if (x > endX + 0.5 || x > width())
                break;
            const bool cm = mm % 10 == 0;
            // Below 2.5 widget pixels per millimetre only the centimetre ticks are drawn. For
            // example, scale 0.475 at 100 dpi gives about 1.87, so only every tenth tick appears.
            if (!cm && mmX < 2.5)
                continue;
            // Tick lengths are 10 pixels for whole centimetres (with their number), 6 for half
            // centimetres and 3 for the other millimetres.
            const int len = cm ? 10 : (mm % 5 == 0 ? 6 : 3);
            p.drawLine(QPointF(x, RulerSize - len), QPointF(x, RulerSize - 1));
            if (cm)
                p.drawText(QPointF(x + 2, 10), QString::number(mm / 10));
        }
    }
    if (mmY > 0) {
        for (int mm = 0;; ++mm) {
            const double y = origin.y() + mm * mmY;
            if (y > endY + 0.5 || y > height())
                break;
            const bool cm = mm % 10 == 0;
            if (!cm && mmY < 2.5)
                continue;
            const int len = cm ? 10 : (mm % 5 == 0 ? 6 : 3);
            p.drawLine(QPointF(RulerSize - len, y), QPointF(RulerSize - 1, y));
            if (cm)
                p.drawText(QPointF(2, y + 10), QString::number(mm / 10));
        }
    }
    p.drawText(QRect(0, 0, RulerSize, RulerSize), Qt::AlignCenter, QStringLiteral("cm"));
}

void TScanAreaView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    double s;
    QPointF o;
    Layout(s, o);
    if (!FImage.isNull()) {
        const QRectF target = ImageToWidget(QRectF(QPointF(0, 0), QSizeF(FImageSize)));
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // While an area is active the whole image is drawn at half opacity. The area's own part is
        // then drawn again at full opacity below, which makes the area stand out.
        p.setOpacity(FEnabled && FHasArea ? 0.5 : 1.0);
        p.drawImage(target, FImage);
        p.setOpacity(1.0);
        p.setPen(QColor(200, 206, 214));
        p.drawRect(target.adjusted(-1, -1, 0, 0));
    }
    if (FImage.isNull() && !FHint.isEmpty()) {
        p.setPen(QColor(130, 138, 150));
        const QRect room(RulerSize + 40, RulerSize, width() - RulerSize - 80, height() - RulerSize);
        p.drawText(room, Qt::AlignCenter | Qt::TextWordWrap, FHint);
    }
    if (FHasArea && FEnabled) {
        const QRectF r = ImageToWidget(QRectF(FArea));
        if (!FImage.isNull() && !FArea.isEmpty())
            p.drawImage(r, FImage, QRectF(FArea));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(192, 192, 192), 1));
        p.drawRect(r);
        // Grips: black boxes with a green inside.
        const double g = GripSize;
        // Eight grips, at the four corners and the midpoints of the four edges; HitTest uses the
        // same positions with its tolerance.
        const QPointF points[8] = {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(),
                                   QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()),
                                   QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y())};
        for (const QPointF& c : points) {
            const QRectF box(c.x() - g / 2 - 1, c.y() - g / 2 - 1, g + 2, g + 2);
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(QColor(0, 176, 80));
            p.drawRect(box);
        }
    }
    // The rulers are painted last so they cover any part of the image or area that reaches into
    // the ruler strips.
    PaintRulers(p, s, o);
}

// Each edge catches the pointer within GripSize + 2 = 7 widget pixels. Left is tested before right
// and top before bottom, so on a very narrow area the left or top edge wins. Near a corner two
// bits combine. Inside the area but away from the edges the result is kMove, and outside it, or
// while the area is off, the result is 0.
int TScanAreaView::HitTest(const QPointF& pos) const
{
    if (!FHasArea || !FEnabled)
        return 0;
    const QRectF r = ImageToWidget(QRectF(FArea));
    const double t = GripSize + 2;
    int edges = 0;
    const bool inY = pos.y() >= r.top() - t && pos.y() <= r.bottom() + t;
    const bool inX = pos.x() >= r.left() - t && pos.x() <= r.right() + t;
    if (inY && std::fabs(pos.x() - r.left()) <= t)
        edges |= kLeft;
    else if (inY && std::fabs(pos.x() - r.right()) <= t)
        edges |= kRight;
    if (inX && std::fabs(pos.y() - r.top()) <= t)
        edges |= kTop;
    else if (inX && std::fabs(pos.y() - r.bottom()) <= t)
        edges |= kBottom;
    if (edges == 0 && r.contains(pos))
        edges = kMove;
    return edges;
}

void TScanAreaView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // A press outside the area leaves FDrag at 0, so later moves only update the cursor.
    FDrag = HitTest(e->position());
    FDragStart = WidgetToImage(e->position());
    FDragArea = FArea;
}

void TScanAreaView::mouseMoveEvent(QMouseEvent* e)
{
    if (!FDrag) {
        switch (HitTest(e->position())) {
        case kLeft: case kRight: setCursor(Qt::SizeHorCursor); break;
        case kTop: case kBottom: setCursor(Qt::SizeVerCursor); break;
        case kLeft | kTop: case kRight | kBottom: setCursor(Qt::SizeFDiagCursor); break;
        case kRight | kTop: case kLeft | kBottom: setCursor(Qt::SizeBDiagCursor); break;
        case kMove: setCursor(Qt::SizeAllCursor); break;
        default: unsetCursor(); break;
        }
        return;
    }
    // The offset is measured from the press point and applied to the area as it was at the press.
    // Rounding therefore never adds up over many move events.
    const QPointF d = WidgetToImage(e->position()) - FDragStart;
    const int dx = qRound(d.x()), dy = qRound(d.y());
    QRect a = FDragArea;
    if (FDrag == kMove) {
        a.translate(dx, dy);
        FArea = ClampMove(a, FImageSize);
    } else {
        int left = a.left(), top = a.top(), right = a.x() + a.width(), bottom = a.y() + a.height();
        // Each dragged edge stops one pixel short of the opposite edge. For example, with left 10
        // and right 50, dragging the left edge by +60 gives left 49.
        if (FDrag & kLeft)
            left = std::min(left + dx, right - 1);
        if (FDrag & kRight)
            right = std::max(right + dx, left + 1);
        if (FDrag & kTop)
            top = std::min(top + dy, bottom - 1);
        if (FDrag & kBottom)
            bottom = std::max(bottom + dy, top + 1);
        FArea = ClampResize(QRect(left, top, right - left, bottom - top), FImageSize);
    }
    update();
    emit AreaChanged(FArea);
}

void TScanAreaView::mouseReleaseEvent(QMouseEvent*)
{
    // The drag ends here; the area was already reported on every move.
    FDrag = 0;
}
