#pragma once
// The page view: shows one page image at a zoom, with scroll bars, the fit
// modes and zoom steps of the zoom bar, a list of layers (layer 0 is the page,
// layer 1 the crop frame with its grips) and three interaction modes, each
// with its mouse tool (TPageViewTool): the layer drag of the Edit mode and the
// pan and zoom of the Save mode are the view's own, the brush of the Brush
// mode is given to it. The view draws, zooms and scrolls; what a drag does is
// the tool's.
//
// What the view does by itself:
//  - Displays large pages quickly: the page is converted once to a display
//    format; only the visible part is painted; while the zoom changes it paints
//    with fast linear resampling, and a moment later (RefineDelayMs) with a
//    smooth, area-averaged copy of the page at the current zoom.
//  - Keeps the zoom mode across pages and window sizes: a fit mode is applied
//    again whenever the page or the viewport size changes (ZoomChanged tells
//    the zoom bar).
//  - Wheel scrolls; Ctrl+wheel and Ctrl++ / Ctrl+- / Ctrl+0 zoom by the zoom
//    steps (leaving the fit modes, ZoomModeChanged tells the zoom bar); the
//    middle button pans in every mode, the left button pans in the Save mode
//    (TPanZoomTool).
//
// What the owner does (the main window): picks and loads the page, turns it,
// then SetImage(); adds the frame layer (AddLayer) and sets its box; installs
// the draw-layer handler (brightness and contrast, the save preview) and the
// move/size handler (clamping and recording the crop rectangle); keeps the
// undo history of the page (PageReplaced and ImageEdited say what it needs).
//
// Coordinates: "page" coordinates are pixels of the page image (x right, y
// down, origin at its top-left corner); "screen" coordinates are pixels of
// the viewport widget (viewport()), the widget that receives paint and mouse
// events. Everything runs on the user-interface thread.
#include "TPageLayer.h"
#include "TPageViewTool.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class TLayerDragTool;
class TPanZoomTool;

// How GetCurrentZoom sets the zoom: the last zoom value asked for, or fitted
// so that the page's whole width / whole height is visible.
enum class TZoomMode { Zoom, FitToWidth, FitToHeight };

// The view's mouse interaction, one per side panel:
//  Edit:  layers whose box is shown move and resize with the mouse (current
//         layer 1, TLayerDragTool); the view itself does not scroll or zoom
//         by mouse clicks or drags.
//  Brush: the brush tool paints on the page (current layer 0, page visible).
//  Save:  dragging scrolls the view, a left click zooms in a step and a right
//         click out, at the mouse (TPanZoomTool); layers stay put; the page
//         layer is hidden and layer 1's box is hidden, so only layer 1's
//         painting shows.
enum class TPageViewMode { Edit, Brush, Save };

enum class TLayerMoveSizeEvent { Moving, Resizing };

class TPageView : public QAbstractScrollArea {
    Q_OBJECT

public:
    // Zoom values are percentages. The minus step can reach 0 or less; the
    // view never goes below MinZoom.
    static constexpr double MinZoom = 5.0;
    static constexpr double MaxZoom = 3200.0;
    static constexpr int RefineDelayMs = 120;

    explicit TPageView(QWidget* parent = nullptr);
    ~TPageView() override;

    // ---- The page (layer 0) ---------------------------------------------
    // Shows image as the page: removes every layer above 0, emits
    // PageReplaced, scrolls to the top-left and applies the zoom mode again. Any
    // QImage format is accepted (1-bit pages stay 1-bit in Image()). A null
    // image is the same as Clear().
    void SetImage(const QImage& image);
    // A white page of the given size (for a source that cannot be read), so
    // that the layers and zoom still make sense; an invalid size shows a page
    // of A4 proportions. IsEmptyPage() is true until the next SetImage/Clear.
    void ShowEmptyPage(QSize size = {});
    // No page at all: a blank view without layers (the state after start-up).
    void Clear();
    bool HasPage() const { return !FImage.isNull(); }
    bool IsEmptyPage() const { return FEmptyPage; }
    // The page image as given (or as last edited / undone).
    const QImage& Image() const { return FImage; }
    QSize PageSize() const { return FImage.size(); }

    // Replaces the page image (for example the page turned in place) and
    // keeps layers and zoom mode; layer 0 takes the new size. Emits
    // PageReplaced() and ImageChanged().
    void ReplaceImage(const QImage& image);
    // For tools: the page as a 32-bit image to change in place (the 1-bit or
    // 8-bit form is dropped at the first call). Follow with EndImageEdit.
    QImage& BeginImageEdit();
    // Repaints the changed page rectangle (an invalid one: the whole page)
    // and emits ImageEdited(changedPageRect) and ImageChanged().
    void EndImageEdit(const QRect& changedPageRect);

    // ---- Layers ----------------------------------------------------------
    // 0 without a page; 1 with the page only; 2 once the frame layer is added.
    int LayersCount() const { return int(FLayers.size()); }
    // Layer 0 always lies at (0, 0) with the page size. After changing a
    // layer's fields, call update() (or SetLayerRect, which repaints).
    TPageLayer& Layer(int index) { return FLayers.at(std::size_t(index)); }
    const TPageLayer& Layer(int index) const { return FLayers.at(std::size_t(index)); }
    // Adds a layer above the others at the given page rectangle; returns its
    // index. Does nothing and returns -1 without a page.
    int AddLayer(const QRectF& pageRect);
    void RemoveLayers();                    // every layer above 0
    void SetLayerRect(int index, const QRectF& pageRect);
    QRectF LayerRect(int index) const;
    int CurrentLayer() const { return FCurrentLayer; }
    void SetCurrentLayer(int index);

    // Paints layer `layer` (>= 1) in screen coordinates; returns false to
    // leave the layer to the default painting (the page under the layer,
    // opaque, plus a silver 1-pixel outline while its box is shown). Called
    // with the painter clipped to the part being repainted.
    using TDrawLayerHandler = std::function<bool(QPainter& painter, int layer)>;
    void SetDrawLayerHandler(TDrawLayerHandler handler);
    // Called at each step of a mouse move or resize of a layer, with the
    // proposed position and size in page pixels, before they are applied; the
    // handler may change them. The layer tool has already kept the proposal
    // inside the page and at least one pixel wide and high.
    using TLayerMoveSizeHandler =
        std::function<void(int layer, TLayerMoveSizeEvent event, double& posX, double& posY,
                           double& width, double& height)>;
    void SetLayerMoveSizeHandler(TLayerMoveSizeHandler handler);
    // One step of a mouse move or resize of a layer, for the layer tool: the
    // move/size handler sees the proposal, the layer takes the result, and
    // LayerChanged is emitted.
    void DragLayerTo(int layer, TLayerMoveSizeEvent event, const QRectF& proposal);

    // Draws the page rectangle pageRect of source (default: the page itself,
    // using the view's smooth zoomed copy) into its screen rectangle. source
    // must have the page's size (for example an adjusted copy of the page).
    // For draw-layer handlers.
    void DrawPage(QPainter& painter, const QRectF& pageRect, const QImage* source = nullptr,
                  double opacity = 1.0);

    // ---- Interaction modes -----------------------------------------------
    void SetMode(TPageViewMode mode);
    TPageViewMode Mode() const { return FMode; }
    // The brush tool used in the Brush mode (not owned; may be null).
    void SetBrushTool(TPageViewTool* tool);
    TPageViewTool* BrushTool() const { return FTool; }

    // ---- Zoom ------------------------------------------------------------
    // The zoom steps of the "+" and "-" buttons: the next multiple of 10 above
    // / below the integer part of value (95 -> 100 / 90, 100 -> 110 / 90,
    // 100.5 -> 110 / 90). NextZoomDown may give 0 or less; ClampZoom keeps a
    // zoom between MinZoom and MaxZoom.
    static double NextZoomUp(double value);
    static double NextZoomDown(double value);
    static double ClampZoom(double value);

    // One zoom step up or down, leaving the fit modes (ZoomModeChanged),
    // keeping the page point under anchorScreen in place (null: the middle
    // of the viewport).
    void StepZoom(bool up, const QPointF* anchorScreen);

    // Applies the zoom mode to the view and returns the resulting zoom in
    // percent (a fit mode computes it from the page and viewport sizes).
    double GetCurrentZoom();
    double Zoom() const { return FZoom; }
    TZoomMode ZoomMode() const { return FZoomMode; }
    // Sets the mode and applies it (the Zoom mode uses the last zoom value).
    void SetZoomMode(TZoomMode mode);
    // Leaves the fit modes and shows the page at `percent` (clamped).
    void SetZoom(double percent);
    void ZoomIn();    // SetZoom(NextZoomUp(Zoom()))
    void ZoomOut();   // SetZoom(NextZoomDown(Zoom())), never below MinZoom
    void Zoom100();   // SetZoom(100)

    // ---- Scrolling and coordinates ---------------------------------------
    // Scroll offsets in screen pixels (the scroll bars' values).
    QPoint ScrollPos() const;
    void SetScrollPos(const QPoint& pos);
    // Scrolls so that the page point lies in the middle of the viewport (as
    // far as the scroll ranges allow).
    void CenterOn(const QPointF& pagePos);

    QPointF BmpToScr(const QPointF& pagePos) const;
    QPointF ScrToBmp(const QPointF& screenPos) const;
    QRectF BmpToScr(const QRectF& pageRect) const;
    QRectF ScrToBmp(const QRectF& screenRect) const;
    double XBmp2Scr(double x) const;
    double YBmp2Scr(double y) const;
    double XScr2Bmp(double x) const;
    double YScr2Bmp(double y) const;

    // ---- Look --------------------------------------------------------------
    void SetBackground(const QColor& color);
    QColor Background() const { return FBackground; }
    // Builds the smooth copy for the current zoom now instead of after
    // RefineDelayMs (for grabs, tests and benchmarks).
    void RefineNow();
    // True when the next repaint uses the smooth copy (or needs none).
    bool IsRefined() const;

signals:
    // The zoom in percent after any change (fit, resize, steps, wheel).
    void ZoomChanged(double percent);
    // The view left a fit mode by itself (Ctrl+wheel, keys, clicks in the
    // Save mode), or SetZoomMode.
    void ZoomModeChanged(TZoomMode mode);
    // The page image changed: a new page, an edit, an undo.
    void ImageChanged();
    // The page was replaced as a whole (SetImage, ShowEmptyPage, Clear,
    // ReplaceImage): an undo history of the page no longer applies. Comes
    // before the ImageChanged of the same change.
    void PageReplaced();
    // A tool changed the page (EndImageEdit): the rectangle it reported, or
    // an invalid one for the whole page. Comes before ImageChanged.
    void ImageEdited(const QRect& changedPageRect);
    // A layer was moved or resized with the mouse (after the handler ran).
    void LayerChanged(int layer);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void SetPageImage(const QImage& image, bool emptyPage);
    void BuildDisplayImage();
    const QImage& DisplayImage() const;
    void ApplyZoom(double percent, const QPointF* anchorScreen);
    double FitZoom(bool toWidth) const;
    QSize ContentSize(double percent) const;
    int ScrollBarExtent(Qt::Orientation orientation) const;
    QSize SettledViewport(const QSize& content) const;
    void UpdateScrollBars();
    QPointF PageOrigin() const;
    void InvalidateRefined();
    double DeviceZoom() const;
    // The tool of the current mode (null in the Brush mode without a brush).
    TPageViewTool* ModeTool() const;
    TPageViewMouse MouseAt(const QMouseEvent& event) const;
    void UpdateCursor(const QPointF& screenPos);

    QImage FImage;          // the page as given or edited
    QImage FDisplay;        // display form when FImage is not 32-bit
    QImage FRefined;        // smooth copy of the page at FRefinedZoom
    double FRefinedZoom = 0;
    QTimer FRefineTimer;
    bool FEmptyPage = false;

    std::vector<TPageLayer> FLayers;
    int FCurrentLayer = -1;
    TDrawLayerHandler FDrawLayer;
    TLayerMoveSizeHandler FLayerMoveSize;

    TPageViewMode FMode = TPageViewMode::Edit;
    TPageViewTool* FTool = nullptr; // the brush, not owned
    std::unique_ptr<TLayerDragTool> FLayerTool;
    std::unique_ptr<TPanZoomTool> FPanTool;

    double FZoom = 100.0;
    double FZoomValue = 100.0;
    TZoomMode FZoomMode = TZoomMode::Zoom;
    QColor FBackground = Qt::white;
    // As of the last resize, to keep the middle in place.
    QSize FViewportSize;
    QSize FWidgetSize;

    // The tool whose drag is under way, and the button that began it.
    TPageViewTool* FDragTool = nullptr;
    Qt::MouseButton FDragButton = Qt::NoButton;
    int FWheelZoomDelta = 0;
    bool FHoverValid = false;
    QPointF FHoverPage;
};
