#include "ImageFile.h"

#include "JpegFileReader.h"
#include "PngFileReader.h"
#include "QImageBridge.h"
#include "VelmaroError.h"

#include <QFileInfo>
#include <QImageReader>

namespace {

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
