#pragma once
// The crop frame: layer 1 of the page view, above the page layer.
//
// Every page keeps its frame in its record (CropPos: x, y, width, height in
// pixels of the page as shown). The Crop switch decides for all pages whether
// the frame is shown and whether pages are cut to it when saved. The frame
// layer draws no picture of its own: it paints the part of the page under it
// through brightness and contrast (the Edit card's values), with a silver
// outline while Crop is on; on the Save card it paints the page as it will
// be written instead (cut, adjusted, in the chosen colour mode), and the page
// layer is hidden, so the view shows the output.
//
// The owner calls, when it shows a page, after loading the page image into
// the view: PageShown(record). When the side panel changes: EnterEditMode or
// EnterSaveMode. The frame installs the view's draw-layer and move/size
// handlers. Everything runs on the user-interface thread.
#include "TEditHost.h"
#include "TPreviewCache.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

class QPainter;
class TEditCard;
class TPageView;
class TScanInfo;
enum class TLayerMoveSizeEvent;

class TCropFrame : public QObject {
    Q_OBJECT
public:
    // The frame's outline while Crop is on.
    static inline const QColor OutlineColor{192, 192, 192};

    TCropFrame(TEditHost host, TEditCard& card, QObject* parent = nullptr);
    ~TCropFrame() override;

    // Prepares the layers of a freshly loaded page: the page layer half
    // opaque and not selectable, the frame layer over the whole page.
    void AddLayerCrop();
    // Step of showing a page: AddLayerCrop, the frame from the record, and
    // the Crop switch's current state applied.
    void PageShown(const TScanInfo& record);
    // Applies the Crop switch's current state (not an argument): on, the
    // frame at the page's CropPos with its box; off, the frame over the whole
    // page without box. CropPos stays, so every page gets its frame back.
    void chkitemCropItemCheckChanged();
    bool CropOn() const;

    void EnterEditMode();
    void EnterSaveMode();

    // The view's move/size handler: clamps the frame to the page and records
    // it in the shown page's record.
    void ImageEnView1LayerMoveSize(int layer, TLayerMoveSizeEvent event, double& posX, double& posY,
                                   double& width, double& height);
    // Clamps a proposal for the frame to the page (pageWidth x pageHeight at
    // 0, 0). Returns false for the one resizing step that must not be
    // recorded (the left edge pushed past the page's left edge).
    static bool ClampFrame(TLayerMoveSizeEvent event, double pageWidth, double pageHeight, double& posX,
                           double& posY, double& width, double& height);

    // The view's draw-layer handler: paints layer 1, leaves the rest.
    bool ImageEnView1DrawLayer(QPainter& painter, int layer);
    void DrawSavePreview(QPainter& painter);

    // The page as the Save card shows it (and the export writes it), for the
    // frame and values now in force; null without a page.
    QImage SavePreviewImage();
    TPreviewCache& Cache() { return FCache; }

private:
    QRect FrameRect() const;
    void RecordFrame(double posX, double posY, double width, double height);

    TEditHost FHost;
    TEditCard& FCard;
    TPreviewCache FCache;
    QPointer<TPageView> FView; // the view whose handlers this frame installed
};
