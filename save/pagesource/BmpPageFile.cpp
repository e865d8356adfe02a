#include "BmpPageFile.h"

#include "ImageFile.h"
#include "QImageBridge.h"
#include "TStream.h"
#include "VelmaroError.h"

#include <QBuffer>
#include <QImageWriter>

void SaveBmpPageFile(const TIEBitmap& bitmap, const QString& path)
{
    const std::string p = path.toStdString();
    if (bitmap.IsEmpty()) throw EVelmaroError("cannot write an empty page", p);
    QImage img = WrapBitmap(bitmap);
    if (bitmap.DpiX > 0) img.setDotsPerMeterX(DpiToDotsPerMeter(bitmap.DpiX));
    if (bitmap.DpiY > 0) img.setDotsPerMeterY(DpiToDotsPerMeter(bitmap.DpiY));
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "bmp");
        if (!writer.write(img)) throw EVelmaroError("cannot encode BMP (" + writer.errorString().toStdString() + ")", p);
    }
    TAtomicFile file(p);
    if (file.Stream().Write(bytes.constData(), std::size_t(bytes.size())) != std::size_t(bytes.size()))
        throw EVelmaroError("cannot write the file", p);
    file.Commit();
}

TIEBitmap LoadBmpPageFile(const QString& path) { return LoadImageFile(path); }
