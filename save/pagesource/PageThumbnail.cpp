#include "PageThumbnail.h"

#include "QImageBridge.h"

#include <algorithm>
#include <vector>

QImage PageThumbnail(const TIEBitmap& page, int boxWidth, int boxHeight)
{
    const int w = page.Width();
    const int h = page.Height();
    if (w <= 0 || h <= 0 || boxWidth <= 0 || boxHeight <= 0)
        return QImage();
    if (w <= boxWidth && h <= boxHeight)
        return QImageFromBitmap(page);
    // Blocks of f x f pixels, f chosen so that the averaged image is still
    // about twice the box: the final smooth scale then has detail to work on.
    const double scale = std::min(double(boxWidth) / w, double(boxHeight) / h);
    const int f = std::max(1, int(0.5 / scale));
    const int bw = (w + f - 1) / f;
    const int bh = (h + f - 1) / f;
    const bool bilevel = page.PixelFormat() == TIEPixelFormat::ie1g;
    const int channels = bilevel ? 1 : 3;
    QImage small(bw, bh, bilevel ? QImage::Format_Grayscale8 : QImage::Format_BGR888);
    std::vector<uint32_t> sum(std::size_t(bw) * std::size_t(channels));
    for (int by = 0; by < bh; ++by) {
        std::fill(sum.begin(), sum.end(), 0);
        const int y1 = std::min(h, (by + 1) * f);
        for (int y = by * f; y < y1; ++y) {
            const uint8_t* row = page.Scanline(y);
            if (bilevel) {
                for (int x = 0; x < w; ++x)
                    sum[std::size_t(x / f)] += (row[x >> 3] >> (7 - (x & 7))) & 1;
            } else {
                for (int x = 0; x < w; ++x) {
                    uint32_t* s = &sum[std::size_t(x / f) * 3];
                    s[0] += row[3 * x];
                    s[1] += row[3 * x + 1];
                    s[2] += row[3 * x + 2];
                }
            }
        }
        uchar* out = small.scanLine(by);
        for (int bx = 0; bx < bw; ++bx) {
            const uint32_t n = uint32_t(std::min(w, (bx + 1) * f) - bx * f) * uint32_t(y1 - by * f);
            if (bilevel) {
                out[bx] = uchar((sum[std::size_t(bx)] * 255 + n / 2) / n);
            } else {
                for (int c = 0; c < 3; ++c)
                    out[3 * bx + c] = uchar((sum[std::size_t(bx) * 3 + std::size_t(c)] + n / 2) / n);
            }
        }
    }
    return small.scaled(boxWidth, boxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
