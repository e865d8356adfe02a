#include "ColorConversion.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define VELMARO_SSSE3_ROWS 1
#endif

namespace {

// L = S div 100 for the sum S = 21 red + 71 green + 8 blue, at most 25500.
// The division is a multiply and a shift, exact over that whole range.
constexpr uint32_t kDiv100Mul = 5243;
constexpr int kDiv100Shift = 19;
constexpr uint32_t kMaxSum = 100 * 255;
static_assert(
    [] {
        for (uint32_t s = 0; s <= kMaxSum; ++s)
            if ((s * kDiv100Mul) >> kDiv100Shift != s / 100) return false;
        return true;
    }(),
    "the multiply-shift must divide every luminance sum by 100 exactly");
// The vector rows hold S in signed 16-bit lanes.
static_assert(kMaxSum + 100 <= 32767);

inline uint32_t LumaSum(const uint8_t* p) { return 8u * p[0] + 71u * p[1] + 21u * p[2]; }

// Pixels [from, width) of a blue, green, red row: the packed 1-bit row, the
// pixel x at bit 7 - x % 8 of byte x / 8; `from` is a multiple of 8. The bits
// past the width are left 0.
void BlackWhiteTail(const uint8_t* p, int from, int width, uint32_t limit, uint8_t* d)
{
    for (int x = from; x < width; x += 8) {
        const int n = std::min(8, width - x);
        uint32_t byte = 0;
        for (int i = 0; i < n; ++i) byte |= uint32_t(LumaSum(p + 3 * (x + i)) >= limit) << (7 - i);
        d[x / 8] = uint8_t(byte);
    }
}

void GreyTail(uint8_t* p, int from, int width)
{
    for (int x = from; x < width; ++x) {
        uint8_t* q = p + 3 * x;
        q[0] = q[1] = q[2] = uint8_t((LumaSum(q) * kDiv100Mul) >> kDiv100Shift);
    }
}

#ifdef VELMARO_SSSE3_ROWS
// Sixteen pixels at a time: three 16-byte loads split into their blue,
// green and red bytes, the sums in two vectors of eight 16-bit lanes.
struct TSums16 {
    __m128i Lo, Hi;
};

__attribute__((target("ssse3"))) inline TSums16 Sums16(const uint8_t* p)
{
    const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i c1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i c2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    const char z = -1;
    // Byte 3k + c of the 48 holds channel c of pixel k.
    const __m128i b = _mm_or_si128(
        _mm_or_si128(_mm_shuffle_epi8(c0, _mm_setr_epi8(0, 3, 6, 9, 12, 15, z, z, z, z, z, z, z, z, z, z)),
                     _mm_shuffle_epi8(c1, _mm_setr_epi8(z, z, z, z, z, z, 2, 5, 8, 11, 14, z, z, z, z, z))),
        _mm_shuffle_epi8(c2, _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, z, 1, 4, 7, 10, 13)));
    const __m128i g = _mm_or_si128(
        _mm_or_si128(_mm_shuffle_epi8(c0, _mm_setr_epi8(1, 4, 7, 10, 13, z, z, z, z, z, z, z, z, z, z, z)),
                     _mm_shuffle_epi8(c1, _mm_setr_epi8(z, z, z, z, z, 0, 3, 6, 9, 12, 15, z, z, z, z, z))),
        _mm_shuffle_epi8(c2, _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, z, 2, 5, 8, 11, 14)));
    const __m128i r = _mm_or_si128(
        _mm_or_si128(_mm_shuffle_epi8(c0, _mm_setr_epi8(2, 5, 8, 11, 14, z, z, z, z, z, z, z, z, z, z, z)),
                     _mm_shuffle_epi8(c1, _mm_setr_epi8(z, z, z, z, z, 1, 4, 7, 10, 13, z, z, z, z, z, z))),
        _mm_shuffle_epi8(c2, _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, 0, 3, 6, 9, 12, 15)));
    const __m128i zero = _mm_setzero_si128();
    const __m128i k71 = _mm_set1_epi16(71), k21 = _mm_set1_epi16(21);
    auto sum = [&](__m128i bb, __m128i gg, __m128i rr) {
        return _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(bb, 3), _mm_mullo_epi16(gg, k71)), _mm_mullo_epi16(rr, k21));
    };
    return {sum(_mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(g, zero), _mm_unpacklo_epi8(r, zero)),
            sum(_mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(g, zero), _mm_unpackhi_epi8(r, zero))};
}

__attribute__((target("ssse3"))) void BlackWhiteRow(const uint8_t* p, int width, uint32_t limit, uint8_t* d)
{
    // S >= limit as S > limit - 1, in signed lanes (limit - 1 >= -1).
    const __m128i below = _mm_set1_epi16(int16_t(int(limit) - 1));
    // Pixel 0 of each group of eight to the last byte, so that the mask puts it in bit 7.
    const __m128i reverse = _mm_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const TSums16 s = Sums16(p + 3 * x);
        const __m128i white =
            _mm_packs_epi16(_mm_cmpgt_epi16(s.Lo, below), _mm_cmpgt_epi16(s.Hi, below)); // 0xFF or 0
        const int bits = _mm_movemask_epi8(_mm_shuffle_epi8(white, reverse));
        d[x / 8] = uint8_t(bits);
        d[x / 8 + 1] = uint8_t(bits >> 8);
    }
    BlackWhiteTail(p, x, width, limit, d);
}

__attribute__((target("ssse3"))) void GreyRow(uint8_t* p, int width)
{
    const __m128i mul = _mm_set1_epi16(int16_t(kDiv100Mul));
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        uint8_t* q = p + 3 * x;
        const TSums16 s = Sums16(q);
        // (S * 5243) >> 19 as the high half of the product, shifted by 3.
        const __m128i lo = _mm_srli_epi16(_mm_mulhi_epu16(s.Lo, mul), kDiv100Shift - 16);
        const __m128i hi = _mm_srli_epi16(_mm_mulhi_epu16(s.Hi, mul), kDiv100Shift - 16);
        const __m128i l = _mm_packus_epi16(lo, hi);
        // Each level three times: byte j of the 48 takes level j / 3.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q),
                         _mm_shuffle_epi8(l, _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 16),
                         _mm_shuffle_epi8(l, _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 32),
                         _mm_shuffle_epi8(l, _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15)));
    }
    GreyTail(p, x, width);
}

bool HaveSsse3()
{
    static const bool have = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return have;
}
#endif

void ConvertBlackWhiteRow(const uint8_t* p, int width, uint32_t limit, uint8_t* d)
{
#ifdef VELMARO_SSSE3_ROWS
    if (HaveSsse3()) return BlackWhiteRow(p, width, limit, d);
#endif
    BlackWhiteTail(p, 0, width, limit, d);
}

void ConvertGreyRow(uint8_t* p, int width)
{
#ifdef VELMARO_SSSE3_ROWS
    if (HaveSsse3()) return GreyRow(p, width);
#endif
    GreyTail(p, 0, width);
}

} // namespace

void ConvertToGrey(TIEBitmap& bitmap)
{
    const bool bilevel = bitmap.PixelFormat() == TIEPixelFormat::ie1g;
    bitmap.ConvertTo24();
    // Black and white are their own grey levels (0 and 255).
    if (bilevel) return;
    for (int y = 0; y < bitmap.Height(); ++y) ConvertGreyRow(bitmap.Scanline(y), bitmap.Width());
}

void ConvertToBlackWhite(TIEBitmap& bitmap, int threshold)
{
    if (bitmap.PixelFormat() == TIEPixelFormat::ie1g) return;
    // L >= T exactly when 21r + 71g + 8b >= 100 T, since the division only
    // drops the fraction; a threshold above 255 makes every pixel black.
    const uint32_t limit = uint32_t(std::clamp(threshold, 0, 256) * 100);
    TIEBitmap out(bitmap.Width(), bitmap.Height(), TIEPixelFormat::ie1g);
    out.DpiX = bitmap.DpiX;
    out.DpiY = bitmap.DpiY;
    for (int y = 0; y < bitmap.Height(); ++y) ConvertBlackWhiteRow(bitmap.Scanline(y), bitmap.Width(), limit, out.Scanline(y));
    bitmap = std::move(out);
}
