#pragma once
// The export: turns the checked pages into output files. Despite its name it
// serves all four formats: one PDF or TIFF for all pages, or one PDF, TIFF,
// JPEG or PNG file per page, each named by the file-name grammar with the
// counter advanced after every file.
//
// For every page, in the order given: load it (its edited copy when it has
// one, else its source: PDF page at 144 dpi, TIFF frame, image file), turn it
// by its angle (not an edited copy: that is already turned), cut it to its
// crop frame when cropping is on, apply its brightness and contrast when
// they are set, convert it to the colour mode, and hand it to the writer.
//
// The writing is TExportStream's, which scans use as well.
//
// Files appear complete or not at all: every writer writes beside its target
// and renames when done, so a failed or cancelled export leaves no partial
// file under an output name and removes nothing that existed; files finished
// before the failure stay. Memory holds one page at a time: one-file PDF and
// TIFF documents are streamed to disk page by page.
//
// Runs on the calling thread (the GUI runs it on a worker and shows progress);
// the callbacks are called on that thread. Pages may be prepared one ahead on
// a second thread (TExportSettings::Threads); the files and their order are
// the same either way.
#include "ColorConversion.h"
#include "FileNaming.h"
#include "OutputOptions.h"
#include "TCleanupSteps.h"
#include "TIOParams.h"

#include <functional>
#include <string>
#include <vector>

class TScanInfoList;
class TIEBitmap;
class TScanInfo;
struct TOcrPage;

// The effective output settings of the save card, read at the moment of saving.
struct TExportSettings {
    std::string SaveFileEXT = ".pdf";         // ".pdf", ".tif", ".jpeg" or ".png"
    std::string SaveColorPaper = "GREY";      // "BW", "GREY" or "COLOR"
    int ConvertToBWThreshold = 172;
    // Black and white by the threshold above (as always) or by a local
    // threshold that follows the paper (the threshold is then unused).
    TBlackWhiteMethod BlackWhiteMethod = TBlackWhiteMethod::Threshold;
    int curPDF_Compression = ioPDF_JPEG;      // TIOPDFCompression code
    std::string SaveSizePaperPDF = "Auto";    // paper-size name; no match: the writer's default
    int SaveDPI = 200;                        // TIFF, JPEG and PNG resolution
    bool SaveMultiPage = true;                // one file for all pages (PDF and TIFF only)
    int SaveQualityJPEG = 1;                  // index 0..4 of the quality list
    // TIFF: the selections of the colour list (an index of ColorOptions(),
    // -1 none) and the compression list (its item text, empty for none);
    // TIFFCompressionFor turns them into the writer's code.
    int TIFFColorIndex = 1;
    std::string TIFFCompressionItem = "JPEG";
    bool Crop = false;                        // the Edit panel's Crop item
    std::string PathTmp;                      // folder of edited copies ("<tag>.bmp")
    // How the export runs, not what it writes: 1 does everything on the
    // calling thread; 2 prepares the next page on a worker thread while the
    // current one is written (two more pages in memory, whatever the count).
    int Threads = 1;
    // Text recognition for PDF output: the languages ("eng+deu"), empty for
    // none. Pages are read before they are made black and white, on one
    // engine per core, and each PDF page gets its words as invisible text.
    std::string OcrLanguages;
    // Page clean-up (blank pages, upright, deskew), after the page edits and
    // before recognition and the colour mode; all off by default.
    TCleanupSettings Cleanup;
};

// Where the files go and how they are named. Name.Extension and
// Name.PageCount are filled by the export.
struct TExportNaming {
    std::string Folder;
    TFileNameParts Name;
    std::function<TNameDateTime()> Clock = TNameDateTime::Now;
};

struct TExportCallbacks {
    // Called as page `page` (from 1) of `total` starts.
    std::function<void(int page, int total)> Progress;
    // Polled before each page. Per-page output stops after the file being
    // written; a one-file document is abandoned (nothing written). With
    // recognition the page being read is dropped too: while TLoadCancel
    // watches the same flag, the engines stop inside the page.
    std::function<bool()> Cancelled;
    // Called with the full path of every file once it is complete.
    std::function<void(const std::string& path)> FileWritten;
    // With recognition: every page's result, in page order, before the page
    // is written; a message (no text, page too small...) names the page.
    std::function<void(const TOcrPage& page)> PageRecognised;
    // With clean-up: what it did to page `page` (from 1, its place among the
    // pages given), in page order, before the page is written or, when it
    // is left out as blank, instead of that.
    std::function<void(int page, const TCleanupReport& report)> PageCleaned;
};

struct TExportResult {
    std::vector<std::string> Files; // full paths, in the order written
    std::string BaseName;           // the base name with its counter advanced
    bool Cancelled = false;
};

// Builds the page as it will be written: steps load, turn, crop, brightness
// and contrast, clean-up with the colour mode inside it (blank pages judged
// before it, upright and deskew after), colour. `tag` names the edited copy. The clean-up
// runs only when `cleanup` is given (its settings, not settings.Cleanup, say
// which steps), and what it did goes to `cleaned`; a page it leaves out as
// blank is returned as it stood before the colour mode. Throws EVelmaroError.
class TPageLoader;
TIEBitmap PrepareExportPage(const TScanInfo& record, int tag, const TExportSettings& settings, TPageLoader& loader,
                            TCleanupSteps* cleanup = nullptr, TCleanupReport* cleaned = nullptr);
// The steps after loading, on a page in hand (a scanned page too): turn by
// the record's angle unless `turned`, crop, brightness and contrast,
// clean-up (when `cleanup` is given), colour (not on a page left out; inside
// the clean-up, between the blank verdict and the turns).
TCleanupReport ApplyExportSteps(TIEBitmap& page, const TScanInfo& record, bool turned,
                                const TExportSettings& settings, TCleanupSteps* cleanup = nullptr);
// The last of those steps alone: the colour mode (black and white by the
// settings' method, grey).
void ApplyExportColour(TIEBitmap& page, const TExportSettings& settings);

// Runs the export over the pages whose tags are given, in that order (the
// checked pages in page-list order). Throws EVelmaroError on the first
// failure; the result then never reaches the caller, but files completed
// before it are on disk and were reported through FileWritten.
TExportResult SaveToPdf(const TScanInfoList& records, const std::vector<int>& tags, const TExportSettings& settings,
                        const TExportNaming& naming, const TExportCallbacks& callbacks = {});
