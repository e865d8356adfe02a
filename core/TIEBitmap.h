#pragma once
// The page bitmap shared by the image operations and the PDF and TIFF writers.
//
// Pixel formats:
//  - ie1g:    1 bit per pixel, 0 = black, 1 = white; a row holds its pixels
//             from the most significant bit of its first byte.
//  - ie24RGB: 24 bits per pixel stored blue, green, red.
// Row 0 is the top row. Rows are padded to a multiple of 4 bytes (RowLen);
// the padding bytes and the bits past the width in the last byte of a 1-bit
// row hold no pixels: readers must not rely on them, and operator== ignores
// them. An optional 8-bit alpha plane (255 = opaque) may accompany a 24-bit
// bitmap. DpiX/DpiY are the resolution the page came with (0 = unknown).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

enum class TIEPixelFormat { ie1g, ie24RGB };

class TIEBitmap {
public:
    TIEBitmap() = default;
    TIEBitmap(int width, int height, TIEPixelFormat format);

    // Reallocates; 1-bit pixels start white, 24-bit pixels start black.
    void Allocate(int width, int height, TIEPixelFormat format);
    // Reallocates for a decoder that writes every pixel byte of every row
    // itself: the pixel bytes are left as the allocator gives them (no pass
    // over the whole page first), only the row padding is zeroed.
    void AllocateForDecoder(int width, int height, TIEPixelFormat format);
    void Clear() { Allocate(0, 0, FFormat); }

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    TIEPixelFormat PixelFormat() const { return FFormat; }
    bool IsEmpty() const { return FWidth <= 0 || FHeight <= 0; }
    // Bytes holding the pixels of one row (without padding).
    std::size_t RowBytes() const;
    // Distance between the starts of two rows (padded to 4 bytes).
    std::size_t RowLen() const { return FRowLen; }

    uint8_t* Scanline(int row) { return FData.data() + std::size_t(row) * FRowLen; }
    const uint8_t* Scanline(int row) const { return FData.data() + std::size_t(row) * FRowLen; }
    uint8_t* Bits() { return FData.data(); }
    const uint8_t* Bits() const { return FData.data(); }

    bool HasAlphaChannel() const { return !FAlpha.empty(); }
    // Creates an all-opaque alpha plane (row length = width).
    void CreateAlphaChannel();
    void RemoveAlphaChannel() { FAlpha.clear(); FAlpha.shrink_to_fit(); }
    uint8_t* AlphaScanline(int row) { return FAlpha.data() + std::size_t(row) * FWidth; }
    const uint8_t* AlphaScanline(int row) const { return FAlpha.data() + std::size_t(row) * FWidth; }

    // Pixel access for tests and slow paths.
    bool GetBit(int x, int y) const;             // 1-bit: true = white
    void SetBit(int x, int y, bool white);
    // 24-bit: returns 0xRRGGBB; 1-bit: 0xFFFFFF or 0.
    uint32_t GetRGB(int x, int y) const;
    void SetRGB(int x, int y, uint32_t rgb);     // 24-bit only

    // True when every pixel has equal red, green and blue (1-bit: always).
    bool IsGrayScale() const;
    // Converts in place: 1-bit to 24-bit (black/white) keeps the pixels.
    void ConvertTo24();

    bool operator==(const TIEBitmap& other) const;

    int DpiX = 0;
    int DpiY = 0;

private:
    int FWidth = 0;
    int FHeight = 0;
    TIEPixelFormat FFormat = TIEPixelFormat::ie24RGB;
    std::size_t FRowLen = 0;
    // Pixel planes of several megabytes (a scanned page) are asked for in
    // huge pages where the system offers them: a 300 dpi colour page is
    // about 4,000 page faults in 4 KB pages and a handful in 2 MB ones, and
    // the kernel clears the same bytes either way.
    static void* AllocatePlane(std::size_t bytes);
    static void FreePlane(void* p, std::size_t bytes) noexcept;

    // An allocator that leaves bytes alone when the vector grows without a
    // value (resize(n)); assign(n, v) still fills.
    template <class T>
    struct TNoFill : std::allocator<T> {
        template <class U>
        struct rebind {
            using other = TNoFill<U>;
        };
        TNoFill() = default;
        template <class U>
        TNoFill(const TNoFill<U>&) noexcept {}
        T* allocate(std::size_t n) { return static_cast<T*>(AllocatePlane(n * sizeof(T))); }
        void deallocate(T* p, std::size_t n) noexcept { FreePlane(p, n * sizeof(T)); }
        template <class U>
        void construct(U* p) noexcept
        {
            ::new (static_cast<void*>(p)) U;
        }
        template <class U, class... A>
        void construct(U* p, A&&... a)
        {
            ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
        }
    };
    std::vector<uint8_t, TNoFill<uint8_t>> FData;
    std::vector<uint8_t> FAlpha;
};
