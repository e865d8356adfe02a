// PackBits: the golden cases of the run/literal rules, and round trips
// through libtiff's PackBits decoder.
#include <gtest/gtest.h>

#include <random>

#include "PackBitsEncoder.h"
#include "TStream.h"
#include "codec_TestTiff.h"

namespace {

std::vector<uint8_t> Pack(const std::vector<uint8_t>& row)
{
    TMemoryStream out;
    bool abort = false;
    PackBitsEncodeRow(row.data(), row.size(), out, &abort);
    EXPECT_FALSE(abort);
    return out.Data();
}

std::vector<uint8_t> Seq(int n, int from = 0)
{
    std::vector<uint8_t> v;
    for (int i = 0; i < n; ++i)
        v.push_back(uint8_t(from + i));
    return v;
}

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> v;
    for (const auto& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

// The rule as written down, one position at a time; the encoder looks for
// runs eight bytes at a time and must give exactly these bytes.
std::vector<uint8_t> ReferencePackBits(const std::vector<uint8_t>& row)
{
    std::vector<uint8_t> out, lit;
    auto flush = [&] {
        if (lit.empty())
            return;
        out.push_back(uint8_t(lit.size() - 1));
        out.insert(out.end(), lit.begin(), lit.end());
        lit.clear();
    };
    std::size_t p = 0;
    while (p < row.size()) {
        std::size_t r = 1;
        while (p + r < row.size() && r < 128 && row[p + r] == row[p])
            ++r;
        if (r >= 4) {
            flush();
            out.push_back(uint8_t(257 - r));
            out.push_back(row[p]);
            p += r;
        } else {
            if (lit.size() == 128)
                flush();
            lit.push_back(row[p]);
            ++p;
        }
    }
    flush();
    return out;
}

} // namespace

TEST(PackBitsGolden, RunsAndLiterals)
{
    struct TCase {
        const char* name;
        std::vector<uint8_t> row;
        std::vector<uint8_t> expected;
    };
    const std::vector<uint8_t> s129 = Seq(129);
    const TCase cases[] = {
        {"5 equal bytes are a run: 252 (-4) and the byte", {9, 9, 9, 9, 9}, {252, 9}},
        {"4 equal bytes are the shortest run", {9, 9, 9, 9}, {253, 9}},
        {"3 equal bytes stay a literal", {9, 9, 9}, {2, 9, 9, 9}},
        {"one byte is literal 0", {42}, {0, 42}},
        {"129 different bytes: literal of 128, literal of 1", s129,
         Cat({{127}, Seq(128), {0, 128}})},
        {"run of 128 is one code", std::vector<uint8_t>(128, 7), {129, 7}},
        {"run of 130 is 128 and a literal of 2", std::vector<uint8_t>(130, 7), {129, 7, 1, 7, 7}},
        {"literal before and after a run", {1, 2, 5, 5, 5, 5, 5, 3}, {1, 1, 2, 252, 5, 0, 3}},
        {"pairs inside a literal", {1, 1, 2, 2, 3}, {4, 1, 1, 2, 2, 3}},
        {"run starts at byte 128 of a literal", Cat({Seq(128), std::vector<uint8_t>(4, 200)}),
         Cat({{127}, Seq(128), {253, 200}})},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Pack(c.row), c.expected);
    }
}

TEST(PackBitsRoundTrip, LibtiffDecodesTheSameRows)
{
    std::mt19937 rng(3);
    // Rows mixing literals, pairs, triples and runs of every length up to 300.
    for (int width : {1, 3, 4, 5, 127, 128, 129, 130, 257, 1000, 7440}) {
        SCOPED_TRACE(::testing::Message() << "row of " << width << " bytes");
        const int height = 16;
        std::vector<uint8_t> image;
        for (int y = 0; y < height; ++y) {
            std::vector<uint8_t> row;
            while (int(row.size()) < width) {
                const int kind = int(rng() % 4);
                const int len = kind == 0 ? 1 + int(rng() % 300) : 1 + int(rng() % 4);
                const uint8_t b = uint8_t(rng() % (kind == 1 ? 3 : 256));
                for (int i = 0; i < len && int(row.size()) < width; ++i)
                    row.push_back(kind == 3 ? uint8_t(rng()) : b);
            }
            image.insert(image.end(), row.begin(), row.end());
        }
        TMemoryStream out;
        bool abort = false;
        for (int y = 0; y < height; ++y)
            PackBitsEncodeRow(image.data() + std::size_t(y) * width, std::size_t(width), out, &abort);
        EXPECT_FALSE(abort);
        EXPECT_LE(out.Size(), std::size_t(height) * (width + (width + 127) / 128));
        TStripLayout l;
        l.width = width;
        l.height = height;
        l.bitsPerSample = 8;
        l.photometric = 1;
        l.compression = 32773;
        const TDecoded d = DecodeStripWithLibtiff(l, out.Data());
        EXPECT_TRUE(d.ok) << d.errors;
        EXPECT_EQ(d.data, image);
    }
}

TEST(PackBitsRoundTrip, RealBilevelPage)
{
    TBilevel img;
    if (!LoadCorpusBilevel("text/png/patent.norm.png", img))
        GTEST_SKIP() << "scan corpus not found at " << VELMARO_CORPUS_DIR;
    TMemoryStream out;
    bool abort = false;
    for (int y = 0; y < img.height; ++y)
        PackBitsEncodeRow(img.Row(y), img.RowBytes(), out, &abort);
    TStripLayout l;
    l.width = img.width;
    l.height = img.height;
    l.photometric = 0;
    l.compression = 32773;
    const TDecoded d = DecodeStripWithLibtiff(l, out.Data());
    EXPECT_TRUE(d.ok) << d.errors;
    EXPECT_EQ(d.data, img.bits);
}

TEST(PackBitsFailure, ShortWriteSetsAbort)
{
    const std::vector<uint8_t> row = Seq(200);
    TShortStream out(50);
    bool abort = false;
    PackBitsEncodeRow(row.data(), row.size(), out, &abort);
    EXPECT_TRUE(abort);
    PackBitsEncodeRow(row.data(), row.size(), out, nullptr); // no flag: no crash
}

TEST(PackBitsReference, SameBytesAsTheRuleAppliedBytewise)
{
    std::mt19937 rng(17);
    for (int round = 0; round < 300; ++round) {
        // Runs of 1 to 9 and now and then long ones, over a few byte values,
        // so runs of 2, 3 and 4 meet word boundaries in every position.
        std::vector<uint8_t> row;
        const std::size_t length = 1 + rng() % 700;
        while (row.size() < length) {
            const unsigned len = rng() % 10 == 0 ? 1 + rng() % 300 : 1 + rng() % 9;
            row.insert(row.end(), len, uint8_t(rng() % 4));
        }
        row.resize(length);
        SCOPED_TRACE(::testing::Message() << "round " << round);
        ASSERT_EQ(Pack(row), ReferencePackBits(row));
    }
}
