#include "TOcrEngine.h"

#include "TLoadCancel.h"

#include "LeptonicaPix.h"
#include "TIEBitmap.h"
#include "TOcrLanguages.h"
#include "VelmaroError.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <dlfcn.h>

#include <algorithm>
#include <exception>
#include <new>
#include <optional>

namespace {

// Tesseract's LSTM asks OpenMP for a team of four threads on every line.
// Debian's libtesseract links libgomp, whose thread limit can only be set in
// the environment before the library loads (OMP_THREAD_LIMIT=1); allowing no
// active parallel level on the calling thread has the same effect and can be
// set at any time. Looked up at run time so a build of Tesseract without
// OpenMP needs nothing.
void KeepOpenMpOnThisThread()
{
    using TSetLevels = void (*)(int);
    static const auto setLevels = reinterpret_cast<TSetLevels>(::dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    if (setLevels) setLevels(0);
}

std::string PageName(int pageNumber) { return "page " + std::to_string(pageNumber); }

// Grey and colour pages keep their pixels so that Tesseract thresholds them
// itself; a colour page whose pixels are all grey goes in as 8-bit grey, a
// third of the data. An alpha plane is laid over white.
Pix* ToPix(const TIEBitmap& bitmap)
{
    if (bitmap.PixelFormat() == TIEPixelFormat::ie1g) return BinaryPix(bitmap).release();
    return (bitmap.IsGrayScale() ? GreyPix(bitmap) : ColourPix(bitmap)).release();
}

// The engine's own flag (may be null) or the process's page-load cancel (the
// window's Cancel button, a signal to the command line).
bool Stopped(const std::atomic<bool>* flag) { return (flag && flag->load()) || TLoadCancel::Requested(); }

bool CancelRequested(void* flag, int /*words*/) { return Stopped(static_cast<const std::atomic<bool>*>(flag)); }

TOcrBox Box(const tesseract::PageIterator& it, tesseract::PageIteratorLevel level)
{
    TOcrBox box;
    it.BoundingBox(level, &box.Left, &box.Top, &box.Right, &box.Bottom);
    return box;
}

// Collects the words in reading order. A line, paragraph or block whose
// first "word" holds no text (an image region) still starts a new one at the
// next word that does.
//
// The iterator answers "is this word the first of its line" by walking the
// page's words from the top each time, which on a full page costs more than
// reading the words themselves; the line's box tells the same for nothing
// (the words of one line share it, two lines never do), so the iterator is
// asked only at a line's first word, and only about paragraphs and blocks,
// which always begin with a line.
void CollectWords(tesseract::TessBaseAPI& api, TOcrPage& page)
{
    using namespace tesseract;
    std::unique_ptr<ResultIterator> it(api.GetIterator());
    if (!it || it->Empty(RIL_WORD)) return;
    bool newBlock = true, newPara = true, newLine = true;
    int block = -1, para = -1;
    std::optional<TOcrBox> lastLine;
    do {
        const TOcrBox lineBox = Box(*it, RIL_TEXTLINE);
        if (lastLine != lineBox) {
            lastLine = lineBox;
            newLine = true;
            newBlock = newBlock || it->IsAtBeginningOf(RIL_BLOCK);
            newPara = newPara || newBlock || it->IsAtBeginningOf(RIL_PARA);
        }
        std::unique_ptr<char[]> text(it->GetUTF8Text(RIL_WORD));
        std::string word = text ? text.get() : "";
        word.erase(0, word.find_first_not_of(" \t\r\n"));
        word.erase(word.find_last_not_of(" \t\r\n") + 1);
        if (word.empty()) continue;
        if (newBlock) ++block;
        if (newPara || newBlock) ++para;
        if (newLine || newPara || newBlock || page.Lines.empty()) {
            TOcrLine line;
            line.Box = lineBox;
            TOcrBaseline b;
            if (it->Baseline(RIL_TEXTLINE, &b.X1, &b.Y1, &b.X2, &b.Y2)) line.Baseline = b;
            it->RowAttributes(&line.RowHeight, &line.Descenders, &line.Ascenders);
            line.Block = block;
            line.Paragraph = para;
            page.Lines.push_back(line);
        }
        newBlock = newPara = newLine = false;
        TOcrWord w;
        w.Text = std::move(word);
        w.Box = Box(*it, RIL_WORD);
        w.Confidence = it->Confidence(RIL_WORD);
        w.Line = int(page.Lines.size()) - 1;
        page.Words.push_back(std::move(w));
    } while (it->Next(RIL_WORD));
}

} // namespace

struct TOcrEngine::TImpl {
    tesseract::TessBaseAPI Api;
};

TOcrEngine::TOcrEngine(const std::string& languages, const std::string& folder)
    : FImpl(std::make_unique<TImpl>()), FLanguages(languages)
{
    const std::string dir = folder.empty() ? TOcrLanguages::DefaultFolder() : folder;
    TOcrLanguages::Require(languages, dir);
    // The engine's own notes ("Image too small to scale", "Estimating
    // resolution") would go to the program's standard error; the result's
    // message says what matters.
    FImpl->Api.SetVariable("debug_file", "/dev/null");
    if (FImpl->Api.Init(dir.c_str(), languages.c_str(), tesseract::OEM_DEFAULT) != 0) {
        std::string packages;
        for (const std::string& code : TOcrLanguages::Split(languages))
            packages += (packages.empty() ? "" : ", ") + TOcrLanguages::DebianPackage(code);
        throw EVelmaroError("the text recognition data for \"" + languages +
                                "\" cannot be loaded (a damaged file?); reinstall " + packages,
                            dir);
    }
    // Whole pages with columns, as the tesseract command reads them.
    FImpl->Api.SetPageSegMode(tesseract::PSM_AUTO);
    // A line read with low confidence is read a second time turned to white
    // on black, for text printed in negative. Scanned pages hardly hold
    // any, and the second reading of every poor line (a rule, a figure's
    // label, noise) costs about a tenth of the page's time.
    FImpl->Api.SetVariable("tessedit_do_invert", "0");
    // Before the lines are read, every row is tried for the even letter
    // spacing of a typewriter, by default with a thorough search along
    // all its possible cuts: a seventh of the layout time of a page of
    // text, 3 % of all its recognition. The line reader finds its own
    // spaces, and the quick form of the test gave the same words on every
    // page we tried.
    FImpl->Api.SetVariable("textord_fast_pitch_test", "1");
}

TOcrEngine::~TOcrEngine()
{
    if (FImpl) FImpl->Api.End();
}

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
    KeepOpenMpOnThisThread();
    tesseract::TessBaseAPI& api = FImpl->Api;
    int rc = -1;
    try {
        Pix* pix = ToPix(bitmap);
        if (!pix) throw std::bad_alloc();
        if (bitmap.DpiX > 0) pixSetResolution(pix, bitmap.DpiX, bitmap.DpiY > 0 ? bitmap.DpiY : bitmap.DpiX);
        api.SetImage(pix);
        pixDestroy(&pix);
        if (bitmap.DpiX > 0) api.SetSourceResolution(bitmap.DpiX);
        tesseract::ETEXT_DESC monitor;
        monitor.cancel = &CancelRequested;
        monitor.cancel_this = const_cast<std::atomic<bool>*>(cancel);
        rc = api.Recognize(&monitor);
        CollectWords(api, page);
    } catch (const std::bad_alloc&) {
        page.Message = PageName(pageNumber) + ": not enough memory to read the text of the page (" +
                       std::to_string(page.Width) + " x " + std::to_string(page.Height) + " pixels)";
    } catch (const std::exception& e) {
        page.Message = PageName(pageNumber) + ": text recognition failed: " + e.what();
    }
    api.Clear();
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
