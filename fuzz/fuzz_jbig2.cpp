// The JBIG2 encoder against an independent decoder: pages built from the
// input (a few small glyphs placed over and over, some with pixels flipped,
// on a background of specks or not), coded with the options the input picks,
// then decoded by jbig2dec's library, which must give back every page pixel
// for pixel without a warning. Glyphs repeated with small differences are
// what drives the encoder's classes, refinements and shared dictionaries.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Jbig2Encoder.h"

// Last: it defines the keyword inline away, which the C++ headers would
// trip over.
#include <jbig2.h>

namespace {

// Reads the input a byte at a time, zeros once it runs out.
class TReader {
public:
    TReader(const uint8_t* data, std::size_t size) : FData(data), FSize(size) {}
    unsigned Byte() { return FAt < FSize ? FData[FAt++] : 0; }
    bool More() const { return FAt < FSize; }

private:
    const uint8_t* FData;
    std::size_t FSize;
    std::size_t FAt = 0;
};

struct TPage {
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
    std::vector<uint8_t> bits; // 1 = black, rows from the most significant bit
    bool Get(int x, int y) const { return (bits[std::size_t(y) * stride + std::size_t(x >> 3)] >> (7 - (x & 7))) & 1; }
    void Flip(int x, int y)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            bits[std::size_t(y) * stride + std::size_t(x >> 3)] ^= uint8_t(0x80 >> (x & 7));
    }
    void Set(int x, int y)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            bits[std::size_t(y) * stride + std::size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    }
};

struct TGlyph {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // a byte per pixel
};

[[noreturn]] void Fail(const char* what, std::size_t page)
{
    std::fprintf(stderr, "page %zu: %s\n", page, what);
    std::abort();
}

void OnDecoderMessage(void* data, const char* msg, Jbig2Severity severity, uint32_t)
{
    if (severity >= JBIG2_SEVERITY_WARNING) {
        std::fprintf(stderr, "jbig2dec: %s\n", msg);
        *static_cast<bool*>(data) = true;
    }
}

// Decodes one page stream (with the globals, when there are any) and checks
// it against the page.
void ExpectDecodesTo(const std::vector<uint8_t>& globals, const std::vector<uint8_t>& stream, const TPage& page,
                     std::size_t index)
{
    bool complained = false;
    Jbig2GlobalCtx* global = nullptr;
    if (!globals.empty()) {
        Jbig2Ctx* g = jbig2_ctx_new(nullptr, JBIG2_OPTIONS_EMBEDDED, nullptr, OnDecoderMessage, &complained);
        jbig2_data_in(g, globals.data(), globals.size());
        global = jbig2_make_global_ctx(g);
    }
    Jbig2Ctx* ctx = jbig2_ctx_new(nullptr, JBIG2_OPTIONS_EMBEDDED, global, OnDecoderMessage, &complained);
    jbig2_data_in(ctx, stream.data(), stream.size());
    jbig2_complete_page(ctx);
    Jbig2Image* image = jbig2_page_out(ctx);
    bool same = image && int(image->width) == page.width && int(image->height) == page.height;
    for (int y = 0; same && y < page.height; ++y)
        for (int x = 0; same && x < page.width; ++x)
            same = bool((image->data[std::size_t(y) * image->stride + std::size_t(x >> 3)] >> (7 - (x & 7))) & 1) ==
                   page.Get(x, y);
    if (image)
        jbig2_release_page(ctx, image);
    jbig2_ctx_free(ctx);
    if (global)
        jbig2_global_ctx_free(global);
    if (complained)
        Fail("jbig2dec complained", index);
    if (!same)
        Fail("jbig2dec decodes other pixels", index);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    TReader in(data, size);
    const unsigned flags = in.Byte();
    TJbig2Encoder::TOptions options;
    options.symbols = !(flags & 1);
    options.refinementTemplate = (flags >> 1) & 1;
    options.keepSymbolCoding = flags & 4;
    const std::size_t pageCount = 1 + ((flags >> 3) & 3);
    options.matchPercent = 10 * int(1 + ((flags >> 5) & 3));
    const bool specks = flags & 0x80;

    std::vector<TPage> pages(pageCount);
    for (TPage& p : pages) {
        p.width = 1 + int(in.Byte() | (in.Byte() & 1) << 8); // 1 to 512
        p.height = 1 + int(in.Byte() % 200);
        p.stride = (std::size_t(p.width) + 7) / 8 + (in.Byte() & 3); // a stride longer than the row, too
        p.bits.assign(p.stride * std::size_t(p.height), 0);
    }
    std::vector<TGlyph> glyphs(1 + in.Byte() % 6);
    for (TGlyph& g : glyphs) {
        g.width = 1 + int(in.Byte() % 40);
        g.height = 1 + int(in.Byte() % 40);
        g.pixels.resize(std::size_t(g.width) * std::size_t(g.height));
        unsigned bits = 0;
        for (std::size_t i = 0; i < g.pixels.size(); ++i) {
            if (i % 8 == 0)
                bits = in.Byte();
            g.pixels[i] = (bits >> (i % 8)) & 1;
        }
    }
    if (specks) {
        uint32_t seed = in.Byte() | in.Byte() << 8;
        for (TPage& p : pages)
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x) {
                    seed = seed * 1103515245u + 12345u;
                    if ((seed >> 16) % 61 == 0)
                        p.Set(x, y);
                }
    }
    // Placements: glyph, page, position, and up to three flipped pixels.
    while (in.More()) {
        const TGlyph& g = glyphs[in.Byte() % glyphs.size()];
        TPage& p = pages[in.Byte() % pages.size()];
        const int left = int(in.Byte() | in.Byte() << 8) % (p.width + 8) - 4;
        const int top = int(in.Byte()) % (p.height + 8) - 4;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                if (g.pixels[std::size_t(y) * std::size_t(g.width) + std::size_t(x)])
                    p.Set(left + x, top + y);
        for (unsigned flips = in.Byte() % 4; flips > 0; --flips) {
            const unsigned at = in.Byte();
            p.Flip(left + int(at % unsigned(g.width + 2)) - 1, top + int(at / 7 % unsigned(g.height + 2)) - 1);
        }
    }

    TJbig2Encoder encoder(options);
    for (const TPage& p : pages)
        encoder.AddPage(p.width, p.height, p.bits.data(), p.stride);
    const TJbig2Output out = encoder.Finish();
    if (out.pages.size() != pages.size())
        Fail("a page stream is missing", 0);
    for (std::size_t i = 0; i < pages.size(); ++i)
        ExpectDecodesTo(out.globals, out.pages[i], pages[i], i);
    return 0;
}
