#include "PDFRunLength.h"

std::vector<uint8_t> PDFRunLengthEncode(const uint8_t* data, std::size_t n)
{
    std::vector<uint8_t> out(2 * n + 1);
    std::size_t o = 0;
    std::size_t j = 0;
    while (j < n) {
        std::size_t r = 1;
        while (j + r < n && r < 128 && data[j + r] == data[j]) ++r;
        if (r >= 2) {
            out[o++] = uint8_t(257 - r);
            out[o++] = data[j];
            j += r;
            continue;
        }
        std::size_t len = 1;
        while (j + len < n && len < 128 && data[j + len] != data[j + len - 1]) ++len;
        out[o++] = uint8_t(len - 1);
        for (std::size_t k = 0; k < len; ++k) out[o++] = data[j + k];
        j += len;
    }
    out[o++] = 128;
    out.resize(o);
    return out;
}
