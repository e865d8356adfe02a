#include "PackBitsEncoder.h"

#include <bit>
#include <cstring>
#include <vector>

#include "TStream.h"

namespace {

// Length of the run of bytes equal to p[0], at most `limit`, compared eight
// bytes at a time.
inline std::size_t RunLength(const uint8_t* p, std::size_t limit)
{
    const uint64_t pattern = uint64_t(p[0]) * 0x0101010101010101ull;
    std::size_t r = 1;
    while (r + 8 <= limit) {
        uint64_t w;
        std::memcpy(&w, p + r, 8);
        const uint64_t diff = w ^ pattern;
        if (diff) {
            // The first differing byte in memory order.
            if constexpr (std::endian::native == std::endian::little)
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

    std::size_t p = 0;
    std::size_t litStart = 0; // the pending literal is row[litStart, p)
    auto flushLiteral = [&](std::size_t end) {
        const std::size_t n = end - litStart;
        if (n == 0)
            return;
        *out++ = uint8_t(n - 1);
        std::memcpy(out, row + litStart, n);
        out += n;
    };
    while (p < length) {
        const std::size_t left = length - p;
        // A run needs four equal bytes; most literal bytes fail at once.
        if (left >= 4 && row[p] == row[p + 1] && row[p] == row[p + 2] && row[p] == row[p + 3]) {
            const std::size_t r = RunLength(row + p, left < 128 ? left : 128);
            flushLiteral(p);
            *out++ = uint8_t(257 - r);
            *out++ = row[p];
            p += r;
            litStart = p;
        } else {
            if (p - litStart == 128) {
                flushLiteral(p);
                litStart = p;
            }
            ++p;
        }
    }
    flushLiteral(p);
    const std::size_t n = std::size_t(out - buffer.data());
    if (stream.Write(buffer.data(), n) != n && abort)
        *abort = true;
}
