#include "ColorConversion.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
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
// The vector rows hold S in signed 16-bit lanes, and form it as green and
// red weighted in one step plus blue shifted left by 3.
static_assert(kMaxSum + 100 <= 32767);
static_assert(LuminanceSum(255, 255, 255) == kMaxSum && kLuminanceBlue == 8);

inline uint32_t LumaSum(const uint8_t* p) { return LuminanceSum(p[2], p[1], p[0]); }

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
// The vector rows take sixteen pixels (48 bytes, three 16-byte chunks) per
// 128-bit lane. Byte shuffles regroup them: for the pixels 8h to 8h + 7,
// green and red side by side in each 16-bit lane (multiplied by 71 and 21
// and added in one step), and blue alone in the low byte of each 16-bit lane.
// A shuffle index with the top bit set gives 0.
struct TShuffle {
    alignas(32) int8_t Index[32]; // the same 16 bytes for both lanes of a 256-bit register
};

// Byte `byte` of the 48 as seen from chunk `chunk`, or 0 when it lies elsewhere.
constexpr int8_t From(int chunk, int byte) { return byte / 16 == chunk ? int8_t(byte % 16) : int8_t(-128); }

constexpr TShuffle GreenRed(int half, int chunk)
{
    TShuffle m{};
    for (int i = 0; i < 16; ++i) m.Index[i] = m.Index[i + 16] = From(chunk, 3 * (8 * half + i / 2) + 1 + i % 2);
    return m;
}

constexpr TShuffle Blue(int half, int chunk)
{
    TShuffle m{};
    for (int i = 0; i < 16; ++i)
        m.Index[i] = m.Index[i + 16] = i % 2 ? int8_t(-128) : From(chunk, 3 * (8 * half + i / 2));
    return m;
}

// Grey rows: byte i of output chunk `chunk` is the level of pixel (16 chunk + i) / 3.
constexpr TShuffle Spread(int chunk)
{
    TShuffle m{};
    for (int i = 0; i < 16; ++i) m.Index[i] = m.Index[i + 16] = int8_t((16 * chunk + i) / 3);
    return m;
}

// Pixel 0 of each group of eight to the last byte, so that the mask of the
// bytes puts it in bit 7.
constexpr TShuffle Reverse()
{
    TShuffle m{};
    for (int i = 0; i < 16; ++i) m.Index[i] = m.Index[i + 16] = int8_t(i / 8 * 8 + 7 - i % 8);
    return m;
}

// Pixels 0-7 lie in chunks 0 and 1, pixels 8-15 in chunks 1 and 2.
constexpr TShuffle kGreenRed0a = GreenRed(0, 0), kGreenRed0b = GreenRed(0, 1);
constexpr TShuffle kGreenRed1b = GreenRed(1, 1), kGreenRed1c = GreenRed(1, 2);
constexpr TShuffle kBlue0a = Blue(0, 0), kBlue0b = Blue(0, 1);
constexpr TShuffle kBlue1b = Blue(1, 1), kBlue1c = Blue(1, 2);
constexpr TShuffle kSpread0 = Spread(0), kSpread1 = Spread(1), kSpread2 = Spread(2);
constexpr TShuffle kReverse = Reverse();
constexpr TShuffle kWeights = [] {
    TShuffle m{};
    for (int i = 0; i < 32; ++i) m.Index[i] = int8_t(i % 2 ? kLuminanceRed : kLuminanceGreen);
    return m;
}();

// The sums of pixels 0-7 and 8-15 of each lane.
struct TSums128 {
    __m128i Lo, Hi;
};
struct TSums256 {
    __m256i Lo, Hi;
};

__attribute__((target("ssse3"))) inline __m128i Mask128(const TShuffle& m)
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(m.Index));
}

// The eight sums of one half, from the two chunks `a` and `b` it lies in.
__attribute__((target("ssse3"))) inline __m128i Half128(__m128i a, __m128i b, const TShuffle& gra,
                                                        const TShuffle& grb, const TShuffle& ba, const TShuffle& bb)
{
    const __m128i gr = _mm_or_si128(_mm_shuffle_epi8(a, Mask128(gra)), _mm_shuffle_epi8(b, Mask128(grb)));
    const __m128i blue = _mm_or_si128(_mm_shuffle_epi8(a, Mask128(ba)), _mm_shuffle_epi8(b, Mask128(bb)));
    return _mm_add_epi16(_mm_maddubs_epi16(gr, Mask128(kWeights)), _mm_slli_epi16(blue, 3));
}

__attribute__((target("ssse3"))) inline TSums128 Sums(__m128i c0, __m128i c1, __m128i c2)
{
    return {Half128(c0, c1, kGreenRed0a, kGreenRed0b, kBlue0a, kBlue0b),
            Half128(c1, c2, kGreenRed1b, kGreenRed1c, kBlue1b, kBlue1c)};
}

__attribute__((target("avx2"))) inline __m256i Mask256(const TShuffle& m)
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(m.Index));
}

__attribute__((target("avx2"))) inline __m256i Half256(__m256i a, __m256i b, const TShuffle& gra,
                                                       const TShuffle& grb, const TShuffle& ba, const TShuffle& bb)
{
    const __m256i gr = _mm256_or_si256(_mm256_shuffle_epi8(a, Mask256(gra)), _mm256_shuffle_epi8(b, Mask256(grb)));
    const __m256i blue = _mm256_or_si256(_mm256_shuffle_epi8(a, Mask256(ba)), _mm256_shuffle_epi8(b, Mask256(bb)));
    return _mm256_add_epi16(_mm256_maddubs_epi16(gr, Mask256(kWeights)), _mm256_slli_epi16(blue, 3));
}

__attribute__((target("avx2"))) inline TSums256 Sums(__m256i c0, __m256i c1, __m256i c2)
{
    return {Half256(c0, c1, kGreenRed0a, kGreenRed0b, kBlue0a, kBlue0b),
            Half256(c1, c2, kGreenRed1b, kGreenRed1c, kBlue1b, kBlue1c)};
}

__attribute__((target("ssse3"))) inline __m128i Load128(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Chunk `chunk` of pixels 0-15 in the low lane, of pixels 16-31 in the high one.
__attribute__((target("avx2"))) inline __m256i Load256(const uint8_t* p, int chunk)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(Load128(p + 16 * chunk)), Load128(p + 48 + 16 * chunk), 1);
}

// S >= limit is tested as S > limit - 1 in signed lanes (limit - 1 >= -1).
__attribute__((target("ssse3"))) void BlackWhiteRowSsse3(const uint8_t* p, int width, uint32_t limit, uint8_t* d)
{
    const __m128i below = _mm_set1_epi16(int16_t(int(limit) - 1));
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const uint8_t* q = p + 3 * x;
        const TSums128 s = Sums(Load128(q), Load128(q + 16), Load128(q + 32));
        const __m128i white = _mm_packs_epi16(_mm_cmpgt_epi16(s.Lo, below), _mm_cmpgt_epi16(s.Hi, below));
        const int bits = _mm_movemask_epi8(_mm_shuffle_epi8(white, Mask128(kReverse)));
        d[x / 8] = uint8_t(bits);
        d[x / 8 + 1] = uint8_t(bits >> 8);
    }
    BlackWhiteTail(p, x, width, limit, d);
}

__attribute__((target("avx2"))) void BlackWhiteRowAvx2(const uint8_t* p, int width, uint32_t limit, uint8_t* d)
{
    const __m256i below = _mm256_set1_epi16(int16_t(int(limit) - 1));
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const uint8_t* q = p + 3 * x;
        const TSums256 s = Sums(Load256(q, 0), Load256(q, 1), Load256(q, 2));
        const __m256i white = _mm256_packs_epi16(_mm256_cmpgt_epi16(s.Lo, below), _mm256_cmpgt_epi16(s.Hi, below));
        const uint32_t bits = uint32_t(_mm256_movemask_epi8(_mm256_shuffle_epi8(white, Mask256(kReverse))));
        for (int i = 0; i < 4; ++i) d[x / 8 + i] = uint8_t(bits >> (8 * i));
    }
    BlackWhiteTail(p, x, width, limit, d);
}

// L = (S * 5243) >> 19: the high half of the product, shifted by 3.
__attribute__((target("ssse3"))) void GreyRowSsse3(uint8_t* p, int width)
{
    const __m128i mul = _mm_set1_epi16(int16_t(kDiv100Mul));
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        uint8_t* q = p + 3 * x;
        const TSums128 s = Sums(Load128(q), Load128(q + 16), Load128(q + 32));
        const __m128i l = _mm_packus_epi16(_mm_srli_epi16(_mm_mulhi_epu16(s.Lo, mul), kDiv100Shift - 16),
                                           _mm_srli_epi16(_mm_mulhi_epu16(s.Hi, mul), kDiv100Shift - 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_shuffle_epi8(l, Mask128(kSpread0)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 16), _mm_shuffle_epi8(l, Mask128(kSpread1)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 32), _mm_shuffle_epi8(l, Mask128(kSpread2)));
    }
    GreyTail(p, x, width);
}

__attribute__((target("avx2"))) void GreyRowAvx2(uint8_t* p, int width)
{
    const __m256i mul = _mm256_set1_epi16(int16_t(kDiv100Mul));
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        uint8_t* q = p + 3 * x;
        const TSums256 s = Sums(Load256(q, 0), Load256(q, 1), Load256(q, 2));
        const __m256i l =
            _mm256_packus_epi16(_mm256_srli_epi16(_mm256_mulhi_epu16(s.Lo, mul), kDiv100Shift - 16),
                                _mm256_srli_epi16(_mm256_mulhi_epu16(s.Hi, mul), kDiv100Shift - 16));
        const TShuffle* spread[3] = {&kSpread0, &kSpread1, &kSpread2};
        for (int c = 0; c < 3; ++c) {
            const __m256i v = _mm256_shuffle_epi8(l, Mask256(*spread[c]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 16 * c), _mm256_castsi256_si128(v));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 48 + 16 * c), _mm256_extracti128_si256(v, 1));
        }
    }
    GreyTail(p, x, width);
}

enum class TRows { Plain, Ssse3, Avx2 };

TRows RowKind()
{
    // VELMARO_PIXEL_ROWS=plain or ssse3 holds the rows to a narrower path,
    // so that the tests check those paths on machines with wider ones too.
    static const TRows kind = [] {
        __builtin_cpu_init();
        const char* cap = std::getenv("VELMARO_PIXEL_ROWS");
        const std::string limit = cap ? cap : "";
        if (limit == "plain") return TRows::Plain;
        if (__builtin_cpu_supports("avx2") && limit != "ssse3") return TRows::Avx2;
        if (__builtin_cpu_supports("ssse3")) return TRows::Ssse3;
        return TRows::Plain;
    }();
    return kind;
}
#endif

void ConvertBlackWhiteRow(const uint8_t* p, int width, uint32_t limit, uint8_t* d)
{
#ifdef VELMARO_SSSE3_ROWS
    switch (RowKind()) {
    case TRows::Avx2:
        return BlackWhiteRowAvx2(p, width, limit, d);
    case TRows::Ssse3:
        return BlackWhiteRowSsse3(p, width, limit, d);
    case TRows::Plain:
        break;
    }
#endif
    BlackWhiteTail(p, 0, width, limit, d);
}

void ConvertGreyRow(uint8_t* p, int width)
{
#ifdef VELMARO_SSSE3_ROWS
    switch (RowKind()) {
    case TRows::Avx2:
        return GreyRowAvx2(p, width);
    case TRows::Ssse3:
        return GreyRowSsse3(p, width);
    case TRows::Plain:
        break;
    }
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
