#include "Predictor.h"

#include <cstring>

namespace {

// Sixteen lanes of bytes; the compiler maps the subtraction onto the vector
// unit (SSE2, NEON) or onto plain code where there is none.
using TBytes16 = uint8_t __attribute__((vector_size(16)));

} // namespace

void HorizontalDifference8(uint8_t* row, std::size_t bytes, int samples)
{
    const std::size_t s = std::size_t(samples);
    if (samples <= 0 || bytes <= s)
        return;
    // From the right end down, sixteen bytes a step: a step reads its bytes
    // and their left neighbours before it stores, and everything it reads
    // lies left of what the earlier steps stored, so each difference is
    // taken between original values.
    std::size_t i = bytes;
    while (i >= s + 16) {
        i -= 16;
        TBytes16 here, left;
        std::memcpy(&here, row + i, 16);
        std::memcpy(&left, row + i - s, 16);
        here -= left;
        std::memcpy(row + i, &here, 16);
    }
    while (i-- > s)
        row[i] = uint8_t(row[i] - row[i - s]);
}
