#pragma once
// One text recognition engine (Tesseract) with its language data loaded once
// and reused for every page it reads.
//
// Threads: an engine is used by one thread at a time; Recognise runs on the
// calling thread and keeps the engine's work on that thread (Tesseract would
// otherwise start its own helper threads for every line, which only slows
// several engines running side by side). TOcrQueue runs one engine per core.
#include "TOcrPage.h"

#include <atomic>
#include <memory>
#include <string>

class TIEBitmap;
class TTextReader;

class TOcrEngine {
public:
    // Loads the data of languages ("eng" or "eng+deu") from folder (default:
    // TOcrLanguages::DefaultFolder()). Throws EVelmaroError when a language
    // has no data (the message names the package to install) or when its
    // data cannot be loaded (a damaged file).
    explicit TOcrEngine(const std::string& languages, const std::string& folder = {});
    ~TOcrEngine();
    TOcrEngine(const TOcrEngine&) = delete;
    TOcrEngine& operator=(const TOcrEngine&) = delete;

    // Reads the words of a page at the bitmap's own resolution (when it has
    // none the engine estimates it from the letters). 1-bit pages are read
    // as they are, grey and colour pages in grey or colour, so the engine
    // does its own thresholding. pageNumber (from 1) names the page in the
    // result's message. Never throws for what the bitmap holds: a blank,
    // tiny or huge page gives an empty result with a message. When cancel
    // becomes true, or the process's page-load cancel (TLoadCancel) is
    // raised, the page ends early with the words read so far.
    TOcrPage Recognise(const TIEBitmap& bitmap, int pageNumber, const std::atomic<bool>* cancel = nullptr);

    const std::string& Languages() const { return FLanguages; }

    // Tesseract keeps page coordinates in 16-bit integers.
    static constexpr int MaxSide = 32767;

private:
    std::unique_ptr<TTextReader> FReader; // the engine, in Tesseract's module
    std::string FLanguages;
};
