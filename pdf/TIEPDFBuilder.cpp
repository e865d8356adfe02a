#include "TIEPDFBuilder.h"

#include "InvertBytes.h"
#include "JPEGEncoder.h"
#include "Jbig2Encoder.h"
#include "PDFPlacement.h"
#include "RowSwap.h"
#include "TIEBitmap.h"
#include "TOcrFont.h"
#include "TOcrTextLayer.h"
#include "TIEPDFIntegerObject.h"
#include "TIEPDFNameObject.h"
#include "TIEPDFRefObject.h"
#include "TIEPDFRawObject.h"
#include "TIEPDFStreamCache.h"
#include "TIEPDFStringObject.h"
#include "TStream.h"
#include "TStripEncoder.h"
#include "VelmaroError.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>

namespace {

// The strip codec that codes an image for a PDF compression: 1-bit images
// take RunLength, Group 4, Group 3 2D and LZW (a 1-bit image that asks for
// JPEG has been sent to Group 3 2D before), colour images LZW and JPEG;
// anything else is stored unfiltered. A JBIG2 image is coded Group 4 first,
// which it keeps where JBIG2 does not do better.
TStripCodec PDFCodec(TIOPDFCompression compression, bool bilevel)
{
    switch (compression) {
    case ioPDF_RLE: return bilevel ? TStripCodec::RunLength : TStripCodec::None;
    case ioPDF_G4FAX:
    case ioPDF_JBIG2: return bilevel ? TStripCodec::G4 : TStripCodec::None;
    case ioPDF_G3FAX2D: return bilevel ? TStripCodec::G3TwoD : TStripCodec::None;
    case ioPDF_LZW: return TStripCodec::LZW;
    case ioPDF_JPEG: return bilevel ? TStripCodec::None : TStripCodec::JPEG;
    default: return TStripCodec::None;
    }
}

// Row y as the codec takes it (TStripEncoder.h), in `buffer`. A 1-bit row
// is ceil(width/8) bytes without the row padding, the bits past the width
// cleared so that equal pages give equal files; a colour row is red, green,
// blue, or the JPEG encoder's own input.
const uint8_t* ImageRow(const TIEBitmap& bitmap, int y, TStripCodec codec, std::vector<uint8_t>& buffer)
{
    if (codec == TStripCodec::JPEG) return JPEGInputRow(bitmap, y, buffer);
    const uint8_t* src = bitmap.Scanline(y);
    uint8_t* dst = buffer.data();
    if (bitmap.PixelFormat() == TIEPixelFormat::ie1g) {
        const std::size_t n = bitmap.RowBytes();
        std::copy_n(src, n, dst);
        if (const int tail = bitmap.Width() % 8) dst[n - 1] &= uint8_t(0xFF << (8 - tail));
    } else {
        SwapRedBlueRow(src, bitmap.Width(), dst);
    }
    return dst;
}

void AddCCITTKeys(TIEPDFDictionaryObject& dict, int k, const TIEBitmap& bitmap)
{
    dict.AddName("Filter", "CCITTFaxDecode");
    auto* parms = dict.Add("DecodeParms", std::make_unique<TIEPDFDictionaryObject>());
    parms->AddInteger("K", k);
    parms->AddBoolean("BlackIs1", true);
    parms->AddInteger("Columns", bitmap.Width());
    parms->AddInteger("Rows", bitmap.Height());
    parms->AddBoolean("EndOfLine", false);
    parms->AddBoolean("Uncompressed", true);
    parms->AddBoolean("EncodedByteAlign", false);
    parms->AddBoolean("EndOfBlock", false);
}

} // namespace

TIEPDFBuilder::TIEPDFBuilder()
{
    FCatalog = std::make_unique<TIEPDFDictionaryObject>();
    FCatalog->AddName("Type", "Catalog");
    AddIndirectObject(FCatalog.get());

    FResources = std::make_unique<TIEPDFDictionaryObject>();
    auto* procSet = FResources->Add("ProcSet", std::make_unique<TIEPDFArrayObject>());
    procSet->AddName("PDF");
    procSet->AddName("ImageB");
    FResources->Add("XObject", std::make_unique<TIEPDFDictionaryObject>());
    FResources->Add("Font", std::make_unique<TIEPDFDictionaryObject>());
    FResources->Add("ExtGState", std::make_unique<TIEPDFDictionaryObject>());
    AddIndirectObject(FResources.get());

    FInfo = std::make_unique<TIEPDFDictionaryObject>();
    AddIndirectObject(FInfo.get());
}

TIEPDFBuilder::~TIEPDFBuilder() = default;

void TIEPDFBuilder::AddIndirectObject(TIEPDFObject* object)
{
    FIndirectObjects.push_back(object);
    object->Index = int32_t(FIndirectObjects.size());
}

void TIEPDFBuilder::SetCurrentPageIndex(int index)
{
    if (index < 0 || index >= PageCount()) throw EVelmaroError("no page " + std::to_string(index) + " in the document");
    FPageIndex = index;
}

int TIEPDFBuilder::AddPage(int paperWidth, int paperHeight)
{
    auto content = std::make_unique<TIEPDFStreamObject>();
    AddIndirectObject(content.get());
    const int32_t contentNumber = content->Index;
    FContentStreams.push_back(std::move(content));

    auto page = std::make_unique<TIEPDFDictionaryObject>();
    page->AddName("Type", "Page");
    page->AddRef("Resources", FResources->Index);
    auto* box = page->Add("MediaBox", std::make_unique<TIEPDFArrayObject>());
    box->AddInteger(0);
    box->AddInteger(0);
    box->AddInteger(paperWidth);
    box->AddInteger(paperHeight);
    page->AddRef("Contents", contentNumber);
    AddIndirectObject(page.get());
    FPages.push_back(std::move(page));
    FPageIndex = int(FPages.size()) - 1;
    FPagesSizes.emplace_back(paperWidth, paperHeight);
    return FPageIndex;
}

int TIEPDFBuilder::AddPageWithImage(const TIEBitmap& bitmap, TIOParams& params)
{
    if (bitmap.IsEmpty()) throw EVelmaroError("cannot add an empty image to the PDF document");
    int w = params.PDF_PaperWidth, h = params.PDF_PaperHeight;
    const int m = std::max(0, params.PDF_PageMargin);
    const bool fromImage = w < 1 || h < 1;
    const bool ownResolution = fromImage && (bitmap.DpiX > 0 || bitmap.DpiY > 0);
    if (fromImage) {
        // The page the image was scanned on: its own resolution, or 110
        // pixels per inch when the bitmap carries none.
        const double ppiX = bitmap.DpiX > 0 ? bitmap.DpiX : bitmap.DpiY > 0 ? bitmap.DpiY : 110.0;
        const double ppiY = bitmap.DpiY > 0 ? bitmap.DpiY : ppiX;
        // At least a point a side: a page of no size is no page to a reader.
        w = std::max(1, RoundHalfEven(bitmap.Width() / ppiX * 72)) + 2 * m;
        h = std::max(1, RoundHalfEven(bitmap.Height() / ppiY * 72)) + 2 * m;
    }
    const bool shrinkOnly = params.PDF_ImageOptions & iepioShrinkOnly;
    const bool centered = params.PDF_ImageOptions & iepioCentered;
    // A page sized from the image's own resolution is filled by it, also
    // below 72 dpi and with unequal resolutions (a fax page), where fitting
    // by one scale would leave a margin.
    const TIEPlacementRect r =
        ownResolution ? TIEPlacementRect{0, 0, w - 2 * m, h - 2 * m}
                  : PDFPlacementRect(bitmap.Width(), bitmap.Height(), w - 2 * m, h - 2 * m, true, !shrinkOnly,
                                     centered, centered);
    AddPage(w, h);
    AddImage(m + r.Left, m + r.Top, r.Width(), r.Height(), bitmap, 0, 1, params);
    return FPageIndex;
}

std::unique_ptr<TIEPDFStreamObject> TIEPDFBuilder::EncodeImage(const TIEBitmap& bitmap, TIOParams& params)
{
    auto image = std::make_unique<TIEPDFStreamObject>();
    auto& dict = image->Dict();
    const int width = bitmap.Width(), height = bitmap.Height();
    const bool bilevel = bitmap.PixelFormat() == TIEPixelFormat::ie1g;
    params.BitsPerSample = bilevel ? 1 : 8;
    params.SamplesPerPixel = bilevel ? 1 : 3;
    // JPEG cannot hold a bilevel page well; such pages go to Group 3 2D.
    if (bilevel && params.PDF_Compression == ioPDF_JPEG) params.PDF_Compression = ioPDF_G3FAX2D;

    TStripFormat format;
    format.Codec = PDFCodec(params.PDF_Compression, bilevel);
    format.Width = width;
    format.Rows = height;
    format.RowBytes = bitmap.RowBytes();
    format.JPEG = TJPEGEncodeParams::FromIOParams(params);
    TMemoryStream out;
    bool abort = false; // a memory stream takes every byte
    // Unfiltered data is exactly the rows: room for all of them at once, so
    // a colour page is not copied again and again as the stream grows.
    if (format.Codec == TStripCodec::None) out.Data().reserve(format.RowBytes * std::size_t(height));
    {
        const std::unique_ptr<TStripEncoder> encoder = MakeStripEncoder(format, out, &abort);
        std::vector<uint8_t> row(format.RowBytes);
        for (int y = 0; y < height; ++y) encoder->WriteRow(ImageRow(bitmap, y, format.Codec, row));
        encoder->Finish();
    }
    image->Data().swap(out.Data());

    const char* colorSpace = bilevel ? "DeviceGray" : "DeviceRGB";
    switch (format.Codec) {
    case TStripCodec::RunLength:
        dict.Add("Filter", std::make_unique<TIEPDFArrayObject>())->AddName("RunLengthDecode");
        break;
    // The coder writes 1 bits as black runs; BlackIs1 makes readers return
    // the stored bits, which /DeviceGray shows 1 = white.
    case TStripCodec::G4: AddCCITTKeys(dict, -1, bitmap); break;
    case TStripCodec::G3TwoD: AddCCITTKeys(dict, 1, bitmap); break;
    case TStripCodec::LZW: dict.AddName("Filter", "LZWDecode"); break;
    case TStripCodec::JPEG:
        dict.AddName("Filter", "DCTDecode");
        if (params.JPEG_ColorSpace == ioJPEG_GRAYLEV) colorSpace = "DeviceGray";
        // Four-component JPEG data must not be declared as three components;
        // the encoder stores it inverted, as Adobe's CMYK JPEGs are, and
        // readers take PDF CMYK JPEG data as it stands, so Decode inverts it.
        if (params.JPEG_ColorSpace == ioJPEG_CMYK || params.JPEG_ColorSpace == ioJPEG_YCbCrK)
            colorSpace = "DeviceCMYK";
        break;
    default: break;
    }
    dict.AddName("ColorSpace", colorSpace);
    dict.AddInteger("BitsPerComponent", bilevel ? 1 : 8);
    if (std::string_view(colorSpace) == "DeviceCMYK") {
        auto* decode = dict.Add("Decode", std::make_unique<TIEPDFArrayObject>());
        for (int i = 0; i < 4; ++i) {
            decode->AddInteger(1);
            decode->AddInteger(0);
        }
    }
    return image;
}

std::string TIEPDFBuilder::FillOpacityState(double opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0); // readers reject ca outside 0..1
    const int d = std::clamp(int(std::trunc(opacity * 255)), 0, 255);
    const std::string name = "GSF" + std::to_string(d);
    if (!FUsedFillTransps[std::size_t(d)]) {
        auto* states = static_cast<TIEPDFDictionaryObject*>(FResources->Get("ExtGState"));
        auto* state = states->Add(name, std::make_unique<TIEPDFDictionaryObject>());
        state->AddReal("ca", opacity);
        FUsedFillTransps[std::size_t(d)] = true;
    }
    return name;
}

void TIEPDFBuilder::AddImage(double x, double y, double width, double height, const TIEBitmap& bitmap,
                             double rotation, double opacity, TIOParams& params)
{
    if (FPageIndex < 0) throw EVelmaroError("cannot add an image before the first page");
    if (bitmap.IsEmpty()) throw EVelmaroError("cannot add an empty image to the PDF document");
    if (HasTextLayer()) throw EVelmaroError("cannot draw on a page over its text layer");
    if (!FCache) FCache = std::make_shared<TIEPDFStreamCache>();

    int32_t maskNumber = 0;
    if (bitmap.HasAlphaChannel() && bitmap.PixelFormat() != TIEPixelFormat::ie1g) {
        auto mask = std::make_unique<TIEPDFStreamObject>();
        auto& data = mask->Data();
        data.reserve(std::size_t(bitmap.Width()) * std::size_t(bitmap.Height()));
        for (int row = 0; row < bitmap.Height(); ++row) {
            const uint8_t* a = bitmap.AlphaScanline(row);
            data.insert(data.end(), a, a + bitmap.Width());
        }
        auto& md = mask->Dict();
        md.AddName("Type", "XObject");
        md.AddName("Subtype", "Image");
        md.AddName("ColorSpace", "DeviceGray");
        md.AddInteger("BitsPerComponent", 8);
        md.AddInteger("Width", bitmap.Width());
        md.AddInteger("Height", bitmap.Height());
        mask->FlushToCache(FCache);
        AddIndirectObject(mask.get());
        maskNumber = mask->Index;
        FImages.push_back(std::move(mask));
    }

    auto image = EncodeImage(bitmap, params);
    auto& dict = image->Dict();
    dict.Insert(0, "Type", std::make_unique<TIEPDFNameObject>("XObject"));
    dict.Insert(1, "Subtype", std::make_unique<TIEPDFNameObject>("Image"));
    dict.AddInteger("Width", bitmap.Width());
    dict.AddInteger("Height", bitmap.Height());
    if (maskNumber) dict.AddRef("SMask", maskNumber);
    // Out of memory at once: the document keeps only the file offset. A
    // JBIG2 image waits for the rest of its batch.
    const bool jbig2 = params.PDF_Compression == ioPDF_JBIG2 && bitmap.PixelFormat() == TIEPixelFormat::ie1g;
    if (!jbig2) image->FlushToCache(FCache);
    AddIndirectObject(image.get());
    const int32_t imageNumber = image->Index;
    const std::string imageName = "lm" + std::to_string(FImages.size());
    FImages.push_back(std::move(image));
    if (jbig2) AddJbig2Page(bitmap, *FImages.back());

    double w = width == 0 ? bitmap.Width() : width;
    double h = height == 0 ? bitmap.Height() : height;
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    const double pageY = FPagesSizes[std::size_t(FPageIndex)].second - y;
    FLastImage = {FPageIndex, x, y, w, h};

    std::string text = "\nq";
    text += "\n1. 0. 0. 1. " + FormatPDFFixed(x + w / 2) + " " + FormatPDFFixed(pageY - h / 2) + " cm";
    if (rotation != 0) {
        const double r = rotation * std::numbers::pi / 180;
        text += "\n" + FormatPDFFixed(std::cos(r)) + " " + FormatPDFFixed(std::sin(r)) + " " +
                FormatPDFFixed(-std::sin(r)) + " " + FormatPDFFixed(std::cos(r)) + " 0 0 cm";
    }
    text += "\n" + FormatPDFFixed(w) + " 0. 0. " + FormatPDFFixed(h) + " 0. 0. cm";
    text += "\n1. 0. 0. 1. " + FormatPDFFixed(-0.5) + " " + FormatPDFFixed(-0.5) + " cm";
    text += "\n/" + FillOpacityState(opacity) + " gs";
    text += "\n/" + imageName + " Do";
    text += "\nQ";
    FContentStreams[std::size_t(FPageIndex)]->AddContent(text);

    static_cast<TIEPDFDictionaryObject*>(FResources->Get("XObject"))->AddRef(imageName, imageNumber);
}

bool TIEPDFBuilder::HasTextLayer() const
{
    return FPageIndex >= 0 && FContentStreams[std::size_t(FPageIndex)]->Dict().Get("Filter") != nullptr;
}

void TIEPDFBuilder::AddTextLayer(const TOcrPage& text)
{
    if (FPageIndex < 0 || FLastImage.Page != FPageIndex)
        throw EVelmaroError("cannot add a text layer to a page without an image");
    if (HasTextLayer()) throw EVelmaroError("the page has its text layer already");
    const TOcrPlacement place{FPagesSizes[std::size_t(FPageIndex)].second, FLastImage.X, FLastImage.Y,
                              FLastImage.Width, FLastImage.Height};
    const std::string layer = TOcrTextLayer::PageContent(text, place, TOcrFont::ResourceName, &FTextBlocks);
    if (layer.empty()) return;
    if (FTextFont.empty()) {
        // Numbered here, filled in when the document is written.
        for (int i = 0; i < TOcrFont::ObjectCount; ++i) {
            FTextFont.push_back(std::make_unique<TIEPDFRawObject>(std::string()));
            AddIndirectObject(FTextFont.back().get());
        }
        static_cast<TIEPDFDictionaryObject*>(FResources->Get("Font"))
            ->AddRef(TOcrFont::ResourceName, FTextFont.front()->Index);
    }
    // One stream for the page: the image's few operators and the words,
    // Flate-compressed together (a page of words is a fifth as long), which
    // spares a second stream object and its cross-reference entry.
    std::vector<uint8_t>& data = FContentStreams[std::size_t(FPageIndex)]->Data();
    std::string content(data.begin(), data.end());
    content += '\n';
    content += layer;
    const std::string packed = TOcrFont::Deflate(content, "the text layer");
    data.assign(packed.begin(), packed.end());
    FContentStreams[std::size_t(FPageIndex)]->Dict().AddName("Filter", "FlateDecode");
}

void TIEPDFBuilder::LogToStandardError(const std::string& line) { std::cerr << line << '\n'; }

void TIEPDFBuilder::AddJbig2Page(const TIEBitmap& bitmap, TIEPDFStreamObject& image)
{
    if (!FJbig2) FJbig2 = std::make_unique<TJbig2Encoder>();
    // JBIG2 codes black as 1, the page bitmap white.
    const std::size_t rowBytes = bitmap.RowBytes();
    std::vector<uint8_t> rows(rowBytes * std::size_t(bitmap.Height()));
    for (int y = 0; y < bitmap.Height(); ++y)
        InvertBytes(bitmap.Scanline(y), rows.data() + rowBytes * std::size_t(y), rowBytes);
    FJbig2->AddPage(bitmap.Width(), bitmap.Height(), rows.data(), rowBytes);
    FJbig2Pending.push_back({&image, FPageIndex, {}});
    FJbig2Pending.back().Group4.swap(image.Data());
    if (int(FJbig2Pending.size()) >= std::max(1, Jbig2BatchPages)) FinishJbig2Batch();
}

void TIEPDFBuilder::FinishJbig2Batch()
{
    if (FJbig2Pending.empty()) return;
    std::vector<TJbig2Pending> batch;
    batch.swap(FJbig2Pending);
    TJbig2Output out = FJbig2->Finish();
    FJbig2.reset();

    int32_t globalsNumber = 0;
    if (!out.globals.empty()) {
        auto globals = std::make_unique<TIEPDFStreamObject>(out.globals.data(), out.globals.size());
        globals->FlushToCache(FCache);
        AddIndirectObject(globals.get());
        globalsNumber = globals->Index;
        FJbig2Globals.push_back(std::move(globals));
    }
    // Each page of the batch pays an equal share of the globals.
    const std::size_t share = (out.globals.size() + batch.size() - 1) / batch.size();
    for (std::size_t i = 0; i < batch.size(); ++i) {
        TJbig2Pending& p = batch[i];
        std::vector<uint8_t>& jbig2 = out.pages[i];
        if (jbig2.size() + share > p.Group4.size()) {
            if (Log)
                Log("page " + std::to_string(p.Page + 1) + ": JBIG2 would take " + std::to_string(jbig2.size() + share) +
                    " bytes, Group 4 " + std::to_string(p.Group4.size()) + "; stored as Group 4");
            p.Image->Data().swap(p.Group4);
        } else {
            auto& dict = p.Image->Dict();
            dict.Remove("Filter");
            dict.Remove("DecodeParms");
            dict.AddName("Filter", "JBIG2Decode");
            if (globalsNumber)
                dict.Add("DecodeParms", std::make_unique<TIEPDFDictionaryObject>())->AddRef("JBIG2Globals", globalsNumber);
            p.Image->Data().swap(jbig2);
        }
        p.Image->FlushToCache(FCache);
        std::vector<uint8_t>().swap(jbig2);
    }
}

void TIEPDFBuilder::FillInfo(const std::string& title, const std::string& author, const std::string& subject,
                             const std::string& keywords, const std::string& creator, const std::string& producer,
                             std::optional<TPDFDateTime> creationDateTime)
{
    // Refilled on every save, so no key ever appears twice.
    FInfo->Clear();
    const std::pair<const char*, const std::string*> texts[] = {
        {"Title", &title},     {"Author", &author},   {"Subject", &subject},
        {"Keywords", &keywords}, {"Creator", &creator}, {"Producer", &producer},
    };
    for (const auto& [key, text] : texts)
        if (!text->empty()) FInfo->AddString(key, PDFTextString(*text));
    const std::string date = FormatPDFDate(creationDateTime ? *creationDateTime : Clock());
    FInfo->AddString("CreationDate", date);
    FInfo->AddString("ModDate", date);
}

void TIEPDFBuilder::SaveToFile(const std::string& fileName, const std::string& title, const std::string& author,
                               const std::string& subject, const std::string& keywords, const std::string& creator,
                               const std::string& producer, std::optional<TPDFDateTime> creationDateTime)
{
    FillInfo(title, author, subject, keywords, creator, producer, creationDateTime);
    TAtomicFile file(fileName);
    try {
        WriteDocument(file.Stream());
    } catch (const EVelmaroError& e) {
        throw EVelmaroError(e.what(), fileName);
    }
    file.Commit();
}

void TIEPDFBuilder::SaveToStream(TStream& stream, const std::string& title, const std::string& author,
                                 const std::string& subject, const std::string& keywords, const std::string& creator,
                                 const std::string& producer, std::optional<TPDFDateTime> creationDateTime)
{
    FillInfo(title, author, subject, keywords, creator, producer, creationDateTime);
    WriteDocument(stream);
}

void TIEPDFBuilder::WriteDocument(TStream& stream)
{
    FinishJbig2Batch(); // its images have no data yet
    // The page tree exists only while the document is written; taking it
    // down again afterwards (also after an error) lets a builder be saved
    // more than once.
    auto tree = std::make_unique<TIEPDFDictionaryObject>();
    tree->AddName("Type", "Pages");
    AddIndirectObject(tree.get());
    struct TearDown {
        TIEPDFBuilder& b;
        ~TearDown()
        {
            for (auto& page : b.FPages) page->Remove("Parent");
            b.FCatalog->Remove("Pages");
            b.FIndirectObjects.pop_back();
        }
    } tearDown{*this};

    auto kids = std::make_unique<TIEPDFArrayObject>();
    for (auto& page : FPages) {
        kids->AddRef(page->Index);
        page->AddRef("Parent", tree->Index);
    }
    tree->Add("Kids", std::move(kids));
    tree->AddInteger("Count", PageCount());
    FCatalog->AddRef("Pages", tree->Index);

    if (!FTextFont.empty()) {
        const auto font =
            TOcrFont::Objects(TOcrFont::TNumbers::Consecutive(FTextFont.front()->Index), FTextBlocks);
        for (std::size_t i = 0; i < font.size(); ++i) FTextFont[i]->SetText(font[i].Body());
    }

    // Offsets count from where the document starts in the stream.
    const int64_t base = int64_t(stream.Position());
    WriteHeader(stream, base);
    WriteBody(stream, base);
    WriteXRefAndTrailer(stream, base);
}

void TIEPDFBuilder::WriteHeader(TStream& stream, int64_t)
{
    PDFWrite(stream, "%PDF-1.4\n");
    PDFWrite(stream, "%\xC8\xD2\xF0\xFE\n");
}

void TIEPDFBuilder::WriteBody(TStream& stream, int64_t base)
{
    for (TIEPDFObject* object : FIndirectObjects) {
        const int64_t p = int64_t(stream.Position()) - base;
        // Refuse now rather than after writing gigabytes more.
        if (p > kMaxPDFXRefOffset) FormatXRefEntry(p);
        PDFWrite(stream, PDFIntToString(object->Index) + " 0 obj\n");
        object->Write(stream);
        PDFWrite(stream, "\nendobj\n");
        object->Position = p;
    }
}

void TIEPDFBuilder::WriteXRefAndTrailer(TStream& stream, int64_t base)
{
    const int64_t x = int64_t(stream.Position()) - base;
    const std::string count = PDFIntToString(int64_t(FIndirectObjects.size()) + 1);
    std::string text = "xref\n0 " + count + "\n0000000000 65535 f \n";
    for (const TIEPDFObject* object : FIndirectObjects) text += FormatXRefEntry(object->Position);
    const std::string id = FormatPDFID(NewDocumentID());
    text += "trailer\n<< /Size " + count + "\n/Root " + PDFIntToString(FCatalog->Index) + " 0 R\n/Info " +
            PDFIntToString(FInfo->Index) + " 0 R\n/ID [" + id + " " + id + "]>>\n";
    text += "startxref\n" + PDFIntToString(x) + "\n%%EOF\n";
    PDFWrite(stream, text);
}
