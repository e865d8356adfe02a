#include "FileKind.h"

#include <QFileInfo>

TFileKind FileKindOf(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == u"pdf") return TFileKind::Pdf;
    static const QStringList tiff = {"tiff", "tif", "fax", "g3n", "g3f", "xif"};
    if (tiff.contains(ext)) return TFileKind::Tiff;
    return TFileKind::Image;
}
