#include "TIETIFFFileWriter.h"

#include "TIEProgressRecord.h"
#include "TIFFWriteStream.h"
#include "TStream.h"
#include "VelmaroError.h"

#include <cstring>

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
    // Bytes still buffered from the previous page go to the disk first, so a
    // full disk shows at the page that caused it.
    if (!stream.Flush()) {
        FFailed = true;
        FProgress->Aborting = true;
        throw EVelmaroError(std::string("cannot write file: ") + std::strerror(stream.WriteError()),
                            FFile->TargetPath());
    }
    // Each page goes after the last: its index is the current page count.
    params.TIFF_ImageIndex = FPages;
    stream.Seek(0);
    int pages = 0;
    const TTIFFChainEnd end{FLastLink, FPages};
    try {
        pages = TIFFWriteStream(stream, FPages > 0, bitmap, *FProgress, params, FPages > 0 ? &end : nullptr);
    } catch (const EVelmaroError& e) {
        FFailed = true;
        if (!e.Path().empty()) throw;
        // The system's reason (a full disk, a file-size limit) says more.
        if (const int err = stream.WriteError())
            throw EVelmaroError(std::string("cannot write file: ") + std::strerror(err), FFile->TargetPath());
        throw EVelmaroError(e.what(), FFile->TargetPath());
    }
    if (pages == 0) {
        // Nothing sets the flag while a page is written.
        FFailed = true;
        throw EVelmaroError("the page was not written", FFile->TargetPath());
    }
    FPages = pages;
    // The stream stands after the new directory, whose link ends it.
    FLastLink = stream.Position() - 4;
    return FPages;
}

void TIETIFFFileWriter::Commit()
{
    if (FFailed) throw EVelmaroError("the file was not written completely", FFile->TargetPath());
    if (FPages == 0) throw EVelmaroError("a TIFF file needs at least one page", FFile->TargetPath());
    FFile->Commit();
}
