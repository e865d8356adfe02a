// LZW (TIFF variant): exact code streams for the width changes and the table
// reset, and round trips through libtiff's LZW decoder (with and without the
// horizontal predictor, which the writer applies before coding).
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "LZWEncoder.h"
#include "TStream.h"
#include "codec_TestTiff.h"

namespace {

std::vector<uint8_t> LZW(const std::vector<uint8_t>& data, std::size_t chunk = 0)
{
    TMemoryStream out;
    TLZWStatePtr state;
    bool abort = false;
    if (chunk == 0)
        chunk = data.size();
    for (std::size_t i = 0; i < data.size(); i += chunk)
        LZWEncode(data.data() + i, std::min(chunk, data.size() - i), out, state, &abort);
    LZWEncode(nullptr, 0, out, state, &abort);
    EXPECT_FALSE(abort);
    EXPECT_FALSE(state) << "finishing frees the state";
    return out.Data();
}

// Packs codes MSB first at the given widths, padded with 0 bits.
std::vector<uint8_t> PackCodes(const std::vector<std::pair<int, int>>& codes)
{
    std::string bits;
    for (auto [code, width] : codes)
        for (int i = width - 1; i >= 0; --i)
            bits += ((code >> i) & 1) ? '1' : '0';
    return BitsToBytes(bits);
}

// A de Bruijn sequence over all 256 byte values: every pair of adjacent bytes
// occurs once, so every byte after the first misses the dictionary and the
// code stream is the input itself.
std::vector<uint8_t> DistinctPairs(std::size_t length)
{
    std::vector<uint8_t> seq;
    std::vector<int> a(3, 0);
    // Lyndon-word construction for order 2.
    std::function<void(int, int)> db = [&](int t, int p) {
        if (seq.size() >= length + 1)
            return;
        if (t > 2) {
            if (2 % p == 0)
                for (int j = 1; j <= p; ++j)
                    seq.push_back(uint8_t(a[std::size_t(j)]));
            return;
        }
        a[std::size_t(t)] = a[std::size_t(t - p)];
        db(t + 1, p);
        for (int j = a[std::size_t(t - p)] + 1; j < 256; ++j) {
            a[std::size_t(t)] = j;
            db(t + 1, t);
        }
    };
    db(1, 1);
    seq.resize(length);
    return seq;
}

// Width of the k-th code after a Clear (k from 1): the code emitted while
// the next free code is 511 is the last 9-bit one, and so on.
int WidthAfterClear(int k)
{
    const int nextFree = 257 + k;
    if (nextFree <= 511)
        return 9;
    if (nextFree <= 1023)
        return 10;
    if (nextFree <= 2047)
        return 11;
    return 12;
}

std::vector<uint8_t> Random(std::size_t n, uint32_t seed, int alphabet)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v)
        b = uint8_t(rng() % unsigned(alphabet));
    return v;
}

TDecoded DecodeLZW(const std::vector<uint8_t>& strip, int width, int height, int samples, int predictor)
{
    TStripLayout l;
    l.width = width;
    l.height = height;
    l.bitsPerSample = 8;
    l.samplesPerPixel = samples;
    l.photometric = samples == 3 ? 2 : 1;
    l.compression = 5;
    l.predictor = predictor;
    return DecodeStripWithLibtiff(l, strip);
}

// The coding steps as written down, one byte at a time through the 5003-slot
// hash with its parallel code table; the encoder skips lookups along runs and
// must give exactly these bytes. `zeroOverwrites` counts the stores that took
// the slot of key 0, so a test can tell that it met that case.
std::vector<uint8_t> ReferenceLZW(const std::vector<uint8_t>& data, int* zeroOverwrites = nullptr)
{
    std::vector<uint8_t> out;
    std::vector<int32_t> htab(5003, -1);
    std::vector<uint16_t> codetab(5003, 0);
    int width = 9, maxCode = 511, freeCode = 258;
    bool clearFlag = false;
    uint32_t acc = 0;
    int bits = 0;
    auto emit = [&](int code) {
        acc = (acc << width) | uint32_t(code);
        bits += width;
        while (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t(acc >> bits));
        }
        if (freeCode >= maxCode || clearFlag) {
            if (clearFlag) {
                width = 9;
                maxCode = 511;
                clearFlag = false;
            } else {
                ++width;
                maxCode = width == 12 ? 4095 : (1 << width) - 1;
            }
        }
    };
    int prefix = data[0];
    emit(256);
    for (std::size_t i = 1; i < data.size(); ++i) {
        const int c = data[i];
        const int32_t key = c * 4096 + prefix;
        int slot = (c << 4) ^ prefix;
        bool hit = htab[std::size_t(slot)] == key;
        if (!hit && htab[std::size_t(slot)] >= 0) {
            const int step = slot == 0 ? 1 : 5003 - slot;
            do {
                slot -= step;
                if (slot < 0)
                    slot += 5003;
                hit = htab[std::size_t(slot)] == key;
            } while (!hit && htab[std::size_t(slot)] > 0);
        }
        if (hit) {
            prefix = codetab[std::size_t(slot)];
            continue;
        }
        emit(prefix);
        prefix = c;
        if (freeCode >= 4094) {
            clearFlag = true;
            emit(256);
            freeCode = 258;
            std::fill(htab.begin(), htab.end(), -1);
        } else {
            if (zeroOverwrites && htab[std::size_t(slot)] == 0)
                ++*zeroOverwrites;
            htab[std::size_t(slot)] = key;
            codetab[std::size_t(slot)] = uint16_t(freeCode++);
        }
    }
    emit(prefix);
    emit(257);
    if (bits > 0)
        out.push_back(uint8_t(acc << (8 - bits)));
    return out;
}

} // namespace

TEST(LZWGolden, FourEqualBytes)
{
    // Clear, 7, 258 (7 7), 7, End of information, in 9 bits, zero-padded.
    EXPECT_EQ(LZW({7, 7, 7, 7}), PackCodes({{256, 9}, {7, 9}, {258, 9}, {7, 9}, {257, 9}}));
    // The same bytes fed one call at a time form one continuous string.
    EXPECT_EQ(LZW({7, 7, 7, 7}, 1), LZW({7, 7, 7, 7}));
}

TEST(LZWGolden, WidthGrowsAfterTheCodeEmittedAtNextFree511)
{
    const std::vector<uint8_t> data = DistinctPairs(1200);
    std::vector<std::pair<int, int>> codes = {{256, 9}};
    int k = 0;
    for (std::size_t i = 0; i + 1 < data.size(); ++i)
        codes.push_back({data[i], WidthAfterClear(++k)});
    // The final prefix and End of information follow the same rule.
    codes.push_back({data.back(), WidthAfterClear(++k)});
    codes.push_back({257, WidthAfterClear(++k)});
    ASSERT_EQ(WidthAfterClear(254), 9);
    ASSERT_EQ(WidthAfterClear(255), 10);
    EXPECT_EQ(LZW(data), PackCodes(codes));
}

TEST(LZWGolden, TableFullEmitsClearAt12BitsThen9BitCodes)
{
    const std::vector<uint8_t> data = DistinctPairs(5000);
    std::vector<std::pair<int, int>> codes = {{256, 9}};
    int k = 0;
    for (std::size_t i = 0; i + 1 < data.size(); ++i) {
        const int width = WidthAfterClear(++k);
        codes.push_back({data[i], width});
        if (257 + k >= 4094) {
            // That miss found code 4093 taken: Clear goes out at 12 bits.
            codes.push_back({256, 12});
            k = 0;
        }
    }
    codes.push_back({data.back(), WidthAfterClear(++k)});
    codes.push_back({257, WidthAfterClear(++k)});
    EXPECT_EQ(LZW(data), PackCodes(codes));
}

TEST(LZWRoundTrip, LibtiffDecodesTheSameBytes)
{
    struct TCase {
        const char* name;
        std::vector<uint8_t> data;
        int width;
        std::size_t rowsPerCall;
    };
    std::vector<uint8_t> runs;
    std::mt19937 rng(9);
    while (runs.size() < 200000)
        runs.insert(runs.end(), 1 + rng() % 700, uint8_t(rng() % 3 == 0 ? 0 : 255));
    runs.resize(200000);
    const TCase cases[] = {
        {"random bytes, several table resets", Random(100000, 1, 256), 1000, 1},
        {"few symbols, long strings", Random(100000, 2, 3), 1000, 1},
        {"zero bytes (key 0)", std::vector<uint8_t>(30000, 0), 300, 7},
        {"runs of white and black bytes", runs, 2000, 3},
        {"one byte", {42}, 1, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int height = int(c.data.size()) / c.width;
        const std::vector<uint8_t> strip = LZW(c.data, std::size_t(c.width) * c.rowsPerCall);
        const TDecoded d = DecodeLZW(strip, c.width, height, 1, 1);
        EXPECT_TRUE(d.ok) << d.errors;
        EXPECT_EQ(d.data, c.data);
    }
}

TEST(LZWRoundTrip, DifferencedRGBRowsDecodeWithThePredictor)
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    if (!LoadCorpusRGB("mixed/png/wet-day.png", width, height, rgb)) {
        // Smooth gradients with noise stand in for a photo.
        width = 333;
        height = 50;
        std::mt19937 rng(4);
        rgb.resize(std::size_t(width) * 3 * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width * 3; ++x)
                rgb[std::size_t(y) * width * 3 + x] = uint8_t(x / 3 + y + (x % 3) * 40 + rng() % 4);
    } else {
        height = std::min(height, 400);
        rgb.resize(std::size_t(width) * 3 * height);
    }
    // Horizontal differencing, as the TIFF writer does before coding.
    TMemoryStream out;
    TLZWStatePtr state;
    bool abort = false;
    std::vector<uint8_t> row(std::size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = rgb.data() + std::size_t(y) * width * 3;
        for (int x = 0; x < width * 3; ++x)
            row[std::size_t(x)] = x < 3 ? src[x] : uint8_t(src[x] - src[x - 3]);
        LZWEncode(row.data(), row.size(), out, state, &abort);
    }
    LZWEncode(nullptr, 0, out, state, &abort);
    EXPECT_FALSE(abort);
    const TDecoded d = DecodeLZW(out.Data(), width, height, 3, 2);
    EXPECT_TRUE(d.ok) << d.errors;
    EXPECT_EQ(d.data, rgb);
}

TEST(LZWOutput, WrittenIn254ByteBlocks)
{
    class TCountingStream : public TMemoryStream {
    public:
        std::vector<std::size_t> writes;
        std::size_t Write(const void* data, std::size_t count) override
        {
            writes.push_back(count);
            return TMemoryStream::Write(data, count);
        }
    } out;
    const std::vector<uint8_t> data = Random(20000, 5, 256);
    TLZWStatePtr state;
    bool abort = false;
    LZWEncode(data.data(), data.size(), out, state, &abort);
    LZWEncode(nullptr, 0, out, state, &abort);
    ASSERT_GT(out.writes.size(), 2u);
    for (std::size_t i = 0; i + 1 < out.writes.size(); ++i)
        EXPECT_EQ(out.writes[i], 254u);
    EXPECT_LE(out.writes.back(), 254u);
    EXPECT_EQ(out.Data(), LZW(data));
}

TEST(LZWFailure, ShortWriteSetsAbortAndCodingGoesOn)
{
    const std::vector<uint8_t> data = Random(20000, 6, 256);
    TShortStream out(300);
    TLZWStatePtr state;
    bool abort = false;
    LZWEncode(data.data(), data.size(), out, state, &abort);
    LZWEncode(nullptr, 0, out, state, &abort);
    EXPECT_TRUE(abort);
    EXPECT_EQ(out.Size(), 300u);
    EXPECT_FALSE(state);
}

TEST(LZWReference, SameBytesAsTheStepByStepCoding)
{
    // Runs of every length (the encoder skips lookups along runs of one
    // byte), zero bytes (key 0), mixed content and several table resets.
    std::mt19937 rng(21);
    auto runs = [&](std::size_t n, std::vector<uint8_t> values, int maxRun) {
        std::vector<uint8_t> v;
        while (v.size() < n)
            v.insert(v.end(), 1 + rng() % unsigned(maxRun), values[rng() % values.size()]);
        v.resize(n);
        return v;
    };
    struct TCase {
        const char* name;
        std::vector<uint8_t> data;
    };
    const TCase cases[] = {
        {"white page bytes with black specks", runs(300000, {255, 255, 255, 255, 0, 0x7F, 0xF0}, 900)},
        {"short runs of three values", runs(100000, {0, 255, 17}, 9)},
        {"zero runs", runs(100000, {0, 0, 0, 1}, 200)},
        {"one long run", std::vector<uint8_t>(200000, 255)},
        {"random", Random(60000, 8, 256)},
        {"few symbols", Random(60000, 9, 2)},
        // (1, 16) takes slot 0, so the two zero bytes (key 0) land in slot
        // 5002; (156, 5) takes slot 2501, and (155, 117), also hashing to 2501,
        // probes on to 5002 and overwrites key 0. The next two zero bytes are
        // then a miss and get a new code.
        {"key 0 overwritten", [] {
             std::vector<uint8_t> v = {0x10, 0x01, 0x00, 0x00, 0x05, 0x9c, 0x75, 0x9b};
             v.insert(v.end(), 40, 0);
             const std::vector<uint8_t> tail = Random(3000, 10, 4);
             v.insert(v.end(), tail.begin(), tail.end());
             return v;
         }()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> want = ReferenceLZW(c.data);
        EXPECT_EQ(LZW(c.data), want);
        EXPECT_EQ(LZW(c.data, 319), want) << "fed in rows of 319 bytes";
        EXPECT_EQ(LZW(c.data, 1), want) << "fed one byte at a time";
    }
}

TEST(LZWReference, RandomInputsWhereKey0IsFrequent)
{
    // Zero bytes after zero bytes (key 0) mixed with other strings. Key 0 is
    // only overwritten when it does not sit in slot 0, its first slot, so
    // the pairs (16, 1), (32, 2), ... (240, 15), which hash to slot 0, are
    // made common: they often take slot 0 first after a Clear. Enough other
    // strings follow to fill the table, so later keys take the slot of key 0
    // again and again, and two zero bytes must then become a miss with a new
    // code. Each input is also cut off unfinished once before it is coded in
    // full: the tables a state leaves behind must not show in the next strip.
    std::mt19937 rng(77);
    int overwrites = 0;
    for (int round = 0; round < 60; ++round) {
        const std::size_t n = 1 + rng() % 40000;
        const unsigned zeroPercent = 5 + rng() % 60;
        const unsigned pairPercent = 5 + rng() % 30;
        const unsigned alphabet = 2 + rng() % 255;
        const unsigned maxRun = 1 + rng() % 6;
        std::vector<uint8_t> data;
        while (data.size() < n) {
            const unsigned pick = rng() % 100;
            if (pick < zeroPercent) {
                data.insert(data.end(), 1 + rng() % maxRun, 0);
            } else if (pick < zeroPercent + pairPercent) {
                const uint8_t c = uint8_t(1 + rng() % 15);
                data.push_back(uint8_t(c * 16));
                data.push_back(c);
            } else {
                data.push_back(uint8_t(rng() % alphabet));
            }
        }
        data.resize(n);
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(n) + " bytes");
        {
            TMemoryStream out;
            TLZWStatePtr abandoned;
            bool abort = false;
            LZWEncode(data.data(), n / 2 + 1, out, abandoned, &abort);
        }
        const std::vector<uint8_t> want = ReferenceLZW(data, &overwrites);
        EXPECT_EQ(LZW(data), want);
        EXPECT_EQ(LZW(data, 1 + rng() % 700), want) << "fed in pieces";
    }
    EXPECT_GT(overwrites, 100) << "the inputs should overwrite key 0 often";
}

TEST(LZWReference, DifferencedColourPageSameBytesAsTheStepByStepCoding)
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    if (!LoadCorpusRGB("text/png/notesB2.png", width, height, rgb))
        GTEST_SKIP() << "scan corpus not found at " << VELMARO_CORPUS_DIR;
    // Three strips of about 512 KiB from the top, the middle and the bottom,
    // differenced as the TIFF writer does with the predictor.
    const std::size_t rowBytes = std::size_t(width) * 3;
    const int rows = int(524288 / rowBytes);
    for (const int y0 : {0, height / 2, height - rows}) {
        SCOPED_TRACE("strip from row " + std::to_string(y0));
        std::vector<uint8_t> strip(rowBytes * std::size_t(rows));
        for (int y = 0; y < rows; ++y) {
            const uint8_t* src = rgb.data() + std::size_t(y0 + y) * rowBytes;
            uint8_t* dst = strip.data() + std::size_t(y) * rowBytes;
            for (std::size_t x = 0; x < rowBytes; ++x)
                dst[x] = x < 3 ? src[x] : uint8_t(src[x] - src[x - 3]);
        }
        EXPECT_EQ(LZW(strip, rowBytes), ReferenceLZW(strip));
    }
}
