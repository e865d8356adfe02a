/*
 * Implements the page bitmap. Allocate or AllocateForDecoder fixes the width, height, format and
 * 4-byte row stride, and every other member reaches pixels through Scanline at that stride. Pixel
 * planes come from AllocatePlane, which hands out 2 MB-aligned blocks from 4 MB on. FreePlane must
 * get the same byte count so it picks the release matching the allocation. The pixel accessors,
 * the grey test, the conversion and the comparison all read rows from the first byte up to the
 * row's pixel bytes and never use the padding.
 */
#include "TIEBitmap.h"

#include "RowSpread.h"

#include <sys/mman.h>

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

TIEBitmap::TIEBitmap(int width, int height, TIEPixelFormat format) { Allocate(width, height, format); }

std::size_t TIEBitmap::RowBytes() const
{
    if (FWidth <= 0) return 0;
    // Width 10 gives 2 bytes in 1-bit format (10 bits rounded up to whole bytes) and 30 bytes in
    // 24-bit format. The stride then rounds 30 up to 32.
    return FFormat == TIEPixelFormat::ie1g ? (std::size_t(FWidth) + 7) / 8 : std::size_t(FWidth) * 3;
}

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kHugePagesFrom = std::size_t(4) << 20;

} // namespace

void* TIEBitmap::AllocatePlane(std::size_t bytes)
{
    if (bytes < kHugePagesFrom) return ::operator new(bytes);
    // aligned_alloc is given a size that is a whole number of 2 MB blocks: a 5 MB plane takes 6
    // MB.
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(kHugePage, rounded);
    if (!p) throw std::bad_alloc();
    // A hint: where huge pages are off, nothing changes.
    ::madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

void TIEBitmap::FreePlane(void* p, std::size_t bytes) noexcept
{
    // The same 4 MB threshold as AllocatePlane chooses the matching release, so the caller must
    // pass the byte count it allocated.
    if (bytes < kHugePagesFrom)
        ::operator delete(p);
    else
        std::free(p);
}

void TIEBitmap::Allocate(int width, int height, TIEPixelFormat format)
{
    // A negative width or height makes the bitmap empty in both directions.
    if (width < 0 || height < 0) width = height = 0;
    FWidth = width;
    FHeight = height;
    FFormat = format;
    FRowLen = (RowBytes() + 3) & ~std::size_t(3);
    // assign fills every byte, padding included. 0xFF makes every 1-bit pixel white.
    FData.assign(FRowLen * std::size_t(height), format == TIEPixelFormat::ie1g ? 0xFF : 0x00);
    FAlpha.clear();
}

void TIEBitmap::AllocateForDecoder(int width, int height, TIEPixelFormat format)
{
    if (width < 0 || height < 0) width = height = 0;
    FWidth = width;
    FHeight = height;
    FFormat = format;
    FRowLen = (RowBytes() + 3) & ~std::size_t(3);
    FData.clear();
    FData.shrink_to_fit(); // the old page's memory goes before the new is taken
    // resize without a value goes through TNoFill's value-less construct, which leaves the pixel
    // bytes unwritten. Clearing and shrinking first releases the old plane, so the old and new
    // pages are never held at once.
    FData.resize(FRowLen * std::size_t(height));
    const std::size_t pad = FRowLen - RowBytes();
    if (pad)
        for (int y = 0; y < height; ++y) std::memset(Scanline(y) + RowBytes(), 0, pad);
    FAlpha.clear();
}

void TIEBitmap::CreateAlphaChannel() { FAlpha.assign(std::size_t(FWidth) * FHeight, 255); }

bool TIEBitmap::GetBit(int x, int y) const
{
    assert(FFormat == TIEPixelFormat::ie1g);
    // Pixel x is bit 7 - x % 8 of byte x / 8. x = 10 reads bit 5 (0x20) of byte 1.
    return (Scanline(y)[x >> 3] >> (7 - (x & 7))) & 1;
}

void TIEBitmap::SetBit(int x, int y, bool white)
{
    assert(FFormat == TIEPixelFormat::ie1g);
    uint8_t& b = Scanline(y)[x >> 3];
    const uint8_t m = uint8_t(0x80 >> (x & 7));
    b = white ? (b | m) : (b & ~m);
}

uint32_t TIEBitmap::GetRGB(int x, int y) const
{
    if (FFormat == TIEPixelFormat::ie1g) return GetBit(x, y) ? 0xFFFFFFu : 0u;
    const uint8_t* p = Scanline(y) + std::size_t(x) * 3;
    return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

void TIEBitmap::SetRGB(int x, int y, uint32_t rgb)
{
    assert(FFormat == TIEPixelFormat::ie24RGB);
    uint8_t* p = Scanline(y) + std::size_t(x) * 3;
    p[0] = uint8_t(rgb);
    p[1] = uint8_t(rgb >> 8);
    p[2] = uint8_t(rgb >> 16);
}

bool TIEBitmap::IsGrayScale() const
{
    if (FFormat == TIEPixelFormat::ie1g) return true;
    for (int y = 0; y < FHeight; ++y)
        if (!RowIsGrey(Scanline(y), FWidth)) return false;
    return true;
}

void TIEBitmap::ConvertTo24()
{
    if (FFormat == TIEPixelFormat::ie24RGB) return;
    // The new bitmap starts all black and has no alpha plane. Only DpiX and DpiY are copied over.
    TIEBitmap out(FWidth, FHeight, TIEPixelFormat::ie24RGB);
    for (int y = 0; y < FHeight; ++y) {
        const uint8_t* s = Scanline(y);
        uint8_t* d = out.Scanline(y);
        for (int x = 0; x < FWidth; ++x) {
            const uint8_t v = ((s[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
            d[0] = d[1] = d[2] = v;
            d += 3;
        }
    }
    out.DpiX = DpiX;
    out.DpiY = DpiY;
    *this = std::move(out);
}

bool TIEBitmap::operator==(const TIEBitmap& other) const
{
    if (FWidth != other.FWidth || FHeight != other.FHeight || FFormat != other.FFormat) return false;
    if (HasAlphaChannel() != other.HasAlphaChannel()) return false;
    // For 1-bit rows of width 10, one full byte is compared whole. In the next byte only the top 2
    // bits count (mask 0xC0), so the padding and stray bits never decide the result.
    const std::size_t full = FFormat == TIEPixelFormat::ie1g ? std::size_t(FWidth) / 8 : RowBytes();
    const int restBits = FFormat == TIEPixelFormat::ie1g ? FWidth % 8 : 0;
    const uint8_t mask = restBits ? uint8_t(0xFF << (8 - restBits)) : 0;
    for (int y = 0; y < FHeight; ++y) {
        const uint8_t* a = Scanline(y);
        const uint8_t* b = other.Scanline(y);
        if (std::memcmp(a, b, full) != 0) return false;
        if (restBits && ((a[full] ^ b[full]) & mask)) return false;
    }
    return FAlpha == other.FAlpha;
}
