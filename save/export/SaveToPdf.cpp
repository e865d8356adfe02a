#include "SaveToPdf.h"

#include "ColorConversion.h"
#include "ImageBrightContrast.h"
#include "ImageCrop.h"
#include "ImageRotate.h"
#include "PngFileWriter.h"
#include "TIEBitmap.h"
#include "TIEPDFBuilder.h"
#include "TIETIFFFileWriter.h"
#include "TIOPDFPaperSize.h"
#include "TPageLoader.h"
#include "TPagePrefetcher.h"
#include "TScanInfoList.h"
#include "VelmaroError.h"
#ifdef VELMARO_HAVE_JPEG_FILES
#include "JpegFileWriter.h"
#endif

#include <memory>
#include <set>

namespace {

enum class TFormat { Pdf, Tiff, Jpeg, Png };

TFormat FormatOf(const std::string& ext)
{
    if (ext == ".pdf") return TFormat::Pdf;
    if (ext == ".tif") return TFormat::Tiff;
    if (ext == ".jpeg") return TFormat::Jpeg;
    if (ext == ".png") return TFormat::Png;
    throw EVelmaroError("unknown output format \"" + ext + "\"");
}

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
    switch (s.TIFFColorIndex) {
    case 0:
        p.BitsPerSample = 1;
        p.SamplesPerPixel = 1;
        break;
    case 1: // 16 grey levels
        p.BitsPerSample = 4;
        p.SamplesPerPixel = 1;
        break;
    case 2:
        p.BitsPerSample = 32;
        p.SamplesPerPixel = 1;
        break;
    default:
        break;
    }
    return p;
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Composes the names of the files one by one and advances the counter.
class TNamer {
public:
    TNamer(const TExportNaming& naming, const std::string& ext, int pageCount) : FNaming(naming)
    {
        FNaming.Name.Extension = ext;
        FNaming.Name.PageCount = pageCount;
    }

    // The full path of the next file. The composed name is checked as a
    // whole, since the page word and the date part become part of it too;
    // and a name already written by this export is refused, so that a
    // counter that cannot advance never overwrites a page just written.
    std::string Next()
    {
        const std::string name =
            ComposeFileName(FNaming.Name, FNaming.Clock ? FNaming.Clock() : TNameDateTime::Now());
        if (!SaveTestFileName(name))
            throw EVelmaroError("the output file name contains one or more invalid characters: \"" + name + "\"");
        const std::string path = JoinPath(FNaming.Folder, name);
        if (FUsed.count(path))
            throw EVelmaroError("the counter in the file name cannot advance; stopping before overwriting a file "
                                "written by this export",
                                path);
        return path;
    }

    void Written(const std::string& path)
    {
        FUsed.insert(path);
        FNaming.Name.BaseName = SaveIncDecCounter(FNaming.Name.BaseName, TCounterStep::Inc);
    }

    const std::string& BaseName() const { return FNaming.Name.BaseName; }

private:
    TExportNaming FNaming;
    std::set<std::string> FUsed;
};

} // namespace

TIOTIFFCompression TIFFCompressionFor(int colorIndex, const std::string& item)
{
    if (colorIndex == 0) {
        if (item == "UNCOMPRESSED") return ioTIFF_UNCOMPRESSED;
        if (item == "G4FAX") return ioTIFF_G4FAX;
        if (item == "G3Fax") return ioTIFF_G3FAX1D;
        if (item == "LZW") return ioTIFF_LZW;
    } else if (colorIndex == 1 || colorIndex == 2) {
        if (item == "UNCOMPRESSED") return ioTIFF_UNCOMPRESSED;
        if (item == "JPEG") return ioTIFF_JPEG;
        if (item == "LZW") return ioTIFF_LZW;
    }
    return ioTIFF_UNCOMPRESSED;
}

TIEBitmap PrepareExportPage(const TScanInfo& r, int tag, const TExportSettings& s, TPageLoader& loader)
{
    TIEBitmap bmp;
    if (r.BrushYES()) {
        // The edited copy is already turned.
        bmp = loader.Load(QString::fromStdString(s.PathTmp + std::to_string(tag) + ".bmp"), 0);
    } else {
        bmp = loader.Load(r.MultiPageFilePath(), r.MultiPageFileIndex());
        RotateBitmap(bmp, r.Rotate());
    }
    if (s.Crop) {
        const TRectangle& c = r.CropPos();
        CropBitmap(bmp, c.Left(), c.Top(), c.Right(), c.Bottom());
    }
    if (r.ContrastBrightnessZERRO() == 1)
        ImageBrightContrast(bmp, 0, bmp.Width(), 0, bmp.Height(), r.Contrast(), r.Brightness());
    if (s.SaveColorPaper == "BW")
        ConvertToBlackWhite(bmp, s.ConvertToBWThreshold);
    else if (s.SaveColorPaper == "GREY")
        ConvertToGrey(bmp);
    return bmp;
}

TExportResult SaveToPdf(const TScanInfoList& records, const std::vector<int>& tags, const TExportSettings& s,
                        const TExportNaming& naming, const TExportCallbacks& cb)
{
    const TFormat format = FormatOf(s.SaveFileEXT);
    const bool oneFile = s.SaveMultiPage && (format == TFormat::Pdf || format == TFormat::Tiff);
    const int total = int(tags.size());
    TNamer namer(naming, s.SaveFileEXT, total);
    TExportResult result;
    auto finished = [&](const std::string& path) {
        result.Files.push_back(path);
        namer.Written(path);
        if (cb.FileWritten) cb.FileWritten(path);
    };

    const bool threaded = s.Threads >= 2;
    TPagePrefetcher pages(
        total,
        [&](int i, TPageLoader& loader) {
            const int tag = tags[std::size_t(i)];
            return PrepareExportPage(records.Items(tag), tag, s, loader);
        },
        threaded);
    // One-file documents: the name is fixed when the document starts.
    std::string docPath;
    std::unique_ptr<TIEPDFBuilder> pdf;
    std::unique_ptr<TIETIFFFileWriter> tiff;
    if (oneFile && total > 0) {
        docPath = namer.Next();
        if (format == TFormat::Pdf)
            pdf = std::make_unique<TIEPDFBuilder>();
        else
            tiff = std::make_unique<TIETIFFFileWriter>(docPath);
    }

    for (int i = 0; i < total; ++i) {
        if (cb.Cancelled && cb.Cancelled()) {
            result.Cancelled = true;
            break; // an unfinished one-file document is dropped with its temporary file
        }
        if (cb.Progress) cb.Progress(i + 1, total);
        TIEBitmap page = pages.Next();

        if (oneFile) {
            if (pdf) {
                TIOParams p = PdfParams(s);
                pdf->AddPageWithImage(page, p);
            } else {
                TIOParams p = TiffParams(s);
                tiff->AddPage(page, p);
            }
            continue;
        }
        const std::string path = namer.Next();
        switch (format) {
        case TFormat::Pdf: {
            TIEPDFBuilder one;
            TIOParams p = PdfParams(s);
            one.AddPageWithImage(page, p);
            one.SaveToFile(path);
            break;
        }
        case TFormat::Tiff: {
            TIETIFFFileWriter one(path);
            TIOParams p = TiffParams(s);
            one.AddPage(page, p);
            one.Commit();
            break;
        }
        case TFormat::Jpeg:
#ifdef VELMARO_HAVE_JPEG_FILES
            SaveToFileJPEG(page, JpegQualityForIndex(s.SaveQualityJPEG), s.SaveDPI, path);
            break;
#else
            throw EVelmaroError("JPEG output is not available in this build", path);
#endif
        case TFormat::Png:
            SaveToFilePNG(page, s.SaveDPI, path);
            break;
        }
        finished(path);
    }

    if (oneFile && !result.Cancelled && total > 0) {
        if (pdf)
            pdf->SaveToFile(docPath);
        else
            tiff->Commit();
        finished(docPath);
    }
    result.BaseName = namer.BaseName();
    return result;
}
