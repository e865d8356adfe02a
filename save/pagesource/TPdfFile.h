#pragma once
// Pages of a PDF file as page bitmaps. A page that is one scanned image (see
// TPdfPageReader) is loaded as that image: its own pixel size, resolution and
// pixels, 1-bit staying 1-bit. Any other page is rendered by Poppler at 144
// dots per inch, or at 300 when one of its images is finer than 144, as a
// 24-bit bitmap. The page view, the thumbnails and the export all load pages
// through here, so they all see the same pixels.
//
// Poppler's own messages are collected, not printed, and become the reason of
// the EVelmaroError raised for a file or page that cannot be read.
//
// One object reads one file from one thread at a time.
#include "TIEBitmap.h"
#include "TPdfPageReader.h"

#include <QImage>
#include <QString>

#include <memory>
#include <string>

namespace Poppler {
class Document;
}

class TPdfFile {
public:
    // Loads the document; throws EVelmaroError when it cannot be read,
    // is locked by a password or has no pages.
    explicit TPdfFile(const QString& path);
    ~TPdfFile();
    TPdfFile(const TPdfFile&) = delete;
    TPdfFile& operator=(const TPdfFile&) = delete;

    int PageCount() const;
    // How page `index` (from 0) is loaded: its pixel size and resolution,
    // found without decoding or rendering it.
    TPdfPageLayout Layout(int index);
    // Page `index` counted from 0, at full size.
    TIEBitmap RenderPage(int index);
    // A picture of the page fitting boxWidth x boxHeight, and the page's
    // layout. Image pages are scaled down from their decoded pixels; other
    // pages are rendered at the box's size. With `damage`, what RenderPage
    // would call damage is put there (empty for a sound page) instead of
    // being dropped; the picture shows what was drawn.
    QImage Thumbnail(int index, int boxWidth, int boxHeight, TPdfPageLayout& layout, std::string* damage = nullptr);

    const QString& Path() const { return FPath; }

private:
    void CheckIndex(int index) const;
    // Renders at `dpi`; stops at the page time limit or a cancel
    // (TLoadCancel), and refuses images drawn beyond the page limits.
    QImage Render(int index, double dpi, const TPdfPageLayout& layout);

    QString FPath;
    // The Qt document comes first and goes last: while it lives, Poppler's
    // process-wide parameters, which the reader needs, stay.
    std::unique_ptr<Poppler::Document> FDoc;
    std::unique_ptr<TPdfPageReader> FReader;
};
