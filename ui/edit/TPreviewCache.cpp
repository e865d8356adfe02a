#include "TPreviewCache.h"

#include "ColorConversion.h"
#include "ImageBrightContrast.h"
#include "ImageCrop.h"
#include "QImageBridge.h"
#include "TAdaptiveThreshold.h"
#include "TPageView.h"

#include <QPainter>

#include <cmath>

namespace {

// A 32-bit copy the raster engine draws without converting at each repaint.
QImage ToDisplay(const TIEBitmap& bitmap)
{
    return WrapBitmap(bitmap).convertToFormat(QImage::Format_RGB32);
}

} // namespace

TIEBitmap TPreviewCache::BuildSavePage(const TIEBitmap& page, const QRect* crop, int contrast, int brightness,
                                       int colorIndex, int threshold, TBlackWhiteMethod method)
{
    TIEBitmap out = page;
    if (crop)
        CropBitmap(out, crop->x(), crop->y(), crop->width(), crop->height());
    ImageBrightContrast(out, 0, out.Width(), 0, out.Height(), contrast, brightness);
    if (colorIndex == ColorBlackWhite && method == TBlackWhiteMethod::Adaptive)
        out = TAdaptiveThreshold::Apply(out);
    else if (colorIndex == ColorBlackWhite)
        ConvertToBlackWhite(out, threshold);
    else if (colorIndex == ColorGrey)
        ConvertToGrey(out);
    return out;
}

const TIEBitmap& TPreviewCache::Base(const QImage& page)
{
    if (page.cacheKey() != FBaseKey || FBase.IsEmpty()) {
        FBase = BitmapFromQImage(page);
        FBaseKey = page.cacheKey();
    }
    return FBase;
}

const QImage& TPreviewCache::Adjusted(const QImage& page, int contrast, int brightness)
{
    const TAdjustedKey key{page.cacheKey(), contrast, brightness};
    if (!(key == FAdjustedKey) || FAdjusted.isNull()) {
        // The adjusted bitmap lives only until it is converted for display:
        // keeping it to reuse its buffer saved no measurable time.
        TIEBitmap work = Base(page);
        ImageBrightContrast(work, 0, work.Width(), 0, work.Height(), contrast, brightness);
        FAdjusted = ToDisplay(work);
        FAdjustedKey = key;
        ++FBuilds;
    }
    return FAdjusted;
}

const QImage& TPreviewCache::SavePreview(const QImage& page, const QRect* crop, int contrast, int brightness,
                                         int colorIndex, int threshold, TBlackWhiteMethod method)
{
    const bool bw = colorIndex == ColorBlackWhite;
    const TSaveKey key{page.cacheKey(), crop != nullptr, crop ? *crop : QRect(), contrast, brightness, colorIndex,
                       bw ? threshold : 0, bw ? method : TBlackWhiteMethod::Threshold};
    if (!(key == FSaveKey) || FSave.isNull()) {
        FSave = ToDisplay(BuildSavePage(Base(page), crop, contrast, brightness, colorIndex, threshold, method));
        FSaveKey = key;
        ++FBuilds;
    }
    return FSave;
}

void TPreviewCache::Draw(QPainter& painter, const TPageView& view, const QImage& image, const QPoint& origin,
                         const QRectF& pageRect)
{
    if (image.isNull())
        return;
    const QRectF imageRect(origin, image.size());
    const QRectF part = pageRect.intersected(imageRect);
    if (part.isEmpty())
        return;
    const QRectF target = view.BmpToScr(part);
    const double z = view.Zoom() / 100.0;
    painter.save();
    if (z < 1.0) {
        const QSize size(std::max(1, int(std::lround(image.width() * z))),
                         std::max(1, int(std::lround(image.height() * z))));
        if (FScaledKey != image.cacheKey() || FScaledSize != size) {
            FScaled = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            FScaledKey = image.cacheKey();
            FScaledSize = size;
        }
        const QRectF source((part.x() - origin.x()) * z, (part.y() - origin.y()) * z, target.width(),
                            target.height());
        painter.drawImage(target, FScaled, source);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, z > 1.0);
        painter.drawImage(target, image, part.translated(-QPointF(origin)));
    }
    painter.restore();
}

void TPreviewCache::Clear()
{
    FBase = TIEBitmap();
    FBaseKey = 0;
    FAdjusted = QImage();
    FAdjustedKey = {};
    FSave = QImage();
    FSaveKey = {};
    FScaled = QImage();
    FScaledKey = 0;
    FScaledSize = QSize();
}
