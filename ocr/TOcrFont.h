#pragma once
// The invisible font of the text layer, embedded once per document.
//
// Every character is drawn with one blank glyph half an em wide, rising 0.8
// em above the baseline and reaching 0.2 em below it (the layer relies on
// these figures to lay a word exactly over its box). Text is written as
// two-byte codes equal to the characters' UTF-16 values (Identity-H); the
// CIDToGIDMap sends every code but 0 to the blank glyph and the ToUnicode map
// sends every code back to its character, so any word of the Basic
// Multilingual Plane can be searched and copied.
//
// For a writer the font is six objects: the Type0 font that pages name in
// their resources, its CIDFontType2 descendant, the font descriptor, and
// three streams (the TrueType program, the ToUnicode CMap, the
// CIDToGIDMap). Objects() gives them ready to write, with the numbers the
// writer chose; the streams are Flate-compressed.
//
// The ToUnicode map covers the blocks of 256 codes (a code's high byte) the
// document's words use, one range a block: a page of Latin text needs two
// or three of the 248, and the map is a tenth of its full size.
#include <bitset>
#include <string>
#include <vector>

class TOcrFont {
public:
    // The metrics the text layer builds on, in thousandths of an em.
    static constexpr int AdvanceWidth = 500;
    static constexpr int Ascent = 800;
    static constexpr int Descent = -200;
    // The resource name the page content uses (/FOcr ... Tf).
    static const char* const ResourceName;

    static constexpr int ObjectCount = 6;
    struct TNumbers {
        int Type0 = 0;
        int CIDFont = 0;
        int Descriptor = 0;
        int FontFile = 0;
        int ToUnicode = 0;
        int CIDToGIDMap = 0;
        // Six numbers from first on, in the order above.
        static TNumbers Consecutive(int first);
    };

    struct TObject {
        int Number = 0;
        std::string Dictionary;  // "<< ... >>", with /Length and /Filter for a stream
        std::string Stream;      // the stream's bytes as stored; empty for a plain dictionary
        bool IsStream = false;
        // "<< ... >>[\nstream\n...\nendstream]": the object without its frame.
        std::string Body() const;
        // "n 0 obj\n" + Body() + "\nendobj\n"
        std::string Serialise() const;
    };

    // Which blocks of 256 codes are mapped, by high byte.
    using TBlocks = std::bitset<256>;
    // Every block but the surrogates', which the layer never writes.
    static TBlocks AllBlocks();

    static std::vector<TObject> Objects(const TNumbers& numbers, const TBlocks& blocks = AllBlocks());

    // Flate at the best level, as the font's streams are stored; the text
    // layer's page content goes the same way. Throws EVelmaroError
    // ("cannot compress " + what).
    static std::string Deflate(const std::string& data, const std::string& what);

    // The pieces unencoded, for a writer that builds the objects itself.
    static std::string TrueTypeProgram();
    static std::string ToUnicodeCMap(const TBlocks& blocks = AllBlocks());
    static std::string CIDToGIDMap();
};
