#include "AreaScale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The source pixels one output pixel covers, with weights in 1/4096 that sum
// to 4096 for every output pixel.
struct TSpan {
    int First = 0;
    std::vector<uint32_t> Weights;
};

constexpr uint32_t kOne = 4096;

std::vector<TSpan> MakeSpans(int srcLen, int dstLen)
{
    std::vector<TSpan> spans(std::size_t(dstLen), TSpan{});
    const double scale = double(srcLen) / dstLen;
    for (int i = 0; i < dstLen; ++i) {
        const double start = i * scale, end = std::min(double(srcLen), (i + 1) * scale);
        TSpan& s = spans[std::size_t(i)];
        s.First = int(std::floor(start));
        const int last = std::min(srcLen - 1, int(std::ceil(end)) - 1);
        uint32_t given = 0;
        for (int k = s.First; k <= last; ++k) {
            const double cover = std::min(end, k + 1.0) - std::max(start, double(k));
            const uint32_t w = uint32_t(std::lround(cover / scale * kOne));
            s.Weights.push_back(w);
            given += w;
        }
        // Rounding leftovers go to the largest share, so flat areas stay exact.
        auto largest = std::max_element(s.Weights.begin(), s.Weights.end());
        *largest = *largest + kOne - given;
    }
    return spans;
}

} // namespace

QImage ShrinkGrayAreaAverage(const QImage& gray, int width, int height)
{
    width = std::clamp(width, 1, std::max(1, gray.width()));
    height = std::clamp(height, 1, std::max(1, gray.height()));
    QImage out(width, height, QImage::Format_RGB32);
    if (gray.isNull())
        return out;
    const std::vector<TSpan> cols = MakeSpans(gray.width(), width);
    const std::vector<TSpan> rows = MakeSpans(gray.height(), height);
    std::vector<uint32_t> rowSum(static_cast<std::size_t>(width));   // one source row, shrunk across
    std::vector<uint64_t> acc(static_cast<std::size_t>(width));      // weighted rows of one output row
    for (int y = 0; y < height; ++y) {
        std::fill(acc.begin(), acc.end(), 0);
        const TSpan& ry = rows[std::size_t(y)];
        for (std::size_t k = 0; k < ry.Weights.size(); ++k) {
            const uchar* src = gray.constScanLine(ry.First + int(k));
            for (int x = 0; x < width; ++x) {
                const TSpan& cx = cols[std::size_t(x)];
                const uchar* p = src + cx.First;
                uint32_t sum = 0;
                for (std::size_t j = 0; j < cx.Weights.size(); ++j)
                    sum += p[j] * cx.Weights[j];
                rowSum[std::size_t(x)] = sum;
            }
            const uint64_t wy = ry.Weights[k];
            for (int x = 0; x < width; ++x)
                acc[std::size_t(x)] += uint64_t(rowSum[std::size_t(x)]) * wy;
        }
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uint32_t v = uint32_t((acc[std::size_t(x)] + kOne * kOne / 2) / (kOne * kOne));
            dst[x] = qRgb(int(v), int(v), int(v));
        }
    }
    return out;
}
