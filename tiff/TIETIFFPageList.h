#pragma once
// The pages of one multi-page TIFF export, each with its own parameter record,
// and the save of the whole list.
//
// Holding every page costs one bitmap per page; an export that wants flat
// memory feeds TIETIFFFileWriter page by page instead (SaveToFileTIFF is
// built on it).
#include "TIEBitmap.h"
#include "TIOParams.h"

#include <string>
#include <vector>

struct TIEProgressRecord;

class TIETIFFPageList {
public:
    // Appends a copy of the page with a fresh parameter record; returns its index.
    int AppendImage(const TIEBitmap& bitmap);
    int ImageCount() const { return int(FPages.size()); }
    TIEBitmap& Bitmap(int index) { return FPages.at(std::size_t(index)).Bitmap; }
    TIOParams& Params(int index) { return FPages.at(std::size_t(index)).Params; }
    void Clear() { FPages.clear(); }

    // Writes every page, in list order, to `path`: the file appears under
    // that name only once complete. Reports i * 100 / count after page i.
    // Returns false, leaving the target untouched, when the caller set
    // progress.Aborting; throws EVelmaroError on failure (target untouched).
    bool SaveToFileTIFF(const std::string& path, TIEProgressRecord& progress);
    bool SaveToFileTIFF(const std::string& path);

private:
    struct TPage {
        TIEBitmap Bitmap;
        TIOParams Params;
    };
    std::vector<TPage> FPages;
};
