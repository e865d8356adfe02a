#include "OutputOptions.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

// clang-format off
const std::array<TFormatOption, OutputFormatCount> kFormats{{
    //                  item text              ext      key     word    compr  dpi    paper  1file  quality
    {TSaveFormat::PDF,  "PDF Document|*.pdf", ".pdf",  "PDF",  "pdf",  true,  false, true,  true,  false},
    {TSaveFormat::TIFF, "TIFF Image|*.tif",   ".tif",  "TIF",  "tiff", true,  true,  false, true,  false},
    {TSaveFormat::JPEG, "JPEG Image|*.jpg",   ".jpeg", "JPEG", "jpeg", false, true,  false, false, true},
    {TSaveFormat::PNG,  "PNG Image|*.png",    ".png",  "PNG",  "png",  false, false, false, false, false},
}};

const std::array<TColorOption, OutputColorCount> kColors{{
    // key             design text    code     word     TIFF bits (16 grey levels; 32: colour)
    {"imiBlackWhite", "Black-White", "BW",    "bw",    1},
    {"imiGrey",       "Grey",        "GREY",  "grey",  4},
    {"imiColor",      "Color",       "COLOR", "color", 32},
}};

constexpr unsigned csAll = csBW | csGrey | csColor;
constexpr unsigned csGreyColor = csGrey | csColor;

// A format's list in a colour mode is its rows for that colour, top to
// bottom. Run-length (ioPDF_RLE) exists in the PDF writer but is not offered.
const TCompressionOption kCompressions[] = {
    {TSaveFormat::PDF,  csAll,       "UNCOMPRESSED", "none", ioPDF_UNCOMPRESSED},
    {TSaveFormat::PDF,  csBW,        "G4FAX",        "g4",   ioPDF_G4FAX},
    {TSaveFormat::PDF,  csBW,        "G3Fax",        "g3",   ioPDF_G3FAX2D},   // two-dimensional in PDF
    {TSaveFormat::PDF,  csGreyColor, "JPEG",         "jpeg", ioPDF_JPEG},
    {TSaveFormat::PDF,  csAll,       "LZW",          "lzw",  ioPDF_LZW},
    {TSaveFormat::PDF,  csBW,        "JBIG2",        "jbig2", ioPDF_JBIG2, "cmpJBIG2"}, // lossless; Group 4 where smaller
    {TSaveFormat::TIFF, csAll,       "UNCOMPRESSED", "none", ioTIFF_UNCOMPRESSED},
    {TSaveFormat::TIFF, csBW,        "G4FAX",        "g4",   ioTIFF_G4FAX},
    {TSaveFormat::TIFF, csBW,        "G3Fax",        "g3",   ioTIFF_G3FAX1D},  // one-dimensional in TIFF
    {TSaveFormat::TIFF, csGreyColor, "JPEG",         "jpeg", ioTIFF_JPEG},
    {TSaveFormat::TIFF, csAll,       "LZW",          "lzw",  ioTIFF_LZW},
};
// clang-format on

const std::array<int, 7> kDpi{72, 96, 100, 200, 300, 600, 1200};

const std::array<const char*, JpegQualityCount> kQualityKeys{"qualHigh", "qualGood", "qualNormal", "qualMedium", "qualLow"};

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

template <class Field>
const TFormatOption* FindFormat(Field field)
{
    const auto it = std::find_if(kFormats.begin(), kFormats.end(), field);
    return it != kFormats.end() ? &*it : nullptr;
}

bool Offered(const TCompressionOption& c, TSaveFormat format, int colorIndex)
{
    return c.Format == format && colorIndex >= 0 && colorIndex < int(kColors.size()) && (c.Colors >> colorIndex & 1u);
}

template <class Field>
const TCompressionOption* FindCompression(TSaveFormat format, int colorIndex, Field field)
{
    for (const TCompressionOption& c : kCompressions)
        if (Offered(c, format, colorIndex) && field(c)) return &c;
    return nullptr;
}

} // namespace

std::span<const TFormatOption> FormatOptions() { return kFormats; }

const TFormatOption& FormatOption(TSaveFormat format) { return kFormats[static_cast<std::size_t>(format)]; }

const TFormatOption* FormatByExt(std::string_view ext)
{
    return FindFormat([&](const TFormatOption& f) { return ext == f.Ext; });
}

const TFormatOption* FormatByKey(std::string_view value)
{
    return FindFormat([&](const TFormatOption& f) { return EqualNoCase(value, f.Key); });
}

const TFormatOption* FormatByCliWord(std::string_view word)
{
    return FindFormat([&](const TFormatOption& f) { return word == f.CliWord; });
}

std::span<const TColorOption> ColorOptions() { return kColors; }

const TColorOption* ColorOption(int index)
{
    return index >= 0 && index < int(kColors.size()) ? &kColors[std::size_t(index)] : nullptr;
}

int ColorIndexByCliWord(std::string_view word)
{
    for (std::size_t i = 0; i < kColors.size(); ++i)
        if (word == kColors[i].CliWord) return int(i);
    return -1;
}

std::span<const TCompressionOption> CompressionOptions() { return kCompressions; }

std::vector<const TCompressionOption*> CompressionsFor(TSaveFormat format, int colorIndex)
{
    std::vector<const TCompressionOption*> list;
    for (const TCompressionOption& c : kCompressions)
        if (Offered(c, format, colorIndex)) list.push_back(&c);
    return list;
}

const TCompressionOption* CompressionByItem(TSaveFormat format, int colorIndex, std::string_view itemText)
{
    return FindCompression(format, colorIndex, [&](const TCompressionOption& c) { return itemText == c.ItemText; });
}

const TCompressionOption* CompressionByCliWord(TSaveFormat format, int colorIndex, std::string_view word)
{
    return FindCompression(format, colorIndex, [&](const TCompressionOption& c) { return word == c.CliWord; });
}

int PdfCompressionCode(std::string_view itemText)
{
    for (const TCompressionOption& c : kCompressions)
        if (c.Format == TSaveFormat::PDF && itemText == c.ItemText) return c.WriterCode;
    return -1;
}

TIOTIFFCompression TIFFCompressionFor(int colorIndex, std::string_view itemText)
{
    const TCompressionOption* c = CompressionByItem(TSaveFormat::TIFF, colorIndex, itemText);
    return c ? TIOTIFFCompression(c->WriterCode) : ioTIFF_UNCOMPRESSED;
}

std::span<const int> DpiValues() { return kDpi; }

int DpiIndexOf(int dpi)
{
    const auto it = std::find(kDpi.begin(), kDpi.end(), dpi);
    return it != kDpi.end() ? int(it - kDpi.begin()) : -1;
}

std::span<const char* const> QualityKeys() { return kQualityKeys; }
