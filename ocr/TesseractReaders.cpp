// The module velmaro-tesseract.so: the text reader and the orientation check
// on Tesseract's own interface (see TTesseractModule.h for why it is a
// module). Nothing else of the program includes Tesseract.
#include "TOcrPage.h"
#include "TTesseractModule.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/osdetect.h>
#include <tesseract/resultiterator.h>

#include <dlfcn.h>

#include <memory>
#include <optional>
#include <string>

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

// The engine forgets its page on every way out of a reading.
struct TClearOnExit {
    tesseract::TessBaseAPI& Api;
    ~TClearOnExit() { Api.Clear(); }
};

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

class TTesseractTextReader : public TTextReader {
public:
    bool Init(const char* dir, const char* languages)
    {
        // The engine's own notes ("Image too small to scale", "Estimating
        // resolution") would go to the program's standard error; the
        // result's message says what matters.
        FApi.SetVariable("debug_file", "/dev/null");
        if (FApi.Init(dir, languages, tesseract::OEM_DEFAULT) != 0) return false;
        // Whole pages with columns, as the tesseract command reads them.
        FApi.SetPageSegMode(tesseract::PSM_AUTO);
        // A line read with low confidence is read a second time turned to
        // white on black, for text printed in negative. Scanned pages
        // hardly hold any, and the second reading of every poor line (a
        // rule, a figure's label, noise) costs about a tenth of the page's
        // time.
        FApi.SetVariable("tessedit_do_invert", "0");
        // Before the lines are read, every row is tried for the even letter
        // spacing of a typewriter, by default with a thorough search along
        // all its possible cuts: a seventh of the layout time of a page of
        // text, 3 % of all its recognition. The line reader finds its own
        // spaces, and the quick form of the test gave the same words on
        // every page we tried.
        FApi.SetVariable("textord_fast_pitch_test", "1");
        return true;
    }

    ~TTesseractTextReader() override { FApi.End(); }

    int Read(Pix* pix, int dpi, bool (*cancel)(void*, int), void* cancelThis, TOcrPage& page) override
    {
        KeepOpenMpOnThisThread();
        TClearOnExit clear{FApi};
        FApi.SetImage(pix);
        if (dpi > 0) FApi.SetSourceResolution(dpi);
        tesseract::ETEXT_DESC monitor;
        monitor.cancel = cancel;
        monitor.cancel_this = cancelThis;
        const int rc = FApi.Recognize(&monitor);
        CollectWords(FApi, page);
        return rc;
    }

private:
    tesseract::TessBaseAPI FApi;
};

class TTesseractOrientationReader : public TOrientationReader {
public:
    bool Init(const char* dir)
    {
        // The orientation model belongs to the legacy engine.
        if (FApi.Init(dir, "osd", tesseract::OEM_TESSERACT_ONLY) != 0) return false;
        FApi.SetPageSegMode(tesseract::PSM_OSD_ONLY);
        // "Too few characters" and the like are ours to report, not stderr's.
        FApi.SetVariable("debug_file", "/dev/null");
        return true;
    }

    ~TTesseractOrientationReader() override { FApi.End(); }

    bool Detect(Pix* pix, int dpi, int& degrees, float& confidence) override
    {
        TClearOnExit clear{FApi};
        FApi.SetImage(pix);
        FApi.SetSourceResolution(dpi);
        float scriptConfidence = 0;
        const char* script = nullptr;
        return FApi.DetectOrientationScript(&degrees, &confidence, &script, &scriptConfidence);
    }

private:
    tesseract::TessBaseAPI FApi;
};

} // namespace

extern "C" __attribute__((visibility("default"))) TTextReader* VelmaroNewTextReader(const char* dir,
                                                                                    const char* languages)
{
    auto reader = std::make_unique<TTesseractTextReader>();
    return reader->Init(dir, languages) ? reader.release() : nullptr;
}

extern "C" __attribute__((visibility("default"))) TOrientationReader* VelmaroNewOrientationReader(const char* dir)
{
    auto reader = std::make_unique<TTesseractOrientationReader>();
    return reader->Init(dir) ? reader.release() : nullptr;
}
