#pragma once
// The adjusted pictures the crop frame paints, kept between repaints.
//
// The frame layer paints the page through brightness and contrast at every
// repaint, and on the Save card as the page will be written. Computing that
// for a 300 dpi page takes tens of milliseconds, so each picture is kept
// until something it depends on changes (the page image, a value, the frame
// on the Save card, the zoom for the scaled copy) and is then built once.
//
// Everything runs on the user-interface thread.
#include "ColorConversion.h"
#include "TIEBitmap.h"

#include <QImage>
#include <QRect>
#include <QRectF>

class QPainter;
class TPageView;

class TPreviewCache {
public:
    // The Save card's colour list positions.
    static constexpr int ColorBlackWhite = 0;
    static constexpr int ColorGrey = 1;

    // The page as it will be written, from the page as shown: cut to `crop`
    // when given (outside the page white), brightness and contrast over the
    // whole cut, then black and white by `method` (colorIndex 0; `threshold`
    // serves the fixed method) or grey (1). The export runs the same steps
    // after loading and turning a page.
    static TIEBitmap BuildSavePage(const TIEBitmap& page, const QRect* crop, int contrast, int brightness,
                                   int colorIndex, int threshold, TBlackWhiteMethod method);

    // The whole page adjusted (means over the whole page), as a 32-bit image
    // of the page's size.
    const QImage& Adjusted(const QImage& page, int contrast, int brightness);
    // BuildSavePage of the page, as a 32-bit image of the cut's size (the
    // page's size without crop).
    const QImage& SavePreview(const QImage& page, const QRect* crop, int contrast, int brightness, int colorIndex,
                              int threshold, TBlackWhiteMethod method);

    // Draws the part `pageRect` (page pixels) of `image`, whose top-left
    // pixel lies at page point `origin`, into the view's screen rectangle of
    // pageRect. Below 100 % a smooth copy at the view's zoom is made once and
    // then only blitted; above, the image is drawn with linear resampling.
    void Draw(QPainter& painter, const TPageView& view, const QImage& image, const QPoint& origin,
              const QRectF& pageRect);

    // Forgets everything (a new page view session, or to save memory).
    void Clear();
    // How many times a picture was built since construction (for tests).
    int Builds() const { return FBuilds; }

private:
    const TIEBitmap& Base(const QImage& page);

    // The page as a page bitmap, for the page image with this cache key.
    qint64 FBaseKey = 0;
    TIEBitmap FBase;

    struct TAdjustedKey {
        qint64 Page = 0;
        int Contrast = 0, Brightness = 0;
        bool operator==(const TAdjustedKey&) const = default;
    } FAdjustedKey;
    QImage FAdjusted;

    struct TSaveKey {
        qint64 Page = 0;
        bool Cropped = false;
        QRect Crop;
        int Contrast = 0, Brightness = 0, Color = -1, Threshold = 0;
        TBlackWhiteMethod Method = TBlackWhiteMethod::Threshold;
        bool operator==(const TSaveKey&) const = default;
    } FSaveKey;
    QImage FSave;

    // The smooth copy of the image last drawn below 100 %.
    qint64 FScaledKey = 0;
    QSize FScaledSize;
    QImage FScaled;

    int FBuilds = 0;
};
