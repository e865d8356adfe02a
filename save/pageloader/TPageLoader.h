#pragma once
// Loading pages from their sources: page n of a PDF file (rendered at 144
// dpi), frame n of a TIFF file, or the image of any other file. The loader
// keeps the last PDF and TIFF file open, so loading the pages of one document
// one after the other opens it once.
//
// The readers themselves are the program's own or come from a module on the
// first file opened (TPageFiles).
//
// One loader serves one thread; use one per thread when loading in parallel.
#include "TIEBitmap.h"

#include <QString>

#include <memory>
#include <string>

class TPageFiles;

class TPageLoader {
public:
    TPageLoader();
    ~TPageLoader();
    TPageLoader(const TPageLoader&) = delete;
    TPageLoader& operator=(const TPageLoader&) = delete;

    // Page `index` (from 0) of the file, by its kind; for image files only
    // index 0 exists. Throws EVelmaroError naming the file and the reason.
    TIEBitmap Load(const QString& path, int index);
    // Pages of a PDF, frames of a TIFF, 1 for an image file (after checking
    // that it is a recognised image). Throws like Load.
    int PageCount(const QString& path);
    // Like PageCount, except for a TIFF file whose chain of frames breaks
    // (a damaged or cut file): returns the frames before the break and puts
    // the reason into `damage` (left empty for a sound file), so that the
    // readable frames can be opened before the damage is reported.
    int ReadablePageCount(const QString& path, std::string& damage);
    // Closes the files kept open.
    void Close();

private:
    // The readers, made on first use; throws EVelmaroError when their module
    // cannot be loaded.
    TPageFiles& Files();

    std::unique_ptr<TPageFiles> FFiles;
};

// One-shot forms for callers that load a single page.
TIEBitmap LoadPage(const QString& path, int index);
int PageCountOf(const QString& path);
