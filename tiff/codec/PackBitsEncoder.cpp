#include "PackBitsEncoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "TStream.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

inline uint64_t Load64(const uint8_t* p)
{
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// Length of the run of bytes equal to p[0], at most `limit`, compared 16 and
// then 8 bytes at a time.
inline std::size_t RunLength(const uint8_t* p, std::size_t limit)
{
    std::size_t r = 1;
#if defined(__SSE2__)
    const __m128i pat = _mm_set1_epi8(char(p[0]));
    while (r + 16 <= limit) {
        const int eq = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + r)), pat));
        if (eq != 0xFFFF)
            return r + std::size_t(__builtin_ctz(~unsigned(eq)));
        r += 16;
    }
#endif
    const uint64_t pattern = uint64_t(p[0]) * 0x0101010101010101ull;
    while (r + 8 <= limit) {
        const uint64_t diff = Load64(p + r) ^ pattern;
        if (diff) {
            // The first differing byte in memory order.
            if constexpr (kLittleEndian)
                return r + std::size_t(__builtin_ctzll(diff) >> 3);
            else
                return r + std::size_t(__builtin_clzll(diff) >> 3);
        }
        r += 8;
    }
    while (r < limit && p[r] == p[0])
        ++r;
    return r;
}

inline bool FourEqual(const uint8_t* p)
{
    return p[0] == p[1] && p[0] == p[2] && p[0] == p[3];
}

// The first position q >= p where four equal bytes start, or n when there is
// none. Eight bytes are examined at once: a zero byte of x ^ (x >> 8) marks
// two equal neighbours, and three such marks in a row mark four equal bytes.
std::size_t NextRunStart(const uint8_t* row, std::size_t p, std::size_t n)
{
#if defined(__SSE2__)
    // Sixteen start positions at once: bytes equal to their next, second
    // next and third next neighbour.
    while (p + 19 <= n) {
        const auto at = [&](std::size_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + p + k)); };
        const __m128i a = at(0), b = at(1), c = at(2), d = at(3);
        const int starts = _mm_movemask_epi8(
            _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(a, b), _mm_cmpeq_epi8(b, c)), _mm_cmpeq_epi8(c, d)));
        if (starts)
            return p + std::size_t(__builtin_ctz(unsigned(starts)));
        p += 16;
    }
#endif
    if constexpr (kLittleEndian) {
        constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
        constexpr uint64_t starts = 0x0000008080808080ull; // runs starting at bytes 0..4 lie inside the word
        while (p + 8 <= n) {
            const uint64_t x = Load64(row + p);
            const uint64_t d = x ^ (x >> 8);
            const uint64_t zero = ~(((d & low7) + low7) | d | low7); // 0x80 where a byte of d is 0
            const uint64_t run = zero & (zero >> 8) & (zero >> 16) & starts;
            if (run)
                return p + std::size_t(__builtin_ctzll(run) >> 3);
            p += 5;
        }
    }
    for (; p + 4 <= n; ++p)
        if (FourEqual(row + p))
            return p;
    return n;
}

} // namespace

void PackBitsEncodeRow(const uint8_t* row, std::size_t length, TStream& stream, bool* abort)
{
    if (!row || length == 0)
        return;
    // Worst case: a count byte per 128 literal bytes.
    thread_local std::vector<uint8_t> buffer;
    const std::size_t need = length + length / 128 + 2;
    if (buffer.size() < need)
        buffer.resize(need);
    uint8_t* out = buffer.data();

    // Literal bytes row[from, to) as counts of up to 128.
    auto literal = [&](std::size_t from, std::size_t to) {
        while (from < to) {
            const std::size_t n = std::min<std::size_t>(to - from, 128);
            *out++ = uint8_t(n - 1);
            // Word copies: literals are short and a string instruction's
            // start-up would cost more than the copy.
            std::size_t k = 0;
            for (; k + 8 <= n; k += 8)
                std::memcpy(out + k, row + from + k, 8);
            for (; k < n; ++k)
                out[k] = row[from + k];
            out += n;
            from += n;
        }
    };
    // Runs of 4 or more equal bytes (up to 128) become a run code; everything
    // between them, runs of 2 and 3 included, is literal.
    std::size_t p = 0;
    while (p < length) {
        const std::size_t q = NextRunStart(row, p, length);
        literal(p, q);
        if (q == length)
            break;
        const std::size_t r = RunLength(row + q, std::min<std::size_t>(length - q, 128));
        *out++ = uint8_t(257 - r);
        *out++ = row[q];
        p = q + r;
    }
    const std::size_t n = std::size_t(out - buffer.data());
    if (stream.Write(buffer.data(), n) != n && abort)
        *abort = true;
}
