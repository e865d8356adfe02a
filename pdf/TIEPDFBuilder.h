#pragma once
// Builds a PDF document of page images: one page per image, fitted on a page
// of the chosen paper size and encoded with the chosen compression, then
// written as a complete PDF 1.4 file.
//
// Usage: create, AddPageWithImage for every page (in order), SaveToFile once,
// destroy. Each image is encoded and moved to a temporary file as it is
// added, so memory holds one page image at a time however long the
// document; the temporary file vanishes with the builder, also after an
// error. Used by one thread at a time.
//
// Object numbers: 1 catalog, 2 the resource dictionary shared by every page,
// 3 document information; per page its content stream, its page dictionary,
// its image (an image with alpha adds a soft mask before it); the page tree
// is registered during a save and is the last object.
//
// Clock and NewDocumentID are seams: tests replace them to get files that can
// be compared byte for byte.
//
// JBIG2 (PDF_Compression ioPDF_JBIG2, bilevel images): images are gathered in
// batches of Jbig2BatchPages and coded together when a batch is full or the
// document is written, so pages of one batch share a /JBIG2Globals stream
// (added after them) and memory holds one batch, not the document. An image
// whose JBIG2 data, with its share of the globals, would be larger than
// Group 4 is stored as Group 4, and Log gets one line saying so.
#include "PDFFormat.h"
#include "TIEPDFArrayObject.h"
#include "TIEPDFDictionaryObject.h"
#include "TIEPDFStreamObject.h"
#include "TIOParams.h"
#include "TPDFDateTime.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TIEBitmap;
class TIEPDFRawObject;
class TIEPDFStreamCache;
class TJbig2Encoder;
struct TOcrPage;
class TStream;

class TIEPDFBuilder {
public:
    TIEPDFBuilder();
    ~TIEPDFBuilder();
    TIEPDFBuilder(const TIEPDFBuilder&) = delete;
    TIEPDFBuilder& operator=(const TIEPDFBuilder&) = delete;

    // Appends a blank page of the size in points, makes it current and
    // returns its index (from 0).
    int AddPage(int paperWidth, int paperHeight);

    // Appends a page sized by params (PDF_PaperWidth/Height, below 1 = from
    // the image at its own resolution, or 110 pixels per inch when it has
    // none, plus PDF_PageMargin; an image with a resolution then fills the
    // page inside the margin) and places the bitmap on it by
    // PDF_ImageOptions, one pixel per point. Writes back
    // BitsPerSample/SamplesPerPixel, and PDF_Compression when a 1-bit image
    // asks for JPEG (stored as CCITT Group 3 2D instead). Returns the index.
    int AddPageWithImage(const TIEBitmap& bitmap, TIOParams& params);

    // Lays the recognised words of a page, invisible, over the image last
    // placed on the current page (the page's pixels are the words' pixels),
    // after the image in the page's content. The font (TOcrFont) is added to
    // the document with the first page that has words, once; a page without
    // words adds nothing, so a document without text is as it was. The
    // words join the image in the page's content stream, which is then
    // Flate-compressed and takes nothing more: AddImage on that page, or a
    // second layer, throws EVelmaroError, as does a page without an image.
    void AddTextLayer(const TOcrPage& text);
    bool HasTextLayer() const; // the current page's

    // Draws the bitmap on the current page: x, y from the page's top-left
    // corner, width and height in points (0 = the pixel size), rotation in
    // degrees, opacity 0..1. Throws EVelmaroError for an empty bitmap, when
    // there is no page, when the page has its text layer, or when the
    // temporary file fails.
    void AddImage(double x, double y, double width, double height, const TIEBitmap& bitmap, double rotation,
                  double opacity, TIOParams& params);

    // Writes the whole document. SaveToFile writes beside the target and
    // replaces it only when the document is complete, so a failed save leaves
    // an existing file as it was. Empty texts are left out; no date means now.
    // Both throw EVelmaroError.
    void SaveToFile(const std::string& fileName, const std::string& title = {}, const std::string& author = {},
                    const std::string& subject = {}, const std::string& keywords = {},
                    const std::string& creator = {}, const std::string& producer = {},
                    std::optional<TPDFDateTime> creationDateTime = std::nullopt);
    void SaveToStream(TStream& stream, const std::string& title = {}, const std::string& author = {},
                      const std::string& subject = {}, const std::string& keywords = {},
                      const std::string& creator = {}, const std::string& producer = {},
                      std::optional<TPDFDateTime> creationDateTime = std::nullopt);

    int PageCount() const { return int(FPages.size()); }
    int CurrentPageIndex() const { return FPageIndex; }
    void SetCurrentPageIndex(int index);
    std::pair<double, double> PageSize(int index) const { return FPagesSizes.at(std::size_t(index)); }

    // Seams for deterministic output.
    std::function<TPDFDateTime()> Clock = TPDFDateTime::Now;
    std::function<TPDFDocumentID()> NewDocumentID = RandomPDFDocumentID;

    // Pages coded together as JBIG2 (at least 1), and where notes on the
    // coding go (one line each, no line end; standard error by default).
    int Jbig2BatchPages = 16;
    std::function<void(const std::string&)> Log = LogToStandardError;
    static void LogToStandardError(const std::string& line);

private:
    void AddIndirectObject(TIEPDFObject* object);
    void FillInfo(const std::string& title, const std::string& author, const std::string& subject,
                  const std::string& keywords, const std::string& creator, const std::string& producer,
                  std::optional<TPDFDateTime> creationDateTime);
    void WriteDocument(TStream& stream);
    void WriteHeader(TStream& stream, int64_t base);
    void WriteBody(TStream& stream, int64_t base);
    void WriteXRefAndTrailer(TStream& stream, int64_t base);
    std::string FillOpacityState(double opacity);
    std::unique_ptr<TIEPDFStreamObject> EncodeImage(const TIEBitmap& bitmap, TIOParams& params);
    void AddJbig2Page(const TIEBitmap& bitmap, TIEPDFStreamObject& image);
    void FinishJbig2Batch();

    // The document owns every indirect object through the members below;
    // this list only numbers them (object n is entry n - 1).
    std::vector<TIEPDFObject*> FIndirectObjects;
    std::vector<std::unique_ptr<TIEPDFDictionaryObject>> FPages;
    std::vector<std::unique_ptr<TIEPDFStreamObject>> FImages;
    std::vector<std::unique_ptr<TIEPDFStreamObject>> FContentStreams;
    std::unique_ptr<TIEPDFDictionaryObject> FResources;
    std::unique_ptr<TIEPDFDictionaryObject> FCatalog;
    std::unique_ptr<TIEPDFDictionaryObject> FInfo;
    std::array<bool, 256> FUsedFillTransps{};
    std::vector<std::pair<double, double>> FPagesSizes;
    int FPageIndex = -1;
    std::shared_ptr<TIEPDFStreamCache> FCache; // one temporary file for every image
    // The JBIG2 batch being gathered: its images' objects wait, data-less
    // and numbered, with each page's Group 4 data for the comparison.
    struct TJbig2Pending {
        TIEPDFStreamObject* Image;
        int Page;
        std::vector<uint8_t> Group4;
    };
    std::unique_ptr<TJbig2Encoder> FJbig2;
    std::vector<TJbig2Pending> FJbig2Pending;
    std::vector<std::unique_ptr<TIEPDFStreamObject>> FJbig2Globals;
    // Where the last image of the current page lies (x, y from the top-left
    // corner, in points) for its text layer; the font's objects once added.
    struct TImagePlace {
        int Page = -1;
        double X = 0, Y = 0, Width = 0, Height = 0;
    } FLastImage;
    // Written when the document is: the ToUnicode map covers the blocks of
    // 256 codes (TOcrFont::TBlocks) the words of every page use.
    std::vector<std::unique_ptr<TIEPDFRawObject>> FTextFont;
    std::bitset<256> FTextBlocks;
};
