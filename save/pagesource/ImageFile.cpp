#include "ImageFile.h"

#include "JpegFileReader.h"
#include "PngFileReader.h"
#include "QImageBridge.h"
#include "TPageLimits.h"
#include "VelmaroError.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cstdlib>

namespace {

uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// A BMP's header says its size and, when its rows are stored as they are,
// exactly how many bytes they take: both are checked before Qt allocates the
// page (Qt would otherwise give the rows a cut file lacks as black).
void CheckBmpHeader(const QString& path, const std::string& p)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return; // Qt's reader reports it
    const QByteArray head = file.read(34);
    const uint64_t fileSize = uint64_t(file.size());
    if (head.size() < 26 || head[0] != 'B' || head[1] != 'M') return;
    const auto* b = reinterpret_cast<const uint8_t*>(head.constData());
    const uint32_t dataAt = U32(b + 10);
    const uint32_t infoSize = U32(b + 14);
    int64_t w = 0, h = 0;
    uint32_t bits = 0, compression = 0;
    if (infoSize == 12) { // OS/2 core header
        w = U16(b + 18);
        h = U16(b + 20);
        bits = U16(b + 24);
    } else if (head.size() >= 34) {
        w = int32_t(U32(b + 18));
        h = std::llabs(int64_t(int32_t(U32(b + 22)))); // negative: rows stored top-down
        bits = U16(b + 28);
        compression = U32(b + 30);
    } else {
        return;
    }
    if (w <= 0) return; // Qt refuses it
    TPageLimits::Check(uint64_t(w), uint64_t(h), p, 1);
    // Run-length coded rows may skip any part of the page: only stored rows
    // (no compression, bit fields) have a size to check.
    if (compression != 0 && compression != 3 && compression != 6) return;
    const uint64_t stride = (uint64_t(w) * bits + 31) / 32 * 4;
    const uint64_t available = fileSize > dataAt ? fileSize - dataAt : 0;
    TPageLimits::CheckData(uint64_t(w), uint64_t(h), available, stride * uint64_t(h), p, 1);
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
    if (format == "png") return ReadPngFile(p);
    if (format == "bmp") CheckBmpHeader(path, p);
    // Every other reader says the size from its header first.
    const QSize size = reader.size();
    if (size.isValid()) TPageLimits::Check(uint64_t(size.width()), uint64_t(size.height()), p, 1);
    const QImage img = reader.read();
    if (img.isNull()) throw EVelmaroError("cannot read the " + format.toStdString() + " image (" +
                                              reader.errorString().toStdString() + ")",
                                          p);
    TIEBitmap bmp = BitmapFromQImage(img);
    // Qt gives images without a resolution of their own its default one.
    const bool ownResolution = format == "bmp" || format == "tiff" || format == "jpeg";
    if (!ownResolution) bmp.DpiX = bmp.DpiY = 0;
    return bmp;
}
