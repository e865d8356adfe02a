#include "RowSpread.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

void SpreadPlain(const uint8_t* grey, uint8_t* bgr, int from, int width)
{
    for (int x = from; x < width; ++x) bgr[3 * x] = bgr[3 * x + 1] = bgr[3 * x + 2] = grey[x];
}

void GatherPlain(const uint8_t* bgr, uint8_t* grey, int from, int width)
{
    for (int x = from; x < width; ++x) grey[x] = bgr[3 * x + 1];
}

bool IsGreyPlain(const uint8_t* bgr, int from, int width)
{
    unsigned diff = 0;
    for (int x = from; x < width; ++x) diff |= unsigned(bgr[3 * x] ^ bgr[3 * x + 1]) | (bgr[3 * x + 1] ^ bgr[3 * x + 2]);
    return diff == 0;
}

void SwapPlain(const uint8_t* src, uint8_t* dst, int from, int width)
{
    for (int x = from; x < width; ++x) {
        const uint8_t blue = src[3 * x], green = src[3 * x + 1], red = src[3 * x + 2];
        dst[3 * x] = red;
        dst[3 * x + 1] = green;
        dst[3 * x + 2] = blue;
    }
}

void PackGreenPlain(const uint8_t* bgr, uint8_t* packed, int from, int width)
{
    for (int x = from; x + 1 < width; x += 2) packed[x / 2] = uint8_t((bgr[3 * x + 1] & 0xF0) | bgr[3 * x + 4] >> 4);
    if (width & 1) packed[width / 2] = uint8_t(bgr[3 * (width - 1) + 1] & 0xF0);
}

#if defined(__x86_64__) || defined(__i386__)
// Byte j of the 48 written takes level j / 3.
__attribute__((target("ssse3"))) void SpreadSsse3(const uint8_t* grey, uint8_t* bgr, int width)
{
    const __m128i m0 = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i m1 = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i m2 = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + x));
        __m128i* q = reinterpret_cast<__m128i*>(bgr + 3 * x);
        _mm_storeu_si128(q, _mm_shuffle_epi8(g, m0));
        _mm_storeu_si128(q + 1, _mm_shuffle_epi8(g, m1));
        _mm_storeu_si128(q + 2, _mm_shuffle_epi8(g, m2));
    }
    SpreadPlain(grey, bgr, x, width);
}

// The green bytes of the sixteen pixels at bgr (offsets 1, 4, ..., 46 of
// 48), picked from the three sixteen-byte pieces and joined; -1 leaves a
// zero.
__attribute__((target("ssse3"))) inline __m128i Greens(const uint8_t* bgr)
{
    const __m128i m0 = _mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i m1 = _mm_setr_epi8(-1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1);
    const __m128i m2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14);
    const __m128i* q = reinterpret_cast<const __m128i*>(bgr);
    const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(q), m0);
    const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(q + 1), m1);
    const __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(q + 2), m2);
    return _mm_or_si128(_mm_or_si128(a, b), c);
}

__attribute__((target("ssse3"))) void GatherSsse3(const uint8_t* bgr, uint8_t* grey, int width)
{
    int x = 0;
    for (; x + 16 <= width; x += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(grey + x), Greens(bgr + 3 * x));
    GatherPlain(bgr, grey, x, width);
}

// Two neighbours as one little-endian word: the first level's high half
// stays where it is, the second's moves down to the low four bits; the
// words' low bytes are then packed side by side (SSE2, every x86-64).
__attribute__((target("sse2"))) inline __m128i NibblePairs(__m128i a, __m128i b)
{
    const __m128i high = _mm_set1_epi16(0x00F0);
    const __m128i pa = _mm_or_si128(_mm_and_si128(a, high), _mm_srli_epi16(a, 12));
    const __m128i pb = _mm_or_si128(_mm_and_si128(b, high), _mm_srli_epi16(b, 12));
    return _mm_packus_epi16(pa, pb);
}

// Thirty-two pixels a step: their green bytes joined in two registers, then
// packed two to a byte, without storing the levels in between.
__attribute__((target("ssse3"))) void PackGreenSsse3(const uint8_t* bgr, uint8_t* packed, int width)
{
    int x = 0;
    for (; x + 32 <= width; x += 32)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(packed + x / 2),
                         NibblePairs(Greens(bgr + 3 * x), Greens(bgr + 3 * x + 48)));
    PackGreenPlain(bgr, packed, x, width);
}

// Five pixels a step: sixteen bytes are loaded and stored, the last of them
// unchanged, so it is written again (with its own value) by the next step
// and the row may be swapped in place.
__attribute__((target("ssse3"))) void SwapSsse3(const uint8_t* src, uint8_t* dst, int width)
{
    const __m128i m = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    int x = 0;
    for (; x + 6 <= width; x += 5) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * x), _mm_shuffle_epi8(v, m));
    }
    SwapPlain(src, dst, x, width);
}

// A pixel is grey when its byte equals the next one at its blue and green
// offsets: the 48 bytes of sixteen pixels are compared with the same bytes
// one further on, and only those offsets are kept (the pattern repeats
// every three bytes, so each sixteen-byte piece has its own mask).
__attribute__((target("ssse3"))) bool IsGreySsse3(const uint8_t* bgr, int width)
{
    const __m128i k0 = _mm_setr_epi8(-1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1);
    const __m128i k1 = _mm_setr_epi8(-1, 0, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1);
    const __m128i k2 = _mm_setr_epi8(0, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1, 0);
    int x = 0;
    // The last of the 48 bytes is compared with the byte after them, so the
    // loop stops one pixel early and leaves it to the plain loop.
    for (; x + 17 <= width; x += 16) {
        const uint8_t* p = bgr + 3 * x;
        __m128i ne = _mm_setzero_si128();
        for (int i = 0; i < 3; ++i) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i + 1));
            const __m128i keep = i == 0 ? k0 : i == 1 ? k1 : k2;
            ne = _mm_or_si128(ne, _mm_andnot_si128(_mm_cmpeq_epi8(a, b), keep));
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(ne, _mm_setzero_si128())) != 0xFFFF) return false;
    }
    return IsGreyPlain(bgr, x, width);
}

const bool kHaveSsse3 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
}();
#endif

} // namespace

void SpreadGreyRow(const uint8_t* grey, uint8_t* bgr, int width)
{
#if defined(__x86_64__) || defined(__i386__)
    if (kHaveSsse3) return SpreadSsse3(grey, bgr, width);
#endif
    SpreadPlain(grey, bgr, 0, width);
}

void GatherGreyRow(const uint8_t* bgr, uint8_t* grey, int width)
{
#if defined(__x86_64__) || defined(__i386__)
    if (kHaveSsse3) return GatherSsse3(bgr, grey, width);
#endif
    GatherPlain(bgr, grey, 0, width);
}

bool RowIsGrey(const uint8_t* bgr, int width)
{
#if defined(__x86_64__) || defined(__i386__)
    if (kHaveSsse3) return IsGreySsse3(bgr, width);
#endif
    return IsGreyPlain(bgr, 0, width);
}

void PackGreenNibbles(const uint8_t* bgr, uint8_t* packed, int width)
{
#if defined(__x86_64__) || defined(__i386__)
    if (kHaveSsse3) return PackGreenSsse3(bgr, packed, width);
#endif
    PackGreenPlain(bgr, packed, 0, width);
}

void SwapRedBlue(const uint8_t* src, uint8_t* dst, int width)
{
#if defined(__x86_64__) || defined(__i386__)
    if (kHaveSsse3) return SwapSsse3(src, dst, width);
#endif
    SwapPlain(src, dst, 0, width);
}
