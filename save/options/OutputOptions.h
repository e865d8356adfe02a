#pragma once
// The output options, each defined once: formats, colour modes, compressions,
// resolutions and JPEG qualities, with what the save card shows for them,
// the word velmaro-cli takes, and the code the writers get. The save card's
// lists, the export and the command line's parser and help all read these
// rows, so the window and the command line offer the same choices in the
// same order and cannot drift apart.
//
// The order of the rows is the order of the lists, and a list's index is
// what the settings file remembers: add rows after the existing ones of
// their list, never between them.
//
// Plain data, no Qt: the export and the command line use it as it is, the
// save card through TSaveOptionLists.
#include "TIOParams.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class TSaveFormat { PDF = 0, TIFF = 1, JPEG = 2, PNG = 3 };

// The sizes of the fixed lists (their rows are in OutputOptions.cpp).
inline constexpr int OutputFormatCount = 4;
inline constexpr int OutputColorCount = 3;
inline constexpr int JpegQualityCount = 5;

struct TFormatOption {
    TSaveFormat Format;
    const char* ItemText; // the format list's item: "caption|pattern"
    const char* Ext;      // the output files' extension (FSaveFileEXT)
    const char* Key;      // the value of the SaveFileEXT settings key
    const char* CliWord;  // --format
    // Which options the format has (the save card shows their rows).
    bool Compression;
    bool Resolution;
    bool PaperSize;
    bool OneFile; // all pages in one file, or one file a page
    bool Quality;
};

// Colour modes, by their index in the colour list.
inline constexpr int ColorBW = 0;
inline constexpr int ColorGrey = 1;
inline constexpr int ColorColor = 2;

struct TColorOption {
    const char* TextKey;    // string-table key of the item
    const char* DesignText; // the item before the string table is applied
    const char* Code;       // the colour code the export converts by
    const char* CliWord;    // --color
    int TiffBitsPerSample;  // the TIFF writer's sample layout (one sample a pixel)
};

// The colour modes a compression is offered for.
enum TColorSet : unsigned { csBW = 1u << ColorBW, csGrey = 1u << ColorGrey, csColor = 1u << ColorColor };

struct TCompressionOption {
    TSaveFormat Format;
    unsigned Colors;      // TColorSet bits
    const char* ItemText; // the compression list's item (not translated)
    const char* CliWord;  // --compression
    int WriterCode;       // TIOPDFCompression for PDF rows, TIOTIFFCompression for TIFF rows
    const char* TextKey = nullptr; // string-table key of what the save card shows; none: ItemText
};

std::span<const TFormatOption> FormatOptions();
const TFormatOption& FormatOption(TSaveFormat format);
// Lookups by extension, by settings-key value (any letter case) and by the
// command line's word; nullptr when none matches.
const TFormatOption* FormatByExt(std::string_view ext);
const TFormatOption* FormatByKey(std::string_view value);
const TFormatOption* FormatByCliWord(std::string_view word);

std::span<const TColorOption> ColorOptions();
// nullptr outside the list (no colour chosen is -1).
const TColorOption* ColorOption(int index);
// The index of the colour with that command-line word; -1 when none.
int ColorIndexByCliWord(std::string_view word);

std::span<const TCompressionOption> CompressionOptions();
// The compression list of a format in a colour mode, in the list's order
// (empty for a format without compressions or a colour outside the list).
std::vector<const TCompressionOption*> CompressionsFor(TSaveFormat format, int colorIndex);
// The row of that format and colour whose item text or command-line word is
// given; nullptr when the list has no such item.
const TCompressionOption* CompressionByItem(TSaveFormat format, int colorIndex, std::string_view itemText);
const TCompressionOption* CompressionByCliWord(TSaveFormat format, int colorIndex, std::string_view word);
// The PDF writer's code of an item text, whatever the colour; -1 for a text
// without one.
int PdfCompressionCode(std::string_view itemText);
// The TIFF writer's code for a colour index and item text; uncompressed
// when that colour's list has no such item.
TIOTIFFCompression TIFFCompressionFor(int colorIndex, std::string_view itemText);

// The resolutions offered, in dpi, and the index of the default one (200).
std::span<const int> DpiValues();
inline constexpr int DefaultDpiIndex = 3;
// The index of a value in the list; -1 when it is not there.
int DpiIndexOf(int dpi);

// JPEG qualities: index 0 is the best; string-table keys of the items.
std::span<const char* const> QualityKeys();

