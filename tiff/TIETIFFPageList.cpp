#include "TIETIFFPageList.h"

#include "TIEProgressRecord.h"
#include "TIETIFFFileWriter.h"
#include "VelmaroError.h"

int TIETIFFPageList::AppendImage(const TIEBitmap& bitmap)
{
    FPages.push_back({bitmap, TIOParams{}});
    return int(FPages.size()) - 1;
}

bool TIETIFFPageList::SaveToFileTIFF(const std::string& path, TIEProgressRecord& progress)
{
    if (FPages.empty()) throw EVelmaroError("a TIFF file needs at least one page", path);
    TIETIFFFileWriter writer(path, &progress);
    const int count = ImageCount();
    for (int i = 0; i < count && !progress.Aborting; ++i) {
        if (writer.AddPage(FPages[std::size_t(i)].Bitmap, FPages[std::size_t(i)].Params) == 0) break;
        progress.Report(i * 100 / count);
    }
    // Cancelled: the temporary file goes with the writer, the target stays.
    if (progress.Aborting) return false;
    writer.Commit();
    return true;
}

bool TIETIFFPageList::SaveToFileTIFF(const std::string& path)
{
    TIEProgressRecord progress;
    return SaveToFileTIFF(path, progress);
}
