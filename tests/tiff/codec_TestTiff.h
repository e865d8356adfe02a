#pragma once
// Test support for the strip encoders: wraps one encoded strip in a minimal
// little-endian TIFF in memory and decodes it with libtiff, the independent
// decoder; plus row fixtures and corpus loading.
#include <cstdint>
#include <string>
#include <vector>

#include "TStream.h"

typedef struct tiff TIFF;

struct TStripLayout {
    int width = 0;
    int height = 0;
    int bitsPerSample = 1;
    int samplesPerPixel = 1;
    int compression = 1;
    int photometric = 0; // 0 white is zero (as the CCITT coders write), 1 black is zero, 2 RGB
    int fillOrder = 1;
    int t4Options = -1; // written when >= 0
    int predictor = 1;
};

struct TDecoded {
    bool ok = false;
    std::string errors; // libtiff's error messages
    std::vector<uint8_t> data;
};

// Decodes the strip with TIFFReadEncodedStrip.
TDecoded DecodeStripWithLibtiff(const TStripLayout& layout, const std::vector<uint8_t>& strip);

// A TIFF file in memory, read or written by libtiff through TIFFClientOpen
// (writes grow it). Close the TIFF before the file goes.
struct TMemoryTiff {
    std::vector<uint8_t> data;
    uint64_t pos = 0;
};
TIFF* OpenMemoryTiff(TMemoryTiff& file, const char* mode);

// Bytes of a packed row of `width` pixels at `bitsPerPixel`.
inline std::size_t PackedRowBytes(int width, int bitsPerPixel)
{
    return (std::size_t(width) * std::size_t(bitsPerPixel) + 7) / 8;
}

// A 1-bit image as packed rows (0 = white for the CCITT coders).
struct TBilevel {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits; // height rows of PackedRowBytes(width, 1)
    std::size_t RowBytes() const { return PackedRowBytes(width, 1); }
    const uint8_t* Row(int y) const { return bits.data() + std::size_t(y) * RowBytes(); }
    uint8_t* Row(int y) { return bits.data() + std::size_t(y) * RowBytes(); }
    void Set(int x, int y, bool black)
    {
        uint8_t& b = Row(y)[x >> 3];
        const uint8_t m = uint8_t(0x80 >> (x & 7));
        b = black ? uint8_t(b | m) : uint8_t(b & ~m);
    }
};

// Content makers. Garbage in the padding bits of the last byte of each row
// checks that coders ignore them.
TBilevel MakeNoise(int width, int height, uint32_t seed);
// Runs of random lengths from 0 to maxRun; each row derives from the one
// above by moving its edges a few pixels, so every 2D mode occurs.
TBilevel MakeRunsImage(int width, int height, int maxRun, uint32_t seed);
TBilevel MakeFilled(int width, int height, bool black);

// True when the pixels of the decoded 1-bit data equal the image (padding
// bits ignored); `invert` compares against the inverted image.
bool SameBilevel(const TBilevel& img, const std::vector<uint8_t>& decoded, bool invert = false);

// Bits written as text ("0011 0101"; blanks ignored, "|" pads to a byte
// boundary), completed with 0 bits to whole bytes.
std::vector<uint8_t> BitsToBytes(const std::string& bits);
uint8_t ReverseBits(uint8_t b);

// A stream that accepts only `capacity` bytes in total, then short-writes.
class TShortStream : public TMemoryStream {
public:
    explicit TShortStream(std::size_t capacity) : FLeft(capacity) {}
    std::size_t Write(const void* data, std::size_t count) override;

private:
    std::size_t FLeft;
};

// Corpus access; empty string when the corpus is absent.
std::string CorpusPath(const std::string& relative);
// The pages of a bilevel multi-page TIFF in the corpus, 1 = black (the files
// are min-is-white, so their samples are already so); empty when absent.
std::vector<TBilevel> LoadCorpusTiffPages(const std::string& relative);
// Loads a corpus page as 1-bit, 0 = white (black pixels become 1 bits).
bool LoadCorpusBilevel(const std::string& relative, TBilevel& out);
// Loads a corpus page as 24-bit RGB rows (R, G, B per pixel).
bool LoadCorpusRGB(const std::string& relative, int& width, int& height, std::vector<uint8_t>& rgb);
