#pragma once
// The prescan view: rulers in centimetres along the top and left, the
// prescan image fitted to the view (at 95 % of the fitted size), and the
// scan area over it with eight grips. While the area is enabled the image
// is dimmed to half and the area shows it at full brightness inside a
// silver outline; the area can be moved and resized with the mouse and
// always stays inside the image. Area coordinates are prescan pixels.
// User-interface thread only.
#include <QImage>
#include <QRect>
#include <QWidget>

class TScanAreaView : public QWidget {
    Q_OBJECT
public:
    static constexpr int RulerSize = 22;
    static constexpr int GripSize = 5;

    explicit TScanAreaView(QWidget* parent = nullptr);

    // The prescan (a null image for a prescan that failed) and its
    // resolution; the area then covers the whole image.
    void SetImage(const QImage& image, int dpiX, int dpiY);
    // Empties the view (no image, no area).
    void Clear();
    const QImage& Image() const { return FImage; }
    QSize ImageSize() const { return FImageSize; }
    // Whether the view holds a prescan and its area (even an empty one).
    bool HasArea() const { return FHasArea; }

    QRect Area() const { return FArea; }
    void SetArea(const QRect& area);
    bool AreaEnabled() const { return FEnabled; }
    // Shown in the middle of the view while it holds no image.
    void SetHint(const QString& hint);
    void SetAreaEnabled(bool enabled);

    // The rules that keep the area inside an image of `size` while it is
    // moved (the size kept) and while it is resized (the size cut).
    static QRect ClampMove(QRect area, const QSize& size);
    static QRect ClampResize(QRect area, const QSize& size);

    // Image pixels to widget coordinates and back.
    QRectF ImageToWidget(const QRectF& r) const;
    QPointF WidgetToImage(const QPointF& p) const;

signals:
    void AreaChanged(const QRect& area);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Edges a drag moves: bit 0 left, 1 top, 2 right, 3 bottom; 15 moves.
    int HitTest(const QPointF& p) const;
    void Layout(double& scale, QPointF& origin) const;
    void PaintRulers(QPainter& p, double scale, const QPointF& origin);

    QImage FImage;
    QString FHint;
    QSize FImageSize;
    int FDpiX = 0, FDpiY = 0;
    bool FHasArea = false;
    QRect FArea;
    bool FEnabled = true;
    int FDrag = 0;
    QPointF FDragStart;
    QRect FDragArea;
};
