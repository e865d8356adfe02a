#pragma once
// What a PDF page draws, read with Poppler's own document model, so that a
// scanned page can be opened at its image's resolution and with its image's
// exact pixels instead of a smoothed rendering.
//
// Layout() interprets the page's content without decoding any image: a page
// whose only visible content is one image covering the page (a scanned page,
// perhaps with an invisible text layer) is an image page; anything else
// (several images, vector graphics, visible text, masks, an image that leaves
// part of the page uncovered) is rendered. ReadImagePage() then decodes that
// one image: 1-bit images give a 1-bit bitmap, grey and colour images a
// 24-bit one with the stored sample values, turned and mirrored as the page
// shows them.
//
// Poppler keeps process-wide parameters that its Qt binding creates with its
// first document and frees with its last: the owner (TPdfFile) keeps a Qt
// document of the same file open for the whole life of this reader.
//
// One reader serves one thread at a time.
#include "TIEBitmap.h"

#include <QString>

#include <memory>
#include <string>

// How a page is loaded. Pixel sizes are those of the page as loaded.
struct TPdfPageLayout {
    bool ImagePage = false;   // true: one image, taken pixel for pixel
    int Width = 0;
    int Height = 0;
    int DpiX = 0;
    int DpiY = 0;
    // Rendering resolution of a page that is not an image page (dots per
    // inch); 0 for an image page.
    int RenderDpi = 0;
    // Page size in points, as shown (the page's turn applied).
    double PageWidthPt = 0;
    double PageHeightPt = 0;
    // The largest extent at which the page draws an image, in points: the
    // widest, the tallest and the largest area of the images' bounding
    // boxes (0 without images). A renderer scales an image to this size
    // before it clips it to the page.
    double WidestImagePt = 0;
    double TallestImagePt = 0;
    double LargestImageAreaPt = 0;
};

class TPdfPageReader {
public:
    // Rendering resolution of pages that are not a single image, and the one
    // used when one of their images is finer than that.
    static constexpr int PlainRenderDpi = 144;
    static constexpr int FineRenderDpi = 300;

    // Throws EVelmaroError when the file cannot be read.
    explicit TPdfPageReader(const QString& path);
    ~TPdfPageReader();
    TPdfPageReader(const TPdfPageReader&) = delete;
    TPdfPageReader& operator=(const TPdfPageReader&) = delete;

    int PageCount() const;
    // Page `index` counted from 0. Throws EVelmaroError for a page that
    // does not exist. With `damage`, the JPEG data of the page's images is
    // checked as well (Poppler's JPEG decoder keeps what it finds to
    // itself), and the first loss found is put there.
    TPdfPageLayout Layout(int index, std::string* damage = nullptr);
    // The pixels of an image page (Layout(index).ImagePage). Throws
    // EVelmaroError when the page is not an image page or its image cannot
    // be decoded.
    TIEBitmap ReadImagePage(int index);

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
