#pragma once
// The page readers in this program: PDF pages (TPdfFile), TIFF frames
// (TTiffFile) and image files (ImageFile), the last PDF and TIFF file kept
// open. TPageLoader's work, reached through TPageFiles.
#include "TPageFiles.h"

class TPdfFile;
class TTiffFile;

class TPageFilesReader : public TPageFiles {
public:
    TPageFilesReader();
    ~TPageFilesReader() override;

    // The program's own readers read its own flag and limits.
    void Share(const std::atomic<bool>*, const TPageLimits&) override {}
    TIEBitmap Load(const QString& path, int index) override;
    int PageCount(const QString& path) override;
    int ReadablePageCount(const QString& path, std::string& damage) override;
    void Close() override;

private:
    TPdfFile& Pdf(const QString& path);
    TTiffFile& Tiff(const QString& path);

    std::unique_ptr<TPdfFile> FPdf;
    std::unique_ptr<TTiffFile> FTiff;
};
