#include "TPageFilesReader.h"

#include "FileKind.h"
#include "ImageFile.h"
#include "TPdfFile.h"
#include "TTiffFile.h"
#include "VelmaroError.h"

#include <QFileInfo>

TPageFilesReader::TPageFilesReader() = default;
TPageFilesReader::~TPageFilesReader() = default;

void TPageFilesReader::Close()
{
    FPdf.reset();
    FTiff.reset();
}

TPdfFile& TPageFilesReader::Pdf(const QString& path)
{
    if (!FPdf || FPdf->Path() != path) {
        FPdf.reset();
        FPdf = std::make_unique<TPdfFile>(path);
    }
    return *FPdf;
}

TTiffFile& TPageFilesReader::Tiff(const QString& path)
{
    if (!FTiff || FTiff->Path() != path.toStdString()) {
        FTiff.reset();
        if (!QFileInfo(path).isFile()) throw EVelmaroError("the file does not exist", path.toStdString());
        FTiff = std::make_unique<TTiffFile>(path.toStdString());
    }
    return *FTiff;
}

TIEBitmap TPageFilesReader::Load(const QString& path, int index)
{
    switch (FileKindOf(path)) {
    case TFileKind::Pdf:
        return Pdf(path).RenderPage(index);
    case TFileKind::Tiff:
        return Tiff(path).ReadFrame(index);
    case TFileKind::Image:
        break;
    }
    if (index != 0)
        throw EVelmaroError("an image file has only one page, not page " + std::to_string(index + 1),
                            path.toStdString());
    return LoadImageFile(path);
}

int TPageFilesReader::PageCount(const QString& path)
{
    switch (FileKindOf(path)) {
    case TFileKind::Pdf:
        return Pdf(path).PageCount();
    case TFileKind::Tiff:
        return Tiff(path).FrameCount();
    case TFileKind::Image:
        break;
    }
    const std::string p = path.toStdString();
    if (!QFileInfo(path).isFile()) throw EVelmaroError("the file does not exist", p);
    if (ImageFormatOf(path).isEmpty()) throw EVelmaroError("not a recognised image format", p);
    return 1;
}

int TPageFilesReader::ReadablePageCount(const QString& path, std::string& damage)
{
    damage.clear();
    if (FileKindOf(path) != TFileKind::Tiff) return PageCount(path);
    TTiffFile& tiff = Tiff(path);
    const int n = tiff.ReadableFrameCount();
    try {
        tiff.FrameCount();
    } catch (const EVelmaroError& e) {
        damage = e.what();
    }
    return n;
}
