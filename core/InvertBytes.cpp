#include "InvertBytes.h"

#include <cstring>

void InvertBytes(const uint8_t* src, uint8_t* dst, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, src + i, 8);
        v = ~v;
        std::memcpy(dst + i, &v, 8);
    }
    for (; i < n; ++i) dst[i] = uint8_t(~src[i]);
}
