#include "ImageFile.h"

#include "JpegFileReader.h"
#include "QImageBridge.h"
#include "VelmaroError.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cstring>

namespace {

uint32_t BigEndian32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (uint32_t(u[0]) << 24) | (uint32_t(u[1]) << 16) | (uint32_t(u[2]) << 8) | u[3];
}

// Whether a PNG file carries a pHYs chunk; Qt gives images without one its
// default resolution, which would pass for a real 100 dpi.
bool PngHasResolution(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    qint64 pos = 8; // signature
    char head[8];
    while (f.seek(pos) && f.read(head, 8) == 8) {
        if (std::memcmp(head + 4, "pHYs", 4) == 0) return true;
        if (std::memcmp(head + 4, "IDAT", 4) == 0 || std::memcmp(head + 4, "IEND", 4) == 0) return false;
        pos += 12 + qint64(BigEndian32(head));
    }
    return false;
}

void SetReaderLimits()
{
    // Qt's default cap (256 MB) refuses large pages such as A3 colour scans at 600 dpi.
    static const bool done = [] {
        if (QImageReader::allocationLimit() < 4096) QImageReader::setAllocationLimit(4096);
        return true;
    }();
    (void)done;
}

} // namespace

QString ImageFormatOf(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return QString::fromLatin1(reader.format());
}

TIEBitmap LoadImageFile(const QString& path)
{
    const std::string p = path.toStdString();
    if (!QFileInfo(path).isFile()) throw EVelmaroError("the file does not exist", p);
    SetReaderLimits();
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format.isEmpty()) throw EVelmaroError("not a recognised image format", p);

    if (format == "jpeg") {
        TIEBitmap bmp = ReadJpegFile(p);
        if (!bmp.IsEmpty()) return bmp;
    }
    const QImage img = reader.read();
    if (img.isNull()) throw EVelmaroError("cannot read the " + format.toStdString() + " image (" +
                                              reader.errorString().toStdString() + ")",
                                          p);
    TIEBitmap bmp = BitmapFromQImage(img);
    const bool ownResolution = format == "bmp" || format == "tiff" || format == "jpeg" ||
                               (format == "png" && PngHasResolution(path));
    if (!ownResolution) bmp.DpiX = bmp.DpiY = 0;
    return bmp;
}
