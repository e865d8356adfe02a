#include "TIETIFFFileWriter.h"

#include "TIEProgressRecord.h"
#include "TIFFWriteStream.h"
#include "TStream.h"
#include "VelmaroError.h"

TIETIFFFileWriter::TIETIFFFileWriter(const std::string& path, TIEProgressRecord* progress)
    : FFile(std::make_unique<TAtomicFile>(path)),
      FOwnProgress(progress ? nullptr : std::make_unique<TIEProgressRecord>()),
      FProgress(progress ? progress : FOwnProgress.get())
{
}

TIETIFFFileWriter::~TIETIFFFileWriter() = default;

int TIETIFFFileWriter::AddPage(const TIEBitmap& bitmap, TIOParams& params)
{
    if (FFailed) throw EVelmaroError("an earlier page of this file failed", FFile->TargetPath());
    if (FProgress->Aborting) return 0;
    TFileStream& stream = FFile->Stream();
    // The file is read back to link the page in; bytes still buffered from the
    // previous page must reach the disk first, or a full disk would look like
    // a file that is not a TIFF.
    if (!stream.Flush()) {
        FFailed = true;
        FProgress->Aborting = true;
        throw EVelmaroError("cannot write file: the medium refused data (disk full or I/O error)",
                            FFile->TargetPath());
    }
    // Each page goes after the last: its index is the current page count.
    params.TIFF_ImageIndex = FPages;
    stream.Seek(0);
    int pages = 0;
    try {
        pages = TIFFWriteStream(stream, FPages > 0, bitmap, *FProgress, params);
    } catch (const EVelmaroError& e) {
        FFailed = true;
        if (!e.Path().empty()) throw;
        throw EVelmaroError(e.what(), FFile->TargetPath());
    }
    if (pages == 0) {
        // Nothing sets the flag while a page is written, so the file we wrote
        // ourselves did not read back as a TIFF.
        FFailed = true;
        throw EVelmaroError("cannot read back the file being written", FFile->TargetPath());
    }
    FPages = pages;
    return FPages;
}

void TIETIFFFileWriter::Commit()
{
    if (FFailed) throw EVelmaroError("the file was not written completely", FFile->TargetPath());
    if (FPages == 0) throw EVelmaroError("a TIFF file needs at least one page", FFile->TargetPath());
    FFile->Commit();
}
