#include "TPageView.h"

#include "AreaScale.h"
#include "TLayerDragTool.h"
#include "TPanZoomTool.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr double kZoomEpsilon = 1e-9;
// A page of A4 proportions (150 dpi) for an empty page of unknown size.
constexpr int kEmptyPageWidth = 1240;
constexpr int kEmptyPageHeight = 1754;
const QColor kLayerOutline(192, 192, 192);
const QColor kEmptyPageOutline(200, 200, 200);
// A white page on the white view: a thin border and a soft shadow.
const QColor kPageBorder(150, 150, 150);
const QColor kPageShadow(0, 0, 0, 36);
constexpr int kShadowDepth = 4;

bool IsNativeDisplayFormat(QImage::Format f)
{
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

// 1-bit pages are drawn from an 8-bit grey copy: a quarter of the memory of a
// 32-bit copy, and still a format the raster engine scales directly.
QImage MonoToGray(const QImage& mono)
{
    QImage gray(mono.size(), QImage::Format_Grayscale8);
    const QList<QRgb> table = mono.colorTable();
    uchar level[2] = {0, 255};
    for (int i = 0; i < 2 && i < table.size(); ++i)
        level[i] = uchar(qGray(table[i]));
    // The eight grey bytes of every possible byte of pixels.
    const bool lsb = mono.format() == QImage::Format_MonoLSB;
    uchar expand[256][8];
    for (int b = 0; b < 256; ++b)
        for (int k = 0; k < 8; ++k)
            expand[b][k] = level[lsb ? (b >> k) & 1 : (b >> (7 - k)) & 1];
    const int w = mono.width();
    const int fullBytes = w / 8, rest = w % 8;
    for (int y = 0; y < mono.height(); ++y) {
        const uchar* src = mono.constScanLine(y);
        uchar* dst = gray.scanLine(y);
        for (int i = 0; i < fullBytes; ++i)
            std::memcpy(dst + i * 8, expand[src[i]], 8);
        if (rest)
            std::memcpy(dst + fullBytes * 8, expand[src[fullBytes]], std::size_t(rest));
    }
    return gray;
}

// 24-bit pages (the page bitmaps come as blue, green, red) to the 32-bit form
// the painter blits; Qt's general conversion takes several times longer.
QImage Rgb24ToRgb32(const QImage& image)
{
    const bool bgr = image.format() == QImage::Format_BGR888;
    QImage out(image.size(), QImage::Format_RGB32);
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const uchar* s = image.constScanLine(y);
        auto* d = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x, s += 3)
            d[x] = bgr ? qRgb(s[2], s[1], s[0]) : qRgb(s[0], s[1], s[2]);
    }
    return out;
}

} // namespace

TPageView::TPageView(QWidget* parent)
    : QAbstractScrollArea(parent)
    , FLayerTool(std::make_unique<TLayerDragTool>())
    , FPanTool(std::make_unique<TPanZoomTool>())
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::WheelFocus);
    viewport()->setMouseTracking(true);
    // Painted entirely by paintEvent; no system background fill first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    FRefineTimer.setSingleShot(true);
    FRefineTimer.setInterval(RefineDelayMs);
    connect(&FRefineTimer, &QTimer::timeout, this, &TPageView::RefineNow);
}

TPageView::~TPageView() = default;

// ---- The page ----------------------------------------------------------------

void TPageView::SetImage(const QImage& image)
{
    if (image.isNull()) {
        Clear();
        return;
    }
    SetPageImage(image, false);
}

void TPageView::ShowEmptyPage(QSize size)
{
    if (!size.isValid() || size.isEmpty())
        size = QSize(kEmptyPageWidth, kEmptyPageHeight);
    QImage page(size, QImage::Format_Mono);
    page.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    page.fill(1);
    SetPageImage(page, true);
}

void TPageView::Clear()
{
    FImage = QImage();
    FDisplay = QImage();
    FEmptyPage = false;
    FLayers.clear();
    FCurrentLayer = -1;
    emit PageReplaced();
    FDragTool = nullptr;
    InvalidateRefined();
    UpdateScrollBars();
    viewport()->update();
    emit ImageChanged();
}

void TPageView::SetPageImage(const QImage& image, bool emptyPage)
{
    FImage = image;
    FEmptyPage = emptyPage;
    BuildDisplayImage();
    FLayers.assign(1, TPageLayer{});
    TPageLayer& page = FLayers[0];
    page.Width = FImage.width();
    page.Height = FImage.height();
    page.Selectable = false;
    page.ShowBox = false;
    page.Visible = FMode != TPageViewMode::Save;
    FCurrentLayer = 0;
    emit PageReplaced();
    FDragTool = nullptr;
    InvalidateRefined();
    GetCurrentZoom();
    SetScrollPos(QPoint(0, 0));
    viewport()->update();
    emit ImageChanged();
}

void TPageView::BuildDisplayImage()
{
    FDisplay = QImage();
    if (FImage.isNull() || IsNativeDisplayFormat(FImage.format()))
        return;
    switch (FImage.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        FDisplay = MonoToGray(FImage);
        break;
    case QImage::Format_Grayscale8:
        FDisplay = FImage;
        break;
    case QImage::Format_BGR888:
    case QImage::Format_RGB888:
        FDisplay = Rgb24ToRgb32(FImage);
        break;
    default:
        FDisplay = FImage.convertToFormat(FImage.hasAlphaChannel()
                                              ? QImage::Format_ARGB32_Premultiplied
                                              : QImage::Format_RGB32);
        break;
    }
}

const QImage& TPageView::DisplayImage() const
{
    return FDisplay.isNull() ? FImage : FDisplay;
}

void TPageView::ReplaceImage(const QImage& image)
{
    if (image.isNull() || FLayers.empty()) {
        SetImage(image);
        return;
    }
    const bool resized = image.size() != FImage.size();
    FImage = image;
    FEmptyPage = false;
    emit PageReplaced();
    BuildDisplayImage();
    FLayers[0].Width = FImage.width();
    FLayers[0].Height = FImage.height();
    InvalidateRefined();
    if (resized)
        GetCurrentZoom();
    viewport()->update();
    emit ImageChanged();
}

QImage& TPageView::BeginImageEdit()
{
    if (!FImage.isNull() && !IsNativeDisplayFormat(FImage.format())) {
        // The display form of a colour page is already this 32-bit image.
        const bool displayIs32 = !FDisplay.isNull() && IsNativeDisplayFormat(FDisplay.format());
        FImage = displayIs32 ? FDisplay
                             : FImage.convertToFormat(FImage.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                               : QImage::Format_RGB32);
        FDisplay = QImage();
    }
    FEmptyPage = false;
    return FImage;
}

void TPageView::EndImageEdit(const QRect& changedPageRect)
{
    if (FImage.isNull())
        return;
    if (!FDisplay.isNull())
        BuildDisplayImage();
    emit ImageEdited(changedPageRect);
    InvalidateRefined();
    if (changedPageRect.isValid())
        viewport()->update(BmpToScr(QRectF(changedPageRect)).toAlignedRect().adjusted(-1, -1, 1, 1));
    else
        viewport()->update();
    emit ImageChanged();
}

// ---- Layers ------------------------------------------------------------------

int TPageView::AddLayer(const QRectF& pageRect)
{
    if (FLayers.empty())
        return -1;
    TPageLayer layer;
    layer.PosX = pageRect.x();
    layer.PosY = pageRect.y();
    layer.Width = pageRect.width();
    layer.Height = pageRect.height();
    if (FMode == TPageViewMode::Save)
        layer.ShowBox = false;
    FLayers.push_back(layer);
    const int index = LayersCount() - 1;
    if (FMode != TPageViewMode::Brush)
        FCurrentLayer = index;
    viewport()->update();
    return index;
}

void TPageView::RemoveLayers()
{
    if (FLayers.size() > 1)
        FLayers.resize(1);
    if (FCurrentLayer > 0)
        FCurrentLayer = 0;
    if (FDragTool == FLayerTool.get())
        FDragTool = nullptr;
    viewport()->update();
}

void TPageView::SetLayerRect(int index, const QRectF& pageRect)
{
    if (index <= 0)
        return; // the page layer always covers the page
    TPageLayer& l = Layer(index);
    l.PosX = pageRect.x();
    l.PosY = pageRect.y();
    l.Width = pageRect.width();
    l.Height = pageRect.height();
    viewport()->update();
}

QRectF TPageView::LayerRect(int index) const
{
    const TPageLayer& l = Layer(index);
    return {l.PosX, l.PosY, l.Width, l.Height};
}

void TPageView::SetCurrentLayer(int index)
{
    if (index < 0 || index >= LayersCount())
        return;
    FCurrentLayer = index;
    viewport()->update();
}

void TPageView::SetDrawLayerHandler(TDrawLayerHandler handler)
{
    FDrawLayer = std::move(handler);
    viewport()->update();
}

void TPageView::SetLayerMoveSizeHandler(TLayerMoveSizeHandler handler)
{
    FLayerMoveSize = std::move(handler);
}

void TPageView::DragLayerTo(int layer, TLayerMoveSizeEvent event, const QRectF& proposal)
{
    double x = proposal.x(), y = proposal.y(), w = proposal.width(), h = proposal.height();
    if (FLayerMoveSize)
        FLayerMoveSize(layer, event, x, y, w, h);
    SetLayerRect(layer, QRectF(x, y, w, h));
    emit LayerChanged(layer);
}

// ---- Modes -------------------------------------------------------------------

void TPageView::SetMode(TPageViewMode mode)
{
    FMode = mode;
    FDragTool = nullptr;
    if (!FLayers.empty()) {
        switch (mode) {
        case TPageViewMode::Edit:
            FLayers[0].Visible = true;
            FCurrentLayer = LayersCount() > 1 ? 1 : 0;
            break;
        case TPageViewMode::Brush:
            FLayers[0].Visible = true;
            FCurrentLayer = 0;
            break;
        case TPageViewMode::Save:
            FLayers[0].Visible = false;
            if (LayersCount() > 1) {
                FCurrentLayer = 1;
                FLayers[1].ShowBox = false;
            }
            break;
        }
    }
    viewport()->unsetCursor();
    viewport()->update();
}

void TPageView::SetBrushTool(TPageViewTool* tool)
{
    if (FTool && FDragTool == FTool)
        FDragTool = nullptr;
    FTool = tool;
    viewport()->update();
}

// ---- Zoom --------------------------------------------------------------------

double TPageView::NextZoomUp(double value)
{
    const int v = int(value); // the integer part, toward zero
    if (v % 10 != 0)
        return v - (v % 10) + 10;
    return 10.0 * std::round((value + 10.0) / 10.0);
}

double TPageView::NextZoomDown(double value)
{
    const int v = int(value);
    if (v % 10 != 0)
        return v - (v % 10);
    return 10.0 * std::round((value - 10.0) / 10.0);
}

double TPageView::ClampZoom(double value)
{
    if (!(value >= MinZoom)) // also catches NaN
        return MinZoom;
    return std::min(value, MaxZoom);
}

double TPageView::FitZoom(bool toWidth) const
{
    const QSize full = maximumViewportSize();
    const double iw = FImage.width(), ih = FImage.height();
    if (iw <= 0 || ih <= 0 || full.isEmpty())
        return FZoom;
    // Fitted to the whole area first; when the page is then too long across,
    // the bar it needs takes room from the fitted direction, so the fit is
    // made again in what the bar leaves. Judged by the viewport the view will
    // have once its bars are settled, not by the bars shown at the moment.
    const auto fits = [&](double percent) {
        const QSize content = ContentSize(percent);
        const QSize vp = SettledViewport(content);
        return toWidth ? content.width() <= vp.width() : content.height() <= vp.height();
    };
    const double z = ClampZoom((toWidth ? full.width() / iw : full.height() / ih) * 100.0);
    if (fits(z))
        return z;
    const int bar = toWidth ? ScrollBarExtent(Qt::Vertical) : ScrollBarExtent(Qt::Horizontal);
    return ClampZoom((toWidth ? (full.width() - bar) / iw : (full.height() - bar) / ih) * 100.0);
}

QSize TPageView::ContentSize(double percent) const
{
    if (!HasPage())
        return {0, 0};
    const double z = percent / 100.0;
    return {std::max(1, int(std::lround(FImage.width() * z))),
            std::max(1, int(std::lround(FImage.height() * z)))};
}

int TPageView::ScrollBarExtent(Qt::Orientation orientation) const
{
    // As the scroll area lays its bars out: a bar's thickness is its size hint.
    return orientation == Qt::Horizontal ? horizontalScrollBar()->sizeHint().height()
                                         : verticalScrollBar()->sizeHint().width();
}

// The viewport once the scroll area has shown the bars that a page of this
// size needs and hidden the others. A bar in one direction can make the other
// one needed, so both are decided together; the scroll ranges are then set
// against this size, which is what makes the area show exactly these bars.
QSize TPageView::SettledViewport(const QSize& content) const
{
    const QSize full = maximumViewportSize();
    const int hExt = ScrollBarExtent(Qt::Horizontal);
    const int vExt = ScrollBarExtent(Qt::Vertical);
    bool needH = content.width() > full.width();
    bool needV = content.height() > full.height();
    if (needH && !needV)
        needV = content.height() > full.height() - hExt;
    if (needV && !needH)
        needH = content.width() > full.width() - vExt;
    return {std::max(0, full.width() - (needV ? vExt : 0)), std::max(0, full.height() - (needH ? hExt : 0))};
}

double TPageView::GetCurrentZoom()
{
    switch (FZoomMode) {
    case TZoomMode::FitToWidth:
    case TZoomMode::FitToHeight:
        if (HasPage())
            FZoomValue = FitZoom(FZoomMode == TZoomMode::FitToWidth);
        break;
    case TZoomMode::Zoom:
        break;
    }
    ApplyZoom(FZoomValue, nullptr);
    return FZoom;
}

void TPageView::SetZoomMode(TZoomMode mode)
{
    const bool changed = mode != FZoomMode;
    FZoomMode = mode;
    if (changed)
        emit ZoomModeChanged(mode);
    GetCurrentZoom();
}

void TPageView::SetZoom(double percent)
{
    if (FZoomMode != TZoomMode::Zoom) {
        FZoomMode = TZoomMode::Zoom;
        emit ZoomModeChanged(FZoomMode);
    }
    FZoomValue = ClampZoom(percent);
    ApplyZoom(FZoomValue, nullptr);
}

void TPageView::ZoomIn() { StepZoom(true, nullptr); }
void TPageView::ZoomOut() { StepZoom(false, nullptr); }
void TPageView::Zoom100() { SetZoom(100.0); }

void TPageView::StepZoom(bool up, const QPointF* anchorScreen)
{
    const double next = up ? NextZoomUp(FZoom) : NextZoomDown(FZoom);
    if (FZoomMode != TZoomMode::Zoom) {
        FZoomMode = TZoomMode::Zoom;
        emit ZoomModeChanged(FZoomMode);
    }
    FZoomValue = ClampZoom(next);
    ApplyZoom(FZoomValue, anchorScreen);
}

void TPageView::ApplyZoom(double percent, const QPointF* anchorScreen)
{
    percent = ClampZoom(percent);
    const QPointF anchor = anchorScreen ? *anchorScreen
                                        : QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0);
    const QPointF pagePoint = ScrToBmp(anchor);
    const bool changed = std::abs(percent - FZoom) > kZoomEpsilon;
    FZoom = percent;
    UpdateScrollBars();
    if (HasPage() && changed) {
        const double z = FZoom / 100.0;
        horizontalScrollBar()->setValue(int(std::lround(pagePoint.x() * z - anchor.x())));
        verticalScrollBar()->setValue(int(std::lround(pagePoint.y() * z - anchor.y())));
    }
    if (changed)
        InvalidateRefined();
    viewport()->update();
    emit ZoomChanged(FZoom);
}

// ---- Scrolling and coordinates -------------------------------------------------

void TPageView::UpdateScrollBars()
{
    // Against the viewport as it will be, not as it is: right after a resize
    // the area still shows the bars of the old ranges, and ranges measured
    // against that leftover viewport would keep a bar that is not needed.
    const QSize content = ContentSize(FZoom);
    const QSize vp = HasPage() ? SettledViewport(content) : viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - vp.width()));
    verticalScrollBar()->setRange(0, std::max(0, content.height() - vp.height()));
    horizontalScrollBar()->setPageStep(std::max(1, vp.width()));
    verticalScrollBar()->setPageStep(std::max(1, vp.height()));
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

QPoint TPageView::ScrollPos() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void TPageView::SetScrollPos(const QPoint& pos)
{
    horizontalScrollBar()->setValue(pos.x());
    verticalScrollBar()->setValue(pos.y());
}

void TPageView::CenterOn(const QPointF& pagePos)
{
    const double z = FZoom / 100.0;
    SetScrollPos(QPoint(int(std::lround(pagePos.x() * z - viewport()->width() / 2.0)),
                        int(std::lround(pagePos.y() * z - viewport()->height() / 2.0))));
}

// Screen position of the page's top-left corner: centred while the page is
// smaller than the viewport, otherwise moved by the scroll bars. Whole pixels,
// so that a page at 100 % is drawn without resampling.
QPointF TPageView::PageOrigin() const
{
    if (!HasPage())
        return {0, 0};
    const QSize content = ContentSize(FZoom);
    const int cw = content.width(), ch = content.height();
    const QSize vp = viewport()->size();
    const int ox = cw < vp.width() ? (vp.width() - cw) / 2 : -horizontalScrollBar()->value();
    const int oy = ch < vp.height() ? (vp.height() - ch) / 2 : -verticalScrollBar()->value();
    return {double(ox), double(oy)};
}

double TPageView::XBmp2Scr(double x) const { return PageOrigin().x() + x * FZoom / 100.0; }
double TPageView::YBmp2Scr(double y) const { return PageOrigin().y() + y * FZoom / 100.0; }
double TPageView::XScr2Bmp(double x) const { return (x - PageOrigin().x()) * 100.0 / FZoom; }
double TPageView::YScr2Bmp(double y) const { return (y - PageOrigin().y()) * 100.0 / FZoom; }

QPointF TPageView::BmpToScr(const QPointF& p) const
{
    const QPointF o = PageOrigin();
    const double z = FZoom / 100.0;
    return {o.x() + p.x() * z, o.y() + p.y() * z};
}

QPointF TPageView::ScrToBmp(const QPointF& p) const
{
    const QPointF o = PageOrigin();
    const double z = FZoom / 100.0;
    return {(p.x() - o.x()) / z, (p.y() - o.y()) / z};
}

QRectF TPageView::BmpToScr(const QRectF& r) const
{
    return QRectF(BmpToScr(r.topLeft()), BmpToScr(r.bottomRight()));
}

QRectF TPageView::ScrToBmp(const QRectF& r) const
{
    return QRectF(ScrToBmp(r.topLeft()), ScrToBmp(r.bottomRight()));
}

void TPageView::scrollContentsBy(int, int)
{
    viewport()->update();
}

// ---- Look and painting -----------------------------------------------------------

void TPageView::SetBackground(const QColor& color)
{
    FBackground = color;
    viewport()->update();
}

void TPageView::InvalidateRefined()
{
    FRefined = QImage();
    FRefinedZoom = 0;
    if (HasPage() && DeviceZoom() < 100.0 - kZoomEpsilon)
        FRefineTimer.start();
    else
        FRefineTimer.stop();
}

bool TPageView::IsRefined() const
{
    if (!HasPage() || DeviceZoom() >= 100.0 - kZoomEpsilon)
        return true;
    return !FRefined.isNull() && std::abs(FRefinedZoom - DeviceZoom()) <= kZoomEpsilon;
}

// The zoom in device pixels: on a high-density screen the smooth copy is made
// for the screen's pixels, not the logical ones.
double TPageView::DeviceZoom() const
{
    return FZoom * viewport()->devicePixelRatioF();
}

void TPageView::RefineNow()
{
    FRefineTimer.stop();
    if (IsRefined())
        return;
    const QSize content = ContentSize(DeviceZoom());
    const int cw = content.width(), ch = content.height();
    const QImage& display = DisplayImage();
    if (display.format() == QImage::Format_Grayscale8)
        FRefined = ShrinkGrayAreaAverage(display, cw, ch);
    else
        FRefined = display.scaled(cw, ch, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    FRefinedZoom = DeviceZoom();
    viewport()->update();
}

void TPageView::DrawPage(QPainter& painter, const QRectF& pageRect, const QImage* source, double opacity)
{
    if (!HasPage() || opacity <= 0)
        return;
    const QImage& src = source ? *source : DisplayImage();
    if (src.isNull())
        return;
    const double dpr = viewport()->devicePixelRatioF();
    // Only the part of pageRect that is on the page and inside the clip.
    QRectF part = pageRect.intersected(QRectF(0, 0, src.width(), src.height()));
    QRectF target = BmpToScr(part);
    const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect()
                                              : QRectF(viewport()->rect());
    target = target.intersected(clip.isEmpty() ? QRectF(viewport()->rect()) : clip);
    if (target.isEmpty())
        return;
    part = ScrToBmp(target);

    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    const bool pageItself = !source || source->cacheKey() == FImage.cacheKey()
                            || source->cacheKey() == DisplayImage().cacheKey();
    if (pageItself && !FRefined.isNull() && std::abs(FRefinedZoom - DeviceZoom()) <= kZoomEpsilon) {
        // The smooth copy is the page at the current zoom: a plain blit.
        const QRectF inCopy = target.translated(-PageOrigin());
        painter.drawImage(target, FRefined,
                          QRectF(inCopy.x() * dpr, inCopy.y() * dpr, inCopy.width() * dpr, inCopy.height() * dpr));
    } else if (std::abs(DeviceZoom() - 100.0) <= kZoomEpsilon || std::abs(FZoom - 100.0) <= kZoomEpsilon) {
        // At 100 % a page pixel is exactly one logical pixel, also on a
        // high-density screen: no smoothing across page pixels.
        painter.drawImage(target, src, part);
    } else if (!pageItself && DeviceZoom() < 100.0) {
        // Another image of the page (an adjusted copy): scale just the visible
        // part smoothly, so thin strokes do not break up.
        const QRect srcRect = part.toAlignedRect().intersected(src.rect());
        const QRectF alignedTarget = BmpToScr(QRectF(srcRect));
        const QImage scaled = src.copy(srcRect).scaled(
            std::max(1, int(std::lround(alignedTarget.width() * dpr))),
            std::max(1, int(std::lround(alignedTarget.height() * dpr))), Qt::IgnoreAspectRatio,
            Qt::SmoothTransformation);
        painter.setClipRect(target, Qt::IntersectClip);
        painter.drawImage(alignedTarget, scaled);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(target, src, part);
    }
    painter.restore();
}

void TPageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setClipRegion(event->region());
    painter.fillRect(event->rect(), FBackground);
    if (!HasPage())
        return;

    const QRectF pageRect(0, 0, FImage.width(), FImage.height());
    const QRect onScreen = BmpToScr(pageRect).toAlignedRect();
    if (FLayers[0].Visible && !FEmptyPage) {
        // Right and below the page only, so that a page drawn see-through
        // shows no shadow under it.
        for (int d = 2; d <= kShadowDepth; d += 2) {
            painter.fillRect(QRect(onScreen.right() + 1, onScreen.top() + d, d, onScreen.height()), kPageShadow);
            painter.fillRect(QRect(onScreen.left() + d, onScreen.bottom() + 1, onScreen.width() - d, d), kPageShadow);
        }
    }
    if (FLayers[0].Visible)
        DrawPage(painter, pageRect, nullptr, FLayers[0].Opacity);
    if (FLayers[0].Visible && !FEmptyPage) {
        // One pixel just outside each edge (filled, so that no pen falls
        // half onto the page on a high-density screen).
        const QRect& r = onScreen;
        painter.fillRect(QRect(r.left() - 1, r.top() - 1, r.width() + 2, 1), kPageBorder);
        painter.fillRect(QRect(r.left() - 1, r.bottom() + 1, r.width() + 2, 1), kPageBorder);
        painter.fillRect(QRect(r.left() - 1, r.top(), 1, r.height()), kPageBorder);
        painter.fillRect(QRect(r.right() + 1, r.top(), 1, r.height()), kPageBorder);
    }
    if (FEmptyPage) {
        painter.setPen(QPen(kEmptyPageOutline, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(BmpToScr(pageRect).adjusted(0, 0, -1, -1));
    }

    for (int i = 1; i < LayersCount(); ++i) {
        const TPageLayer& layer = FLayers[std::size_t(i)];
        if (!layer.Visible || layer.Opacity <= 0)
            continue;
        painter.save();
        painter.setOpacity(layer.Opacity);
        if (!(FDrawLayer && FDrawLayer(painter, i))) {
            const QRectF r = LayerRect(i);
            DrawPage(painter, r);
            if (layer.ShowBox) {
                painter.setOpacity(1.0);
                painter.setPen(QPen(kLayerOutline, 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(BmpToScr(r));
            }
        }
        painter.restore();
    }

    if (TPageViewTool* tool = ModeTool())
        tool->PaintOverlay(*this, painter, FHoverValid ? &FHoverPage : nullptr);
}

// ---- Resizing, wheel and keys ------------------------------------------------------

void TPageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // When the window (or splitter) changes the view's size, the page point in
    // the middle stays in the middle, except along a scroll bar at its start:
    // the top of a page stays on top. When only a scroll bar comes or goes,
    // nothing moves (so a zoom at the mouse stays at the mouse).
    const bool widgetResized = FWidgetSize.isValid() && size() != FWidgetSize;
    const QPoint scroll = ScrollPos();
    const QPointF oldMiddle = FViewportSize.isValid() && HasPage()
        ? QPointF((FViewportSize.width() / 2.0 + scroll.x()) * 100.0 / FZoom,
                  (FViewportSize.height() / 2.0 + scroll.y()) * 100.0 / FZoom)
        : QPointF();
    // A fit mode follows the new size; a fixed zoom stays.
    GetCurrentZoom();
    if (widgetResized && FViewportSize.isValid() && HasPage()) {
        const double z = FZoom / 100.0;
        const QSize vp = viewport()->size();
        if (scroll.x() > 0)
            horizontalScrollBar()->setValue(int(std::lround(oldMiddle.x() * z - vp.width() / 2.0)));
        if (scroll.y() > 0)
            verticalScrollBar()->setValue(int(std::lround(oldMiddle.y() * z - vp.height() / 2.0)));
    }
    FViewportSize = viewport()->size();
    FWidgetSize = size();
}

void TPageView::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Touchpads and free-spinning wheels send fractions of a notch (120);
    // they add up to whole zoom steps.
    FWheelZoomDelta += event->angleDelta().y();
    const int steps = FWheelZoomDelta / 120;
    FWheelZoomDelta -= steps * 120;
    if (steps != 0 && HasPage()) {
        const QPointF at = event->position();
        for (int i = 0; i < std::abs(steps); ++i)
            StepZoom(steps > 0, &at);
    }
    event->accept();
}

void TPageView::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (event->matches(QKeySequence::ZoomIn) || (ctrl && event->key() == Qt::Key_Equal)) {
        ZoomIn();
    } else if (event->matches(QKeySequence::ZoomOut)) {
        ZoomOut();
    } else if (ctrl && event->key() == Qt::Key_0) {
        Zoom100();
    } else {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

// ---- Mouse: handed to the tools ----------------------------------------------------

TPageViewTool* TPageView::ModeTool() const
{
    switch (FMode) {
    case TPageViewMode::Edit: return FLayerTool.get();
    case TPageViewMode::Brush: return FTool;
    case TPageViewMode::Save: return FPanTool.get();
    }
    return nullptr;
}

TPageViewMouse TPageView::MouseAt(const QMouseEvent& event) const
{
    return {event.position(), ScrToBmp(event.position()), event.button(), event.modifiers()};
}

void TPageView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (FDragTool)
        return;
    TPageViewTool* tool = event->button() == Qt::MiddleButton ? FPanTool.get() : ModeTool();
    if (tool && tool->MousePress(*this, MouseAt(*event))) {
        FDragTool = tool;
        FDragButton = event->button();
    }
}

void TPageView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    const TPageViewMouse mouse = MouseAt(*event);
    FHoverValid = HasPage();
    FHoverPage = mouse.Page;
    if (FDragTool) {
        FDragTool->MouseMove(*this, mouse);
        return;
    }
    UpdateCursor(mouse.Screen);
    if (TPageViewTool* tool = ModeTool(); tool && tool->OverlayFollowsMouse())
        viewport()->update();
}

void TPageView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!FDragTool || event->button() != FDragButton)
        return;
    TPageViewTool* tool = std::exchange(FDragTool, nullptr);
    tool->MouseRelease(*this, MouseAt(*event));
    UpdateCursor(event->position());
}

void TPageView::leaveEvent(QEvent* event)
{
    FHoverValid = false;
    if (TPageViewTool* tool = ModeTool(); tool && tool->OverlayFollowsMouse())
        viewport()->update();
    QAbstractScrollArea::leaveEvent(event);
}

void TPageView::UpdateCursor(const QPointF& pos)
{
    TPageViewTool* tool = HasPage() ? ModeTool() : nullptr;
    viewport()->setCursor(tool ? tool->Cursor(*this, pos) : QCursor(Qt::ArrowCursor));
}
