#include "TExportStream.h"

#include "PngFileWriter.h"
#include "TIEBitmap.h"
#include "TIEPDFBuilder.h"
#include "TIETIFFFileWriter.h"
#include "TIOPDFPaperSize.h"
#include "VelmaroError.h"
#include "JpegFileWriter.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TIOParams PdfParams(const TExportSettings& s)
{
    TIOParams p;
    p.PDF_Compression = TIOPDFCompression(s.curPDF_Compression);
    SetPDFPaperSizeByName(p, s.SaveSizePaperPDF);
    p.PDF_ImageOptions = iepioShrinkOnly | iepioCentered;
    return p;
}

TIOParams TiffParams(const TExportSettings& s)
{
    TIOParams p;
    p.DpiX = p.DpiY = s.SaveDPI;
    p.TIFF_Compression = TIFFCompressionFor(s.TIFFColorIndex, s.TIFFCompressionItem);
    if (const TColorOption* color = ColorOption(s.TIFFColorIndex)) {
        p.BitsPerSample = color->TiffBitsPerSample;
        p.SamplesPerPixel = 1;
    }
    return p;
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

TExportStream::TExportStream(const TExportSettings& settings, const TExportNaming& naming,
                             const TExportCallbacks& callbacks, int pageCount)
    : FSettings(settings), FNaming(naming), FCallbacks(callbacks), FKnownCount(pageCount >= 0)
{
    const std::string& ext = settings.SaveFileEXT;
    const TFormatOption* format = FormatByExt(ext);
    if (!format) throw EVelmaroError("unknown output format \"" + ext + "\"");
    FFormat = format->Format;
    FOneFile = settings.SaveMultiPage && format->OneFile;
    FNaming.Name.Extension = ext;
    FNaming.Name.PageCount = FKnownCount ? pageCount : 0;
    // A known count fixes the document's name before the first page.
    if (FOneFile && FKnownCount && pageCount > 0) StartDocument();
}

TExportStream::~TExportStream() { Drop(); }

std::string TExportStream::NextPath()
{
    // The composed name is checked as a whole, since the page word and the
    // date part become part of it too; and a name already written by this
    // export is refused, so that a counter that cannot advance never
    // overwrites a page just written.
    const std::string name = ComposeFileName(FNaming.Name, FNaming.Clock ? FNaming.Clock() : TNameDateTime::Now());
    if (!SaveTestFileName(name))
        throw EVelmaroError("the output file name contains one or more invalid characters: \"" + name + "\"");
    const std::string path = JoinPath(FNaming.Folder, name);
    if (FUsed.count(path))
        throw EVelmaroError("the counter in the file name cannot advance; stopping before overwriting a file "
                            "written by this export",
                            path);
    return path;
}

void TExportStream::Written(const std::string& path)
{
    FUsed.insert(path);
    FNaming.Name.BaseName = SaveIncDecCounter(FNaming.Name.BaseName, TCounterStep::Inc);
    FResult.Files.push_back(path);
    if (FCallbacks.FileWritten) FCallbacks.FileWritten(path);
}

void TExportStream::StartDocument()
{
    if (FKnownCount) FDocPath = NextPath();
    if (FFormat == TSaveFormat::PDF) {
        FPdf = std::make_unique<TIEPDFBuilder>();
        return;
    }
    if (FKnownCount) {
        FTiff = std::make_unique<TIETIFFFileWriter>(FDocPath);
        return;
    }
    static std::atomic<int> serial{0};
    do {
        FProvisionalPath = JoinPath(FNaming.Folder, ".velmaro-unfinished-" + std::to_string(::getpid()) + "-" +
                                                        std::to_string(serial++) + FSettings.SaveFileEXT);
    } while (Exists(FProvisionalPath));
    FTiff = std::make_unique<TIETIFFFileWriter>(FProvisionalPath);
}

void TExportStream::AddPage(const TIEBitmap& page, const TOcrPage* text, bool knownGrey)
{
    if (FFinished) throw EVelmaroError("a page was added to an export that has ended");
    if (FOneFile) {
        if (!FPdf && !FTiff) StartDocument();
        if (FPdf) {
            TIOParams p = PdfParams(FSettings);
            FPdf->AddPageWithImage(page, p);
            if (text) FPdf->AddTextLayer(*text);
        } else {
            TIOParams p = TiffParams(FSettings);
            p.KnownGrey = knownGrey;
            FTiff->AddPage(page, p);
        }
        ++FPages;
        return;
    }
    if (!FKnownCount) FNaming.Name.PageCount = 0;
    const std::string path = NextPath();
    switch (FFormat) {
    case TSaveFormat::PDF: {
        TIEPDFBuilder one;
        TIOParams p = PdfParams(FSettings);
        one.AddPageWithImage(page, p);
        if (text) one.AddTextLayer(*text);
        one.SaveToFile(path);
        break;
    }
    case TSaveFormat::TIFF: {
        TIETIFFFileWriter one(path);
        TIOParams p = TiffParams(FSettings);
        p.KnownGrey = knownGrey;
        one.AddPage(page, p);
        one.Commit();
        break;
    }
    case TSaveFormat::JPEG:
        SaveToFileJPEG(page, JpegQualityForIndex(FSettings.SaveQualityJPEG), FSettings.SaveDPI, path);
        break;
    case TSaveFormat::PNG:
        SaveToFilePNG(page, FSettings.SaveDPI, path);
        break;
    }
    ++FPages;
    Written(path);
}

TExportResult TExportStream::Finish()
{
    if (FFinished) throw EVelmaroError("the export was finished twice");
    FFinished = true;
    if (FOneFile && FPages > 0) {
        if (!FKnownCount) {
            FNaming.Name.PageCount = FPages;
            FDocPath = NextPath();
        }
        if (FPdf) {
            FPdf->SaveToFile(FDocPath);
            FPdf.reset();
        } else {
            FTiff->Commit();
            FTiff.reset();
            if (!FProvisionalPath.empty()) {
                if (std::rename(FProvisionalPath.c_str(), FDocPath.c_str()) != 0) {
                    const std::string reason = std::strerror(errno);
                    std::remove(FProvisionalPath.c_str());
                    FProvisionalPath.clear();
                    throw EVelmaroError("cannot give the document its name: " + reason, FDocPath);
                }
                FProvisionalPath.clear();
            }
        }
        Written(FDocPath);
    }
    FResult.BaseName = FNaming.Name.BaseName;
    return FResult;
}

TExportResult TExportStream::Abandon()
{
    Drop();
    FResult.BaseName = FNaming.Name.BaseName;
    return FResult;
}

void TExportStream::Drop()
{
    FFinished = true;
    FPdf.reset();
    FTiff.reset(); // not committed: nothing written under any name
    if (!FProvisionalPath.empty()) {
        std::remove(FProvisionalPath.c_str()); // only if a commit got that far
        FProvisionalPath.clear();
    }
}
