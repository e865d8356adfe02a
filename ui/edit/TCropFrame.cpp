#include "TCropFrame.h"

#include "TEditCard.h"
#include "TPageListModel.h"
#include "TPageView.h"
#include "TScanInfo.h"
#include "TScanInfoList.h"
#include "TmdVelmaroWorkValue.h"

#include <QCheckBox>
#include <QPainter>

#include <cmath>

TCropFrame::TCropFrame(TEditHost host, TEditCard& card, QObject* parent)
    : QObject(parent)
    , FHost(std::move(host))
    , FCard(card)
{
    TPageView& view = FHost.View();
    FView = &view;
    view.SetDrawLayerHandler([this](QPainter& p, int layer) { return ImageEnView1DrawLayer(p, layer); });
    view.SetLayerMoveSizeHandler([this](int layer, TLayerMoveSizeEvent ev, double& x, double& y, double& w,
                                        double& h) { ImageEnView1LayerMoveSize(layer, ev, x, y, w, h); });
    connect(&card, &TEditCard::CropToggled, this, [this] { chkitemCropItemCheckChanged(); });
}

TCropFrame::~TCropFrame()
{
    // A view that outlives the frame must not call back into it.
    if (FView) {
        FView->SetDrawLayerHandler(nullptr);
        FView->SetLayerMoveSizeHandler(nullptr);
    }
}

bool TCropFrame::CropOn() const { return FCard.chkitemCrop->isChecked(); }

void TCropFrame::AddLayerCrop()
{
    TPageView& view = FHost.View();
    if (view.LayersCount() < 1)
        return;
    view.RemoveLayers();
    TPageLayer& page = view.Layer(0);
    page.Opacity = 0.5;
    page.Selectable = false;
    view.AddLayer(QRectF(0, 0, view.PageSize().width(), view.PageSize().height()));
}

void TCropFrame::PageShown(const TScanInfo& r)
{
    TPageView& view = FHost.View();
    AddLayerCrop();
    if (view.LayersCount() < 2)
        return;
    const TRectangle& c = r.CropPos();
    view.SetLayerRect(1, QRectF(c.Left(), c.Top(), c.Right(), c.Bottom()));
    chkitemCropItemCheckChanged();
}

void TCropFrame::chkitemCropItemCheckChanged()
{
    TPageView& view = FHost.View();
    if (view.LayersCount() < 2)
        return;
    if (CropOn()) {
        view.Layer(0).Opacity = 0.5;
        view.Layer(1).ShowBox = view.Mode() != TPageViewMode::Save;
        const int row = FHost.SelectedRow();
        if (row >= 0) {
            const TRectangle& c = FHost.RecordOfRow(row).CropPos();
            view.SetLayerRect(1, QRectF(c.Left(), c.Top(), c.Right(), c.Bottom()));
        }
    } else {
        view.Layer(0).Opacity = 1.0;
        view.Layer(1).ShowBox = false;
        view.SetLayerRect(1, QRectF(0, 0, view.PageSize().width(), view.PageSize().height()));
    }
    view.viewport()->update();
}

void TCropFrame::EnterEditMode()
{
    if (FHost.Pages().Count() == 0)
        return;
    TPageView& view = FHost.View();
    view.SetMode(TPageViewMode::Edit);
    if (view.LayersCount() > 1) {
        view.SetCurrentLayer(1);
        view.Layer(1).ShowBox = CropOn();
    }
    if (view.LayersCount() > 0)
        view.Layer(0).Visible = true;
    view.viewport()->update();
}

void TCropFrame::EnterSaveMode()
{
    if (FHost.Pages().Count() == 0)
        return;
    // The view's Save mode: scrolling and zooming by mouse, no layer moves,
    // page layer hidden, frame box hidden, frame current.
    FHost.View().SetMode(TPageViewMode::Save);
}

bool TCropFrame::ClampFrame(TLayerMoveSizeEvent event, double W0, double H0, double& posX, double& posY,
                            double& width, double& height)
{
    // The page layer lies at (0, 0) with the page's size.
    const double X0 = 0, Y0 = 0;
    if (event == TLayerMoveSizeEvent::Resizing) {
        if (posX < X0) {
            posX = 0;
            return false;
        }
        if (posY < Y0)
            posY = 0;
        if (posX + width > X0 + W0)
            width = W0 - posX;
        if (posY + height > Y0 + H0)
            height = H0 - posY;
        return true;
    }
    if (posX < X0)
        posX = X0;
    if (posY < Y0)
        posY = Y0;
    // >= on the right, > at the bottom: a frame touching the right edge is
    // set again to the same place.
    if (posX + width >= X0 + W0)
        posX = X0 + W0 - width;
    if (posY + height > Y0 + H0)
        posY = Y0 + H0 - height;
    return true;
}

void TCropFrame::ImageEnView1LayerMoveSize(int layer, TLayerMoveSizeEvent event, double& posX, double& posY,
                                           double& width, double& height)
{
    TPageView& view = FHost.View();
    if (view.LayersCount() < 2)
        return;
    if (layer == 1) {
        const QSize page = view.PageSize();
        if (!ClampFrame(event, page.width(), page.height(), posX, posY, width, height))
            return;
    }
    RecordFrame(posX, posY, width, height);
}

void TCropFrame::RecordFrame(double posX, double posY, double width, double height)
{
    const int row = FHost.SelectedRow();
    if (row < 0)
        return;
    TScanInfo& r = FHost.RecordOfRow(row);
    TRectangle& c = r.CropPos();
    c.SetLeft(int(std::lround(posX)));
    c.SetTop(int(std::lround(posY)));
    c.SetRight(int(std::lround(width)));
    c.SetBottom(int(std::lround(height)));
    r.SetCropDataYES(true);
}

QRect TCropFrame::FrameRect() const
{
    const QRectF r = FHost.View().LayerRect(1);
    return QRect(int(std::lround(r.x())), int(std::lround(r.y())), int(std::lround(r.width())),
                 int(std::lround(r.height())));
}

bool TCropFrame::ImageEnView1DrawLayer(QPainter& painter, int layer)
{
    TPageView& view = FHost.View();
    if (layer != 1 || view.LayersCount() < 2)
        return false;
    if (FHost.SaveCardActive()) {
        DrawSavePreview(painter);
        return true;
    }
    const QRectF frame = view.LayerRect(1);
    const int contrast = FCard.Contrast(), brightness = FCard.Brightness();
    if (contrast == 0 && brightness == 0)
        view.DrawPage(painter, frame); // the page itself, through the view's smooth copy
    else
        FCache.Draw(painter, view, FCache.Adjusted(view.Image(), contrast, brightness), QPoint(0, 0), frame);
    if (CropOn()) {
        painter.save();
        painter.setOpacity(1.0);
        painter.setPen(QPen(OutlineColor, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(view.BmpToScr(frame));
        painter.restore();
    }
    return true;
}

QImage TCropFrame::SavePreviewImage()
{
    TPageView& view = FHost.View();
    if (view.LayersCount() < 2)
        return {};
    const QRect crop = FrameRect();
    return FCache.SavePreview(view.Image(), CropOn() ? &crop : nullptr, FCard.Contrast(), FCard.Brightness(),
                              FHost.SaveColorIndex(), FHost.WorkValue().ConvertToBWThreshold(),
                              FHost.SaveAdaptiveBW && FHost.SaveAdaptiveBW() ? TBlackWhiteMethod::Adaptive
                                                                             : TBlackWhiteMethod::Threshold);
}

void TCropFrame::DrawSavePreview(QPainter& painter)
{
    TPageView& view = FHost.View();
    const QImage image = SavePreviewImage();
    if (image.isNull())
        return;
    // With Crop off the frame covers the page and the preview is the page.
    const QRect crop = FrameRect();
    const QPoint origin = CropOn() ? crop.topLeft() : QPoint(0, 0);
    FCache.Draw(painter, view, image, origin, QRectF(origin, QSizeF(image.size())));
}
