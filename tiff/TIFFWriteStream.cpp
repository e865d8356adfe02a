#include "TIFFWriteStream.h"

#include "InvertBytes.h"
#include "JPEGEncoder.h"
#include "Luminance.h"
#include "Predictor.h"
#include "RowSpread.h"
#include "RowSwap.h"
#include "TIEBitmap.h"
#include "TIEColorQuantizer.h"
#include "TIEProgressRecord.h"
#include "TIETIFFIFDWriter.h"
#include "TStream.h"
#include "TStripEncoder.h"
#include "TTIFFGuardedStream.h"
#include "TTIFFWriterContext.h"
#include "TiffTags.h"
#include "VelmaroError.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace {

constexpr uint64_t kStripBytes = 524288; // bitmap bytes per automatic strip

using namespace TiffCompression;

bool IsCCITT(uint16_t c) { return c == CCITTModifiedHuffman || c == CCITTGroup3 || c == CCITTGroup4; }

// The strip codec of a compression code.
TStripCodec StripCodec(const TTIFFWriterContext& ctx)
{
    switch (ctx.Compression) {
    case CCITTModifiedHuffman: return TStripCodec::MHAligned;
    case CCITTGroup3: return ctx.T4Options & 1 ? TStripCodec::G3TwoD : TStripCodec::G3OneD;
    case CCITTGroup4: return TStripCodec::G4;
    case LZW: return TStripCodec::LZW;
    case JPEG: return TStripCodec::JPEG;
    case PackBits: return TStripCodec::PackBits;
    case Deflate: return TStripCodec::Deflate;
    default: return TStripCodec::None;
    }
}

// Bilevel output of a 24-bit page: white where the luminance reaches 128
// (the writer's own rule, Rec601Luminance; not the export's).
TIEBitmap ToBilevel(const TIEBitmap& src)
{
    TIEBitmap out(src.Width(), src.Height(), TIEPixelFormat::ie1g);
    out.DpiX = src.DpiX;
    out.DpiY = src.DpiY;
    for (int y = 0; y < src.Height(); ++y) {
        const uint8_t* s = src.Scanline(y);
        uint8_t* d = out.Scanline(y);
        std::memset(d, 0, out.RowBytes());
        for (int x = 0; x < src.Width(); ++x, s += 3) {
            if (Rec601Luminance(s[2], s[1], s[0]) >= 128) d[x >> 3] |= uint8_t(0x80 >> (x & 7));
        }
    }
    return out;
}

// A text tag as libtiff and every reader see it: up to its first zero byte
// (a name with a zero inside would otherwise be stored whole and read cut).
std::string TagText(const std::string& text) { return text.substr(0, text.find('\0')); }

// A resolution below zero means nothing; it is written as 0, the unknown
// resolution, instead of wrapping round to some four thousand million.
int TagResolution(int dpi) { return std::max(dpi, 0); }

uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

[[noreturn]] void Fail(TIEProgressRecord& progress, const TTIFFGuardedStream& s)
{
    progress.Aborting = true;
    if (s.TooLarge())
        throw EVelmaroError("the TIFF page does not fit below 4 GiB, the largest offset a TIFF file can hold");
    throw EVelmaroError("cannot write the TIFF page: the medium refused data (disk full or I/O error)");
}

// Where the new page goes in an existing file.
struct TInsertPoint {
    uint64_t linkField = 0; // offset of the link to patch
    uint32_t oldLink = 0;   // the directory that will follow the new one
    int pages = 0;          // pages in the file after the write
};

// Walks the directory chain; false when the stream is not a little-endian TIFF.
bool FindInsertPoint(TStream& s, int imageIndex, TInsertPoint& at)
{
    const uint64_t start = s.Position();
    uint8_t header[8];
    if (s.Read(header, 8) != 8) return false;
    if (header[0] != 'I' || header[1] != 'I' || header[2] != 42 || header[3] != 0) return false;
    if (imageIndex < 0) imageIndex = INT_MAX; // no valid position: append
    const uint64_t size = s.Size();
    uint64_t field = start + 4;
    int c = 0;
    bool found = false;
    std::set<uint32_t> visited;
    for (;;) {
        uint8_t b[4];
        s.Seek(field);
        if (s.Read(b, 4) != 4) throw EVelmaroError("damaged TIFF file: a directory link lies past the end");
        const uint32_t link = ReadU32(b);
        if (!found && (c == imageIndex || (link == 0 && c < imageIndex))) {
            at.linkField = field;
            at.oldLink = link;
            found = true;
        }
        if (link == 0) break;
        if (uint64_t(link) + 2 > size || !visited.insert(link).second)
            throw EVelmaroError("damaged TIFF file: the directory chain is broken or loops");
        uint8_t nb[2];
        s.Seek(link);
        if (s.Read(nb, 2) != 2) throw EVelmaroError("damaged TIFF file: a directory lies past the end");
        field = uint64_t(link) + 2 + 12 * uint64_t(uint16_t(nb[0] | nb[1] << 8));
        ++c;
    }
    at.pages = c + 1;
    return true;
}

// Produces the bytes each row is stored (or encoded) as: the rows a strip
// encoder takes (TStripEncoder.h).
class TRowSource {
public:
    TRowSource(const TIEBitmap& w, const TTIFFWriterContext& ctx, const TIEColorQuantizer* q)
        : FW(w), FCtx(ctx), FQ(q)
    {
        const std::size_t width = std::size_t(w.Width());
        if (FCtx.Compression == JPEG)
            FLength = width * 3;
        else if (w.PixelFormat() == TIEPixelFormat::ie1g)
            FLength = w.RowBytes();
        else if (FQ)
            FLength = FCtx.BitsPerSample == 16 ? width * 2 : (width * std::size_t(FCtx.BitsPerSample) + 7) / 8;
        else if (FCtx.Photomet == tpCMYK || FCtx.hasalpha)
            FLength = width * 4;
        else
            FLength = width * 3;
        FRow.resize(FLength);
        if (FQ) FIndexes.resize(width);
        // A grey ramp's index depends on one byte: look it up instead of
        // dividing for every pixel.
        if (FQ && FQ->IsGray())
            for (int g = 0; g < 256; ++g) {
                const uint8_t bgr[3] = {uint8_t(g), uint8_t(g), uint8_t(g)};
                FGreyIndex[std::size_t(g)] = uint8_t(FQ->Index(bgr));
                FGreyIdentity = FGreyIdentity && FGreyIndex[std::size_t(g)] == g;
                FGreyNibbles = FGreyNibbles && FGreyIndex[std::size_t(g)] == g >> 4;
            }
    }
    std::size_t Length() const { return FLength; }

    const uint8_t* Row(int y)
    {
        const uint8_t* s = FW.Scanline(y);
        uint8_t* d = FRow.data();
        const int width = FW.Width();
        if (FCtx.Compression == JPEG) return JPEGInputRow(FW, y, FRow);
        if (FW.PixelFormat() == TIEPixelFormat::ie1g) {
            if (FCtx.Invert)
                InvertBytes(s, d, FLength);
            else
                std::memcpy(d, s, FLength);
            // Bits past the width hold no pixels; store them as 0 so the
            // output does not depend on what the bitmap left there.
            if (width & 7) d[FLength - 1] &= uint8_t(0xFF << (8 - (width & 7)));
        } else if (FQ) {
            PackIndexes(s, width, d);
        } else if (FCtx.Photomet == tpCMYK) {
            for (int x = 0; x < width; ++x, s += 3, d += 4) {
                const int r = s[2], g = s[1], b = s[0];
                const int k = 255 - std::max({r, g, b});
                if (k == 255) {
                    d[0] = d[1] = d[2] = 0;
                } else {
                    d[0] = uint8_t((255 - r - k) * 255 / (255 - k));
                    d[1] = uint8_t((255 - g - k) * 255 / (255 - k));
                    d[2] = uint8_t((255 - b - k) * 255 / (255 - k));
                }
                d[3] = uint8_t(k);
            }
        } else if (FCtx.hasalpha) {
            SwapRedBlueRow(s, width, d, FW.AlphaScanline(y));
        } else {
            SwapRedBlueRow(s, width, d);
            if (FCtx.Predictor == 2) HorizontalDifference8(FRow.data(), FLength, 3);
        }
        return FRow.data();
    }

private:
    // The palette index of every pixel of a row, into FIndexes.
    const uint8_t* Indexes(const uint8_t* s, int width)
    {
        uint8_t* out = FIndexes.data();
        if (FQ->IsGray()) {
            // The levels side by side first: the lookup then reads one row
            // of bytes instead of every third byte of three.
            GatherGreyRow(s, out, width);
            for (int x = 0; x < width; ++x) out[x] = FGreyIndex[out[x]];
        } else {
            FQ->IndexRow(s, width, out);
        }
        return out;
    }

    void PackIndexes(const uint8_t* s, int width, uint8_t* d)
    {
        const int bps = FCtx.BitsPerSample;
        if (bps == 8) {
            if (FQ->IsGray() && FGreyIdentity) // 256 levels: the index is the level
                GatherGreyRow(s, d, width);
            else if (FQ->IsGray())
                for (int x = 0; x < width; ++x, s += 3) d[x] = FGreyIndex[s[1]];
            else
                FQ->IndexRow(s, width, d);
            return;
        }
        if (bps == 4 && FQ->IsGray() && FGreyNibbles) {
            PackGreenNibbles(s, d, width);
            return;
        }
        const uint8_t* index = Indexes(s, width);
        if (bps == 16) {
            for (int x = 0; x < width; ++x) {
                const unsigned v = unsigned(index[x]) * 257;
                d[2 * x] = uint8_t(v); // the file is little-endian
                d[2 * x + 1] = uint8_t(v >> 8);
            }
            return;
        }
        if (bps == 4) {
            // Two pixels a byte, the first in the high half.
            const int pairs = width / 2;
            for (int i = 0; i < pairs; ++i) d[i] = uint8_t((index[2 * i] & 15) << 4 | (index[2 * i + 1] & 15));
            if (width & 1) d[pairs] = uint8_t((index[width - 1] & 15) << 4);
            return;
        }
        if (bps == 1 || bps == 2) {
            // Whole pixels to a byte: gather them in a word, most
            // significant first, as the bit-by-bit loop below would.
            const unsigned mask = (1u << bps) - 1;
            unsigned acc = 0;
            int bits = 0;
            for (int x = 0; x < width; ++x) {
                acc = (acc << bps) | (index[x] & mask);
                bits += bps;
                if (bits == 8) {
                    *d++ = uint8_t(acc);
                    acc = 0;
                    bits = 0;
                }
            }
            if (bits) *d = uint8_t(acc << (8 - bits));
            return;
        }
        std::memset(d, 0, FLength);
        std::size_t bit = 0;
        for (int x = 0; x < width; ++x) {
            const unsigned v = index[x];
            for (int b = bps - 1; b >= 0; --b, ++bit)
                if ((v >> b) & 1) d[bit >> 3] |= uint8_t(0x80 >> (bit & 7));
        }
    }

    const TIEBitmap& FW;
    const TTIFFWriterContext& FCtx;
    const TIEColorQuantizer* FQ;
    std::size_t FLength = 0;
    std::vector<uint8_t> FRow;
    std::array<uint8_t, 256> FGreyIndex{};
    bool FGreyIdentity = true; // 256 levels: the index is the level
    bool FGreyNibbles = true;  // 16 levels: the index is the level's high half
    std::vector<uint8_t> FIndexes;
};

// The decisions for one page: the parameter record normalised against the
// bitmap (the caller sees the changes), then the compression and its side
// effects. `workIsBilevel` tells whether the page is stored from a 1-bit bitmap.
TTIFFWriterContext NormaliseParams(const TIEBitmap& B, TIOParams& P, bool& workIsBilevel)
{
    TTIFFWriterContext ctx;
    const bool b1 = B.PixelFormat() == TIEPixelFormat::ie1g;
    int& bps = P.BitsPerSample;
    int& spp = P.SamplesPerPixel;
    TIOTIFFPhotometInterpret& photo = P.TIFF_PhotometInterpret;
    TIOTIFFCompression& comp = P.TIFF_Compression;
    if (bps < 1) bps = 8;
    if (spp < 1) spp = 1;
    // Grey with alpha (two samples) and three 1-bit samples are not layouts
    // written here: a 1-bit page asked for either is stored with one sample
    // (it had its 24-bit copy's bytes stored as its samples).
    if (b1 && (spp == 2 || (bps == 1 && spp == 3))) spp = 1;
    const bool jpeg = comp == ioTIFF_JPEG || comp == ioTIFF_OLDJPEG;

    // Normalise the request against the bitmap; the order of these steps matters.
    if (jpeg) {
        bps = 8;
        if (spp != 1 && spp != 3) spp = 3;
    }
    if (spp == 1 && bps == 1) photo = ioTIFF_BLACKISZERO;
    if (!b1 && spp <= 2 && bps == 8) {
        if (!B.HasAlphaChannel()) {
            photo = ioTIFF_RGBPALETTE;
            spp = 1;
        } else {
            photo = ioTIFF_RGB;
            spp = 4;
            bps = 8;
            comp = ioTIFF_UNCOMPRESSED;
        }
    }
    const bool bilevel = bps == 1 && spp == 1 && (photo == ioTIFF_WHITEISZERO || photo == ioTIFF_BLACKISZERO);
    workIsBilevel = bilevel;
    if (spp == 1 && (bps <= 8 || bps == 16) && (bps > 1 || photo == ioTIFF_RGBPALETTE)) {
        ctx.QuantizerColors = bps >= 8 ? 256 : (1 << bps);
        // A 1-bit page reaches here only as its (grey) 24-bit copy.
        if (b1 || P.KnownGrey || B.IsGrayScale()) {
            photo = ioTIFF_BLACKISZERO;
        } else {
            if (comp != ioTIFF_LZW && comp != ioTIFF_PACKBITS && comp != ioTIFF_ZIP && comp != ioTIFF_DEFLATE)
                comp = ioTIFF_UNCOMPRESSED;
            photo = ioTIFF_RGBPALETTE;
            if (bps == 16) bps = 8;
        }
    } else if ((spp == 1 || spp == 4) && !bilevel) {
        spp = 3;
        bps = 24;
        photo = ioTIFF_BLACKISZERO;
    }
    if (photo == ioTIFF_RGBPALETTE && spp > 1) photo = ioTIFF_RGB;
    if (bps > 8 && spp != 1) {
        spp = 3;
        bps = 8;
        photo = ioTIFF_RGB;
    }
    if ((photo == ioTIFF_WHITEISZERO || photo == ioTIFF_BLACKISZERO) && bps == 8 && spp == 3) photo = ioTIFF_RGB;
    if (photo == ioTIFF_RGB && spp == 1 && bps == 1) photo = ioTIFF_BLACKISZERO;
    if (photo == ioTIFF_YCBCR && comp != ioTIFF_JPEG && comp != ioTIFF_OLDJPEG) photo = ioTIFF_RGB;
    if (photo == ioTIFF_RGB && spp > 3) spp = 3;

    switch (photo) {
    case ioTIFF_WHITEISZERO:
    case ioTIFF_BLACKISZERO: ctx.Photomet = tpBlackIsZero; break;
    case ioTIFF_RGBPALETTE: ctx.Photomet = tpPalette; break;
    case ioTIFF_CMYK:
        ctx.Photomet = tpCMYK;
        spp = 4;
        break;
    default: ctx.Photomet = tpRGB; break; // CIE L*a*b* is not converted: stored as RGB
    }
    if (ctx.Photomet != tpBlackIsZero && ctx.Photomet != tpPalette) ctx.QuantizerColors = 0;
    ctx.BitsPerSample = bps;

    // The compression code and its side effects.
    bool ccitt = false;
    switch (comp) {
    case ioTIFF_CCITT1D:
        ctx.Compression = CCITTModifiedHuffman;
        ccitt = true;
        break;
    case ioTIFF_G3FAX1D:
        ctx.Compression = CCITTGroup3;
        ctx.T4Options = 0;
        ccitt = true;
        break;
    case ioTIFF_G3FAX2D:
        ctx.Compression = CCITTGroup3;
        ctx.T4Options = 1;
        ccitt = true;
        break;
    case ioTIFF_G4FAX:
        ctx.Compression = CCITTGroup4;
        ccitt = true;
        break;
    case ioTIFF_LZW:
        ctx.Compression = LZW;
        ctx.Predictor = 2;
        break;
    case ioTIFF_OLDJPEG: // old-style JPEG is unreadable without its extra tags: write the current scheme
    case ioTIFF_JPEG:
        ctx.Compression = JPEG;
        ctx.jpegquality = P.TIFF_JPEGQuality;
        ctx.jpegcolorspace = P.TIFF_JPEGColorSpace;
        switch (P.TIFF_JPEGColorSpace) {
        case ioJPEG_RGB: ctx.Photomet = tpRGB; break;
        case ioJPEG_GRAYLEV: ctx.Photomet = tpBlackIsZero; break;
        case ioJPEG_YCbCr: ctx.Photomet = tpYCbCr; break;
        case ioJPEG_CMYK: ctx.Photomet = tpCMYK; break;
        case ioJPEG_YCbCrK:
            ctx.Photomet = tpRGB;
            ctx.jpegcolorspace = ioJPEG_RGB;
            break;
        }
        ctx.QuantizerColors = 0;
        break;
    case ioTIFF_PACKBITS: ctx.Compression = PackBits; break;
    case ioTIFF_ZIP:
    case ioTIFF_DEFLATE: ctx.Compression = Deflate; break;
    default: ctx.Compression = None; break;
    }
    ctx.FillOrder = P.TIFF_FillOrder == 2 ? 2 : 1;
    if (ccitt) {
        if (bilevel) {
            ctx.Photomet = tpWhiteIsZero;
            ctx.Invert = true;
        } else {
            // CCITT codes only bilevel rows: store the page uncompressed, as
            // RGB (a 24-bit page with white-is-zero is not a layout TIFF has).
            ctx.Compression = None;
            ctx.Photomet = tpRGB;
            ctx.QuantizerColors = 0;
        }
    }
    const bool alpha = !bilevel && B.HasAlphaChannel();
    if (!(ctx.Compression == LZW && bps == 8 && (spp == 1 || spp == 3) && ctx.Photomet != tpPalette &&
          ctx.Photomet != tpBlackIsZero && !alpha))
        ctx.Predictor = 1;
    ctx.hasalpha = alpha && ctx.Photomet == tpRGB && ctx.Compression != JPEG;
    return ctx;
}

} // namespace

int TIFFWriteStream(TStream& stream, bool append, const TIEBitmap& bitmap, TIEProgressRecord& progress,
                    TIOParams& params, const TTIFFChainEnd* end)
{
    if (bitmap.IsEmpty()) {
        progress.Aborting = true;
        throw EVelmaroError("cannot write an empty page (width or height 0) as TIFF");
    }
    if (progress.Aborting) return 0;

    bool bilevel = false;
    const TTIFFWriterContext ctx = NormaliseParams(bitmap, params, bilevel);

    TTIFFGuardedStream s(stream);
    TIETIFFIFDWriter ifd(&progress.Aborting);
    bool* abort = &progress.Aborting;
    auto check = [&] {
        if (s.Failed() || s.TooLarge()) Fail(progress, s);
    };

    // Where the page goes.
    const uint64_t start = s.Position();
    TInsertPoint at;
    if (append && end) {
        at.linkField = end->LinkField;
        at.oldLink = 0;
        at.pages = end->Pages + 1;
        s.SeekToEnd();
    } else if (append) {
        if (!FindInsertPoint(s, params.TIFF_ImageIndex, at)) {
            progress.Aborting = true;
            s.Seek(start);
            return 0;
        }
        s.SeekToEnd();
    } else {
        const uint8_t placeholder[8] = {};
        ifd.WriteAll(s, placeholder, 8);
        at.pages = 1;
    }

    // The work bitmap: the page itself unless its pixel format must change.
    std::optional<TIEBitmap> converted;
    if (bilevel && bitmap.PixelFormat() != TIEPixelFormat::ie1g) {
        converted = ToBilevel(bitmap);
    } else if (!bilevel && bitmap.PixelFormat() == TIEPixelFormat::ie1g) {
        converted = bitmap;
        converted->ConvertTo24();
    }
    const TIEBitmap& W = converted ? *converted : bitmap;
    const bool w1 = W.PixelFormat() == TIEPixelFormat::ie1g;
    std::unique_ptr<TIEColorQuantizer> quantizer;
    if (ctx.QuantizerColors && !w1)
        quantizer = std::make_unique<TIEColorQuantizer>(W, ctx.QuantizerColors, ctx.Photomet == tpBlackIsZero);

    // Tags and data blocks in the order they are produced; each block goes
    // to the end of the stream at once.
    if (const std::string text = TagText(params.TIFF_ImageDescription); !text.empty())
        ifd.WriteString(s, TiffTag::ImageDescription, text);
    ifd.WriteSingleRational(s, TiffTag::XResolution, TagResolution(params.DpiX));
    ifd.WriteSingleRational(s, TiffTag::YResolution, TagResolution(params.DpiY));
    ifd.WriteSingleShort(TiffTag::ResolutionUnit, kTiffResolutionInch);
    ifd.WriteSingleLong(TiffTag::ImageWidth, uint32_t(W.Width()));
    ifd.WriteSingleLong(TiffTag::ImageLength, uint32_t(W.Height()));
    if (w1)
        ifd.WriteSingleShort(TiffTag::BitsPerSample, 1);
    else if (ctx.Photomet == tpBlackIsZero || ctx.Photomet == tpPalette)
        ifd.WriteSingleShort(TiffTag::BitsPerSample, uint16_t(ctx.BitsPerSample));
    else if (ctx.Photomet == tpCMYK || ctx.hasalpha)
        ifd.WriteMultiShort(s, TiffTag::BitsPerSample, {8, 8, 8, 8}); // one value per sample, alpha included
    else
        ifd.WriteMultiShort(s, TiffTag::BitsPerSample, {8, 8, 8});
    ifd.WriteSingleShort(TiffTag::Compression, ctx.Compression);
    uint16_t photometric;
    if (w1)
        photometric = ctx.Photomet == tpWhiteIsZero ? TiffPhotometric::WhiteIsZero : TiffPhotometric::BlackIsZero;
    else
        switch (ctx.Photomet) {
        case tpBlackIsZero: photometric = TiffPhotometric::BlackIsZero; break;
        case tpPalette: photometric = TiffPhotometric::Palette; break;
        case tpCMYK: photometric = TiffPhotometric::CMYK; break;
        case tpYCbCr: photometric = TiffPhotometric::YCbCr; break;
        case tpCIELab: photometric = TiffPhotometric::CIELab; break;
        default: photometric = TiffPhotometric::RGB; break;
        }
    ifd.WriteSingleShort(TiffTag::PhotometricInterpretation, photometric);
    if (const std::string text = TagText(params.TIFF_DocumentName); !text.empty())
        ifd.WriteString(s, TiffTag::DocumentName, text);
    if (IsCCITT(ctx.Compression)) {
        ifd.WriteSingleShort(TiffTag::FillOrder, uint16_t(ctx.FillOrder));
        ifd.WriteSingleShort(TiffTag::PlanarConfiguration, kTiffPlanarChunky);
        ifd.WriteSingleShort(TiffTag::CleanFaxData, 0);
    }
    check();

    // Strips of about 512 KiB of bitmap rows, each encoded on its own.
    const int height = W.Height();
    int rowsPerStrip = height;
    int stripCount = 1;
    if (ctx.Compression != JPEG && ctx.Compression != Deflate) {
        uint64_t count = params.TIFF_StripCount > 0 ? uint64_t(params.TIFF_StripCount)
                                                    : std::max<uint64_t>(1, uint64_t(height) * W.RowLen() / kStripBytes);
        count = std::min<uint64_t>(count, uint64_t(height));
        rowsPerStrip = int(uint64_t(height) / count);
        // Enough strips for every row, the last one shorter when the height
        // does not divide evenly.
        stripCount = (height + rowsPerStrip - 1) / rowsPerStrip;
    }
    std::vector<uint32_t> offsets(static_cast<std::size_t>(stripCount)), counts(static_cast<std::size_t>(stripCount));
    TRowSource rows(W, ctx, quantizer.get());
    TStripFormat format;
    format.Codec = StripCodec(ctx);
    format.Width = W.Width();
    format.RowBytes = rows.Length();
    format.FillOrder = ctx.FillOrder;
    format.ZipCompression = params.TIFF_ZIPCompression;
    format.JPEG.Quality = ctx.jpegquality;
    format.JPEG.ColorSpace = TIOJPEGColorSpace(ctx.jpegcolorspace);
    format.JPEG.DpiX = format.JPEG.DpiY = 300;
    try {
        for (int k = 0; k < stripCount && !*abort; ++k) {
            const uint64_t stripStart = s.Position();
            const int y0 = k * rowsPerStrip, y1 = std::min(height, y0 + rowsPerStrip);
            format.Rows = y1 - y0;
            const std::unique_ptr<TStripEncoder> encoder = MakeStripEncoder(format, s, abort);
            for (int y = y0; y < y1 && !*abort; ++y) encoder->WriteRow(rows.Row(y));
            if (!*abort) encoder->Finish();
            offsets[std::size_t(k)] = uint32_t(stripStart);
            counts[std::size_t(k)] = uint32_t(s.Position() - stripStart);
        }
    } catch (const EVelmaroError&) {
        // An encoder that cannot code at all (zlib, libjpeg): the page is lost.
        check();
        progress.Aborting = true;
        throw;
    }
    check();
    // Cancelled by the caller: the page gets no directory.
    if (*abort) return 0;

    ifd.WriteSingleLong(TiffTag::RowsPerStrip, uint32_t(rowsPerStrip));
    ifd.WriteMultiLongEx(s, TiffTag::StripOffsets, offsets);
    ifd.WriteMultiLongEx(s, TiffTag::StripByteCounts, counts);
    uint16_t samples = (w1 || ctx.Photomet == tpBlackIsZero || ctx.Photomet == tpPalette) ? 1
                       : ctx.Photomet == tpCMYK                                         ? 4
                                                                                        : 3;
    if (ctx.hasalpha) ++samples;
    ifd.WriteSingleShort(TiffTag::SamplesPerPixel, samples);
    // Unassociated alpha: the colour samples are not premultiplied.
    if (ctx.hasalpha) ifd.WriteSingleShort(TiffTag::ExtraSamples, kTiffUnassociatedAlpha);
    if (ctx.Predictor == 2) ifd.WriteSingleShort(TiffTag::Predictor, kTiffPredictorHorizontal);
    if (const std::string text = TagText(params.TIFF_PageName); !text.empty()) ifd.WriteString(s, TiffTag::PageName, text);
    if (params.TIFF_XPos != 0) ifd.WriteSingleRational(s, TiffTag::XPosition, params.TIFF_XPos);
    if (params.TIFF_YPos != 0) ifd.WriteSingleRational(s, TiffTag::YPosition, params.TIFF_YPos);
    if (ctx.Compression == CCITTGroup3) ifd.WriteSingleLong(TiffTag::T4Options, ctx.T4Options);
    if (ctx.Compression == CCITTGroup4) ifd.WriteSingleLong(TiffTag::T4Options, 0);
    if (ctx.Compression == CCITTGroup3 || ctx.Compression == CCITTGroup4) ifd.WriteSingleLong(TiffTag::T6Options, 0);
    ifd.WriteSingleLong(TiffTag::NewSubfileType, params.TIFF_NewSubfileType);
    if (params.TIFF_PageNumber >= 0 || params.TIFF_PageCount >= 0)
        ifd.WriteMultiShort(s, TiffTag::PageNumber,
                            {uint16_t(std::max(0, params.TIFF_PageNumber)), uint16_t(std::max(0, params.TIFF_PageCount))});
    if (!params.IPTC_Data.empty()) ifd.WriteArrayOfByte(s, TiffTag::IPTC, TIFF_TYPE_UNDEFINED, params.IPTC_Data);
    if (!params.XMP_Data.empty()) ifd.WriteArrayOfByte(s, TiffTag::XMP, TIFF_TYPE_BYTE, params.XMP_Data);
    if (!params.ICC_Profile.empty()) ifd.WriteArrayOfByte(s, TiffTag::ICCProfile, TIFF_TYPE_UNDEFINED, params.ICC_Profile);
    if (!params.ImagingAnnot.empty()) ifd.WriteArrayOfByte(s, TiffTag::ImagingAnnotations, TIFF_TYPE_BYTE, params.ImagingAnnot);
    if (!params.PS_ImageResources.empty()) ifd.WriteArrayOfByte(s, TiffTag::PhotoshopImageResources, TIFF_TYPE_BYTE, params.PS_ImageResources);
    if (!params.PS_ImageSource.empty()) ifd.WriteArrayOfByte(s, TiffTag::PhotoshopImageSource, TIFF_TYPE_UNDEFINED, params.PS_ImageSource);
    if (quantizer && ctx.Photomet == tpPalette) {
        const std::vector<uint32_t>& pal = quantizer->Palette();
        const std::size_t n = pal.size();
        std::vector<uint16_t> map(3 * n);
        for (std::size_t i = 0; i < n; ++i) {
            map[i] = uint16_t(((pal[i] >> 16) & 255) * 257);
            map[n + i] = uint16_t(((pal[i] >> 8) & 255) * 257);
            map[2 * n + i] = uint16_t((pal[i] & 255) * 257);
        }
        ifd.WriteMultiShort(s, TiffTag::ColorMap, map);
    }
    check();

    // The directory, then the link that makes it part of the
    // file (written last, so a failed directory leaves the chain as it was).
    ifd.AlignEven(s);
    const uint64_t dirOffset = s.Position();
    ifd.ReorderTags();
    ifd.WriteDirectory(s, append ? at.oldLink : 0);
    check();
    const uint64_t dirEnd = s.Position();
    uint8_t link[8];
    if (append) {
        PutU32(link, uint32_t(dirOffset));
        s.Seek(at.linkField);
        ifd.WriteAll(s, link, 4);
    } else {
        link[0] = 'I';
        link[1] = 'I';
        link[2] = 42;
        link[3] = 0;
        PutU32(link + 4, uint32_t(dirOffset));
        s.Seek(start);
        ifd.WriteAll(s, link, 8);
    }
    check();
    s.Seek(dirEnd);
    return at.pages;
}
