#pragma once
// The writing half of the export: pages that are already prepared (turned,
// cropped, converted to the colour mode) go in one at a time, in order, and
// become the output files. SaveToPdf feeds it the checked pages; a scan
// feeds it pages as the scanner delivers them, so the two write the same
// files the same way.
//
// Contract:
//  - Construct with the settings, the naming and the number of pages to
//    come, or UnknownCount when it is known only at the end (a feeder scan).
//    Throws EVelmaroError for an unknown format; with a known count, a
//    one-file document's name is composed (and checked) here, as before any
//    page is written.
//  - AddPage writes a per-page file at once (reported through FileWritten),
//    or adds the page to the one-file document on disk; memory holds no
//    more than the page being written.
//  - Finish completes the one-file document, when it has pages, and returns
//    what was written. Call it once.
//  - Abandon, or destroying the stream without Finish, drops an unfinished
//    one-file document: nothing appears under an output name. Per-page files
//    already written stay.
//  - Errors throw EVelmaroError; the stream should then be abandoned.
//
// One-file documents of an unknown count: the name may hold the page count
// ("scan_12 pages.pdf"), so it is composed at Finish. A PDF is written then
// anyway; a TIFF is written page by page under a hidden provisional name in
// the output folder (".velmaro-unfinished-..."), which Finish renames to the
// composed name.
//
// Used by one thread at a time; FileWritten is called on that thread.
#include "SaveToPdf.h"

#include <memory>
#include <set>
#include <string>

class TIEBitmap;
class TIEPDFBuilder;
class TIETIFFFileWriter;
struct TOcrPage;

class TExportStream {
public:
    static constexpr int UnknownCount = -1;

    TExportStream(const TExportSettings& settings, const TExportNaming& naming, const TExportCallbacks& callbacks,
                  int pageCount);
    ~TExportStream();
    TExportStream(const TExportStream&) = delete;
    TExportStream& operator=(const TExportStream&) = delete;

    // text: the page's recognised words, laid invisible over a PDF page
    // (other formats have no place for them). knownGrey: the caller knows
    // the page's channels are equal (TIOParams::KnownGrey), which spares the
    // TIFF writer a look at every pixel.
    void AddPage(const TIEBitmap& page, const TOcrPage* text = nullptr, bool knownGrey = false);
    TExportResult Finish();
    // Returns what was written before (per-page files), marked Cancelled
    // by the caller if that is why.
    TExportResult Abandon();

    int Pages() const { return FPages; }
    // True when all pages go into one PDF or TIFF file.
    bool OneFile() const { return FOneFile; }
    // The base name with its counter advanced past the files written so far.
    std::string BaseName() const { return FNaming.Name.BaseName; }

private:
    // The full path of the next file, checked as a whole.
    std::string NextPath();
    void Written(const std::string& path);
    void StartDocument();
    void Drop();

    TExportSettings FSettings;
    TExportNaming FNaming;
    TExportCallbacks FCallbacks;
    TSaveFormat FFormat;
    bool FOneFile;
    bool FKnownCount;
    int FPages = 0;
    bool FFinished = false;
    TExportResult FResult;
    std::set<std::string> FUsed;

    std::string FDocPath;         // the document's name, when known
    std::string FProvisionalPath; // a TIFF of unknown count is written here first
    std::unique_ptr<TIEPDFBuilder> FPdf;
    std::unique_ptr<TIETIFFFileWriter> FTiff;
};
