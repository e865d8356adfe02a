#include "TOcrEngine.h"

#include "TLoadCancel.h"

#include "LeptonicaPix.h"
#include "TIEBitmap.h"
#include "TOcrLanguages.h"
#include "TTesseractModule.h"
#include "VelmaroError.h"

#include <leptonica/allheaders.h>

#include <exception>
#include <new>

namespace {

std::string PageName(int pageNumber) { return "page " + std::to_string(pageNumber); }

// Grey and colour pages keep their pixels so that Tesseract thresholds them
// itself; a colour page whose pixels are all grey goes in as 8-bit grey, a
// third of the data. An alpha plane is laid over white.
TPixPtr ToPix(const TIEBitmap& bitmap)
{
    if (bitmap.PixelFormat() == TIEPixelFormat::ie1g) return BinaryPix(bitmap);
    return bitmap.IsGrayScale() ? GreyPix(bitmap) : ColourPix(bitmap);
}

// The engine's own flag (may be null) or the process's page-load cancel (the
// window's Cancel button, a signal to the command line).
bool Stopped(const std::atomic<bool>* flag) { return (flag && flag->load()) || TLoadCancel::Requested(); }

bool CancelRequested(void* flag, int /*words*/) { return Stopped(static_cast<const std::atomic<bool>*>(flag)); }

} // namespace

TOcrEngine::TOcrEngine(const std::string& languages, const std::string& folder)
    : FLanguages(languages)
{
    const std::string dir = folder.empty() ? TOcrLanguages::DefaultFolder() : folder;
    TOcrLanguages::Require(languages, dir);
    FReader = TTesseractModule::NewTextReader(dir, languages);
    if (!FReader) {
        std::string packages;
        for (const std::string& code : TOcrLanguages::Split(languages))
            packages += (packages.empty() ? "" : ", ") + TOcrLanguages::DebianPackage(code);
        throw EVelmaroError("the text recognition data for \"" + languages +
                                "\" cannot be loaded (a damaged file?); reinstall " + packages,
                            dir);
    }
}

TOcrEngine::~TOcrEngine() = default;

TOcrPage TOcrEngine::Recognise(const TIEBitmap& bitmap, int pageNumber, const std::atomic<bool>* cancel)
{
    TOcrPage page;
    page.PageNumber = pageNumber;
    page.Width = bitmap.Width();
    page.Height = bitmap.Height();
    page.DpiX = bitmap.DpiX;
    page.DpiY = bitmap.DpiY;
    if (bitmap.IsEmpty()) {
        page.Message = PageName(pageNumber) + ": the page has no pixels to read";
        return page;
    }
    if (page.Width > MaxSide || page.Height > MaxSide) {
        page.Message = PageName(pageNumber) + ": the page is too large for text recognition (" +
                       std::to_string(page.Width) + " x " + std::to_string(page.Height) + " pixels, at most " +
                       std::to_string(MaxSide) + " a side)";
        return page;
    }
    if (Stopped(cancel)) {
        page.Cancelled = true;
        page.Message = PageName(pageNumber) + ": text recognition was cancelled";
        return page;
    }
    int rc = -1;
    try {
        const TPixPtr pix = ToPix(bitmap);
        if (!pix) throw std::bad_alloc();
        if (bitmap.DpiX > 0)
            pixSetResolution(pix.get(), bitmap.DpiX, bitmap.DpiY > 0 ? bitmap.DpiY : bitmap.DpiX);
        rc = FReader->Read(pix.get(), bitmap.DpiX, &CancelRequested, const_cast<std::atomic<bool>*>(cancel), page);
    } catch (const std::bad_alloc&) {
        page.Message = PageName(pageNumber) + ": not enough memory to read the text of the page (" +
                       std::to_string(page.Width) + " x " + std::to_string(page.Height) + " pixels)";
    } catch (const std::exception& e) {
        page.Message = PageName(pageNumber) + ": text recognition failed: " + e.what();
    }
    if (!page.Message.empty()) return page;
    if (Stopped(cancel)) {
        page.Cancelled = true;
        page.Message = PageName(pageNumber) + ": text recognition was cancelled" +
                       (page.Words.empty() ? std::string() : " part way; the words read so far are kept");
    } else if (rc != 0) {
        page.Message = PageName(pageNumber) + ": the text recognition engine could not read the page";
    } else if (page.Words.empty()) {
        page.Message = PageName(pageNumber) + ": no text found";
    }
    return page;
}
