#include "QImageBridge.h"

#include "InvertBytes.h"

#include <cmath>
#include <cstring>

int DpiToDotsPerMeter(int dpi) { return int(std::lround(dpi / 0.0254)); }
int DotsPerMeterToDpi(int dotsPerMeter) { return dotsPerMeter > 0 ? int(std::lround(dotsPerMeter * 0.0254)) : 0; }

namespace {

void CopyMono(const QImage& mono, TIEBitmap& out)
{
    // The colour with the higher grey value is white; pages whose table
    // says 0 = white (common in 1-bit PNG files) are inverted while copied.
    const bool invert = mono.colorCount() >= 2 && qGray(mono.color(0)) > qGray(mono.color(1));
    const std::size_t n = out.RowBytes();
    for (int y = 0; y < out.Height(); ++y) {
        const uint8_t* s = mono.constScanLine(y);
        uint8_t* d = out.Scanline(y);
        if (invert)
            InvertBytes(s, d, n);
        else
            std::memcpy(d, s, n);
    }
}

} // namespace

TIEBitmap BitmapFromQImage(const QImage& source)
{
    if (source.isNull()) return {};
    const int W = source.width(), H = source.height();
    TIEBitmap out;
    switch (source.format()) {
    case QImage::Format_Mono:
        out.AllocateForDecoder(W, H, TIEPixelFormat::ie1g);
        CopyMono(source, out);
        break;
    case QImage::Format_MonoLSB:
        out.AllocateForDecoder(W, H, TIEPixelFormat::ie1g);
        CopyMono(source.convertToFormat(QImage::Format_Mono), out);
        break;
    case QImage::Format_BGR888:
        out.AllocateForDecoder(W, H, TIEPixelFormat::ie24RGB);
        for (int y = 0; y < H; ++y) std::memcpy(out.Scanline(y), source.constScanLine(y), out.RowBytes());
        break;
    case QImage::Format_RGB888:
        out.AllocateForDecoder(W, H, TIEPixelFormat::ie24RGB);
        for (int y = 0; y < H; ++y) {
            const uint8_t* s = source.constScanLine(y);
            uint8_t* d = out.Scanline(y);
            for (int x = 0; x < W; ++x, s += 3, d += 3) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
        }
        break;
    case QImage::Format_Grayscale8:
        out.AllocateForDecoder(W, H, TIEPixelFormat::ie24RGB);
        for (int y = 0; y < H; ++y) {
            const uint8_t* s = source.constScanLine(y);
            uint8_t* d = out.Scanline(y);
            for (int x = 0; x < W; ++x, d += 3) d[0] = d[1] = d[2] = s[x];
        }
        break;
    case QImage::Format_Indexed8: {
        out.AllocateForDecoder(W, H, TIEPixelFormat::ie24RGB);
        QList<QRgb> table = source.colorTable();
        table.resize(256, qRgb(0, 0, 0));
        for (QRgb& c : table) { // lay transparent entries onto white
            const int a = qAlpha(c);
            if (a < 255) {
                auto blend = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
                c = qRgb(blend(qRed(c)), blend(qGreen(c)), blend(qBlue(c)));
            }
        }
        for (int y = 0; y < H; ++y) {
            const uint8_t* s = source.constScanLine(y);
            uint8_t* d = out.Scanline(y);
            for (int x = 0; x < W; ++x, d += 3) {
                const QRgb c = table[s[x]];
                d[0] = uint8_t(qBlue(c));
                d[1] = uint8_t(qGreen(c));
                d[2] = uint8_t(qRed(c));
            }
        }
        break;
    }
    default: {
        // Everything else goes through 32-bit pixels; premultiplied pixels
        // laid onto white are c + (255 - a).
        const QImage::Format f = source.format();
        const bool opaque = f == QImage::Format_RGB32;
        const QImage img = (opaque || f == QImage::Format_ARGB32_Premultiplied)
                               ? source
                               : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        out.AllocateForDecoder(W, H, TIEPixelFormat::ie24RGB);
        for (int y = 0; y < H; ++y) {
            const QRgb* s = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            uint8_t* d = out.Scanline(y);
            for (int x = 0; x < W; ++x, d += 3) {
                const QRgb c = s[x];
                const int under = opaque ? 0 : 255 - qAlpha(c);
                d[0] = uint8_t(qBlue(c) + under);
                d[1] = uint8_t(qGreen(c) + under);
                d[2] = uint8_t(qRed(c) + under);
            }
        }
        break;
    }
    }
    out.DpiX = DotsPerMeterToDpi(source.dotsPerMeterX());
    out.DpiY = DotsPerMeterToDpi(source.dotsPerMeterY());
    return out;
}

QImage WrapBitmap(const TIEBitmap& bitmap)
{
    if (bitmap.IsEmpty()) return {};
    if (bitmap.PixelFormat() == TIEPixelFormat::ie1g) {
        QImage img(bitmap.Bits(), bitmap.Width(), bitmap.Height(), qsizetype(bitmap.RowLen()), QImage::Format_Mono);
        img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        return img;
    }
    return QImage(bitmap.Bits(), bitmap.Width(), bitmap.Height(), qsizetype(bitmap.RowLen()), QImage::Format_BGR888);
}

QImage QImageFromBitmap(const TIEBitmap& bitmap)
{
    if (bitmap.IsEmpty()) return {};
    QImage img;
    if (bitmap.HasAlphaChannel() && bitmap.PixelFormat() == TIEPixelFormat::ie24RGB) {
        img = QImage(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32);
        for (int y = 0; y < bitmap.Height(); ++y) {
            const uint8_t* s = bitmap.Scanline(y);
            const uint8_t* a = bitmap.AlphaScanline(y);
            QRgb* d = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < bitmap.Width(); ++x, s += 3) d[x] = qRgba(s[2], s[1], s[0], a[x]);
        }
    } else {
        img = WrapBitmap(bitmap).copy();
    }
    if (bitmap.DpiX > 0) img.setDotsPerMeterX(DpiToDotsPerMeter(bitmap.DpiX));
    if (bitmap.DpiY > 0) img.setDotsPerMeterY(DpiToDotsPerMeter(bitmap.DpiY));
    return img;
}
