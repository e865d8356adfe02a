// Horizontal differencing in place, sixteen bytes a step from the right:
// every length around the step size and the samples per pixel the writer
// uses, against the difference taken from an untouched copy.
#include <gtest/gtest.h>

#include <random>

#include "Predictor.h"

TEST(HorizontalDifference8, EachByteMinusTheSameSampleOfThePixelBefore)
{
    std::mt19937 rng(11);
    for (const int samples : {1, 3, 4}) {
        for (const std::size_t bytes : {0, 1, 2, 3, 4, 15, 16, 17, 18, 19, 20, 31, 32, 33, 35, 48, 67, 7488}) {
            SCOPED_TRACE("samples " + std::to_string(samples) + ", bytes " + std::to_string(bytes));
            std::vector<uint8_t> original(bytes);
            for (uint8_t& b : original)
                b = uint8_t(rng());
            std::vector<uint8_t> want = original;
            for (std::size_t i = std::size_t(samples); i < bytes; ++i)
                want[i] = uint8_t(original[i] - original[i - std::size_t(samples)]);
            // Room on both sides: nothing outside the row may change.
            std::vector<uint8_t> buffer(bytes + 32, 0xA5);
            std::copy(original.begin(), original.end(), buffer.begin() + 16);
            HorizontalDifference8(buffer.data() + 16, bytes, samples);
            EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 16, buffer.begin() + 16 + std::ptrdiff_t(bytes)), want);
            for (std::size_t i = 0; i < 16; ++i) {
                EXPECT_EQ(buffer[i], 0xA5);
                EXPECT_EQ(buffer[bytes + 16 + i], 0xA5);
            }
        }
    }
}
