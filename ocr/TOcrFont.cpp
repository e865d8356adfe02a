#include "TOcrFont.h"

#include "VelmaroError.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

const char* const TOcrFont::ResourceName = "FOcr";

namespace {

const char* const kFontName = "VelmaroOcrText";

// Big-endian writers for the TrueType tables.
void U16(std::string& s, unsigned v)
{
    s += char((v >> 8) & 0xFF);
    s += char(v & 0xFF);
}
void U32(std::string& s, uint32_t v)
{
    U16(s, v >> 16);
    U16(s, v & 0xFFFF);
}
void I16(std::string& s, int v) { U16(s, unsigned(uint16_t(int16_t(v)))); }

uint32_t TableChecksum(const std::string& data)
{
    uint32_t sum = 0;
    for (std::size_t i = 0; i < data.size(); i += 4) {
        uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < data.size() ? uint8_t(data[i + k]) : 0u);
        sum += word;
    }
    return sum;
}

TOcrFont::TObject Stream(int number, const std::string& data, const std::string& extra = {})
{
    TOcrFont::TObject o;
    o.Number = number;
    o.Stream = TOcrFont::Deflate(data, "the text layer's font");
    o.IsStream = true;
    o.Dictionary = "<< /Length " + std::to_string(o.Stream.size()) + " /Filter /FlateDecode" + extra + " >>";
    return o;
}

std::string Ref(int number) { return std::to_string(number) + " 0 R"; }

} // namespace

TOcrFont::TNumbers TOcrFont::TNumbers::Consecutive(int first)
{
    return {first, first + 1, first + 2, first + 3, first + 4, first + 5};
}

std::string TOcrFont::Deflate(const std::string& data, const std::string& what)
{
    uLongf size = compressBound(uLong(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  uLong(data.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw EVelmaroError("cannot compress " + what);
    out.resize(size);
    return out;
}

std::string TOcrFont::TObject::Body() const
{
    return IsStream ? Dictionary + "\nstream\n" + Stream + "\nendstream" : Dictionary;
}

std::string TOcrFont::TObject::Serialise() const
{
    return std::to_string(Number) + " 0 obj\n" + Body() + "\nendobj\n";
}

// A TrueType program of two empty glyphs (.notdef and the blank), both
// AdvanceWidth wide: the tables a TrueType rasteriser needs (head, hhea,
// maxp, hmtx, loca, glyf) plus an empty cmap, name and post so that strict
// font loaders find every required table.
std::string TOcrFont::TrueTypeProgram()
{
    const int glyphs = 2;
    struct TTable {
        const char* Tag;
        std::string Data;
    };
    std::string cmap;  // version 0, one format-4 subtable with only the closing segment
    U16(cmap, 0), U16(cmap, 1);
    U16(cmap, 3), U16(cmap, 1), U32(cmap, 12);
    U16(cmap, 4), U16(cmap, 24), U16(cmap, 0);  // format, length, language
    U16(cmap, 2), U16(cmap, 2), U16(cmap, 0), U16(cmap, 0);  // segCountX2, searchRange, entrySelector, rangeShift
    U16(cmap, 0xFFFF), U16(cmap, 0), U16(cmap, 0xFFFF), U16(cmap, 1), U16(cmap, 0);

    std::string glyf;  // both glyphs are empty: their loca entries are equal

    std::string head;
    U32(head, 0x00010000), U32(head, 0x00010000), U32(head, 0);  // version, revision, checkSumAdjustment
    U32(head, 0x5F0F3CF5), U16(head, 0x000B), U16(head, 1000);   // magic, flags, unitsPerEm
    U32(head, 0), U32(head, 0), U32(head, 0), U32(head, 0);      // created, modified
    I16(head, 0), I16(head, Descent), I16(head, AdvanceWidth), I16(head, Ascent);
    U16(head, 0), U16(head, 8), I16(head, 2), I16(head, 0), I16(head, 0);  // macStyle .. glyphDataFormat

    std::string hhea;
    U32(hhea, 0x00010000), I16(hhea, Ascent), I16(hhea, Descent), I16(hhea, 0);
    U16(hhea, AdvanceWidth), I16(hhea, 0), I16(hhea, 0), I16(hhea, 0);  // advanceWidthMax, minLSB, minRSB, xMaxExtent
    I16(hhea, 1), I16(hhea, 0), I16(hhea, 0);                             // caret
    for (int i = 0; i < 4; ++i) I16(hhea, 0);
    I16(hhea, 0), U16(hhea, glyphs);  // metricDataFormat, numberOfHMetrics

    std::string hmtx;
    for (int i = 0; i < glyphs; ++i) U16(hmtx, AdvanceWidth), I16(hmtx, 0);

    std::string loca;
    for (int i = 0; i <= glyphs; ++i) U16(loca, 0);

    std::string maxp;
    U32(maxp, 0x00010000), U16(maxp, glyphs);
    for (int i = 0; i < 13; ++i) U16(maxp, i == 4 ? 2 : 0);  // maxZones = 2, the rest 0

    std::string name;
    U16(name, 0), U16(name, 0), U16(name, 6);

    std::string post;
    U32(post, 0x00030000), U32(post, 0), I16(post, -100), I16(post, 50), U32(post, 0);
    for (int i = 0; i < 4; ++i) U32(post, 0);

    std::array<TTable, 9> tables{{{"cmap", cmap},
                                  {"glyf", glyf},
                                  {"head", head},
                                  {"hhea", hhea},
                                  {"hmtx", hmtx},
                                  {"loca", loca},
                                  {"maxp", maxp},
                                  {"name", name},
                                  {"post", post}}};
    const unsigned n = unsigned(tables.size());
    unsigned searchRange = 16, entrySelector = 0;
    while (searchRange * 2 <= n * 16) searchRange *= 2, ++entrySelector;

    std::string font;
    U32(font, 0x00010000), U16(font, n), U16(font, searchRange), U16(font, entrySelector),
        U16(font, n * 16 - searchRange);
    uint32_t offset = uint32_t(12 + 16 * n);
    std::string body;
    std::size_t headOffset = 0;
    for (const TTable& t : tables) {
        font.append(t.Tag, 4);
        U32(font, TableChecksum(t.Data));
        U32(font, offset);
        U32(font, uint32_t(t.Data.size()));
        if (std::string(t.Tag) == "head") headOffset = offset;
        std::string padded = t.Data;
        padded.resize((padded.size() + 3) / 4 * 4, '\0');
        body += padded;
        offset += uint32_t(padded.size());
    }
    font += body;
    const uint32_t adjustment = 0xB1B0AFBA - TableChecksum(font);
    for (int k = 0; k < 4; ++k) font[headOffset + 8 + k] = char((adjustment >> (24 - 8 * k)) & 0xFF);
    return font;
}

TOcrFont::TBlocks TOcrFont::AllBlocks()
{
    TBlocks blocks;
    blocks.set();
    for (int hi = 0xD8; hi <= 0xDF; ++hi) blocks.reset(std::size_t(hi));
    return blocks;
}

// Identity over the blocks asked for, one range each, as a range may only
// step its last byte; a hundred ranges to a section.
std::string TOcrFont::ToUnicodeCMap(const TBlocks& blocks)
{
    std::vector<std::string> ranges;
    for (int hi = 0; hi < 256; ++hi) {
        if (!blocks.test(std::size_t(hi))) continue;
        char line[40];
        std::snprintf(line, sizeof line, "<%02X00> <%02XFF> <%02X00>\n", hi, hi, hi);
        ranges.emplace_back(line);
    }
    std::string s = "/CIDInit /ProcSet findresource begin\n"
                    "12 dict begin\n"
                    "begincmap\n"
                    "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                    "/CMapName /Adobe-Identity-UCS def\n"
                    "/CMapType 2 def\n"
                    "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    for (std::size_t i = 0; i < ranges.size(); i += 100) {
        const std::size_t count = std::min<std::size_t>(100, ranges.size() - i);
        s += std::to_string(count) + " beginbfrange\n";
        for (std::size_t k = 0; k < count; ++k) s += ranges[i + k];
        s += "endbfrange\n";
    }
    s += "endcmap\n"
         "CMapName currentdict /CMap defineresource pop\n"
         "end\n"
         "end\n";
    return s;
}

std::string TOcrFont::CIDToGIDMap()
{
    std::string map(2 * 65536, '\0');
    for (std::size_t cid = 1; cid < 65536; ++cid) map[2 * cid + 1] = 1;
    return map;
}

std::vector<TOcrFont::TObject> TOcrFont::Objects(const TNumbers& n, const TBlocks& blocks)
{
    const std::string name = std::string("/") + kFontName;
    std::vector<TObject> objects;
    objects.push_back({n.Type0,
                       "<< /Type /Font /Subtype /Type0 /BaseFont " + name +
                           " /Encoding /Identity-H /DescendantFonts [" + Ref(n.CIDFont) + "] /ToUnicode " +
                           Ref(n.ToUnicode) + " >>",
                       {},
                       false});
    objects.push_back({n.CIDFont,
                       "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name +
                           " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                           " /FontDescriptor " +
                           Ref(n.Descriptor) + " /DW " + std::to_string(AdvanceWidth) + " /CIDToGIDMap " +
                           Ref(n.CIDToGIDMap) + " >>",
                       {},
                       false});
    const std::string bbox = "[0 " + std::to_string(Descent) + " " + std::to_string(AdvanceWidth) + " " +
                             std::to_string(Ascent) + "]";
    objects.push_back({n.Descriptor,
                       "<< /Type /FontDescriptor /FontName " + name + " /Flags 5 /FontBBox " + bbox +
                           " /ItalicAngle 0 /Ascent " + std::to_string(Ascent) + " /Descent " +
                           std::to_string(Descent) + " /CapHeight " + std::to_string(Ascent) +
                           " /StemV 80 /FontFile2 " + Ref(n.FontFile) + " >>",
                       {},
                       false});
    const std::string program = TrueTypeProgram();
    objects.push_back(Stream(n.FontFile, program, " /Length1 " + std::to_string(program.size())));
    objects.push_back(Stream(n.ToUnicode, ToUnicodeCMap(blocks)));
    objects.push_back(Stream(n.CIDToGIDMap, CIDToGIDMap()));
    return objects;
}
