// Deflate through zlib: the level mapping shows in the zlib header, and
// libtiff inflates the strip back to the same bytes.
#include <gtest/gtest.h>

#include <random>

#include "DeflateEncoder.h"
#include "TStream.h"
#include "codec_TestTiff.h"

namespace {

// Each byte is its column divided by 7, plus 0 to 4 from a fixed-seed generator, so rows are
// similar enough to compress but not constant. Column 20 gives 2 plus that noise, and every call
// returns the same bytes.
std::vector<uint8_t> TestRows(int width, int height)
{
    std::mt19937 rng(11);
    std::vector<uint8_t> v(std::size_t(width) * height);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = uint8_t((i % std::size_t(width)) / 7 + (rng() % 5));
    return v;
}

} // namespace

TEST(Deflate, LevelsShowInTheZlibHeaderAndInflateBack)
{
    struct TCase {
        int zipCompression;
        uint8_t flg; // second header byte: FLEVEL 0 fastest, 2 default, 3 maximum
    };
    // Each FLG byte combines with the 0x78 CMF byte into a multiple of 31, as the zlib header
    // check requires: 0x7801 is 30721, which is 31 times 991.
    const TCase cases[] = {{0, 0x01}, {1, 0x9C}, {2, 0xDA}};
    const int width = 600, height = 120;
    const std::vector<uint8_t> rows = TestRows(width, height);
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "TIFF_ZIPCompression " << c.zipCompression);
        TMemoryStream out;
        bool abort = false;
        {
            // The encoder sits in its own block so that it is destroyed before the stream is
            // checked.
            TDeflateEncoder enc(out, c.zipCompression, &abort);
            for (int y = 0; y < height; ++y)
                enc.Write(rows.data() + std::size_t(y) * width, std::size_t(width));
            enc.Finish();
        }
        EXPECT_FALSE(abort);
        ASSERT_GE(out.Size(), 2u);
        EXPECT_EQ(out.Data()[0], 0x78); // deflate, 32 KiB window
        EXPECT_EQ(out.Data()[1], c.flg);
        TStripLayout l;
        l.width = width;
        l.height = height;
        l.bitsPerSample = 8;
        l.photometric = 1;
        // 32946 is libtiff's deflate compression value and photometric 1 is min-is-black, so
        // libtiff reads the strip as 8-bit grey.
        l.compression = 32946;
        const TDecoded d = DecodeStripWithLibtiff(l, out.Data());
        EXPECT_TRUE(d.ok) << d.errors;
        EXPECT_EQ(d.data, rows);
    }
}

TEST(Deflate, OutputDoesNotDependOnHowBytesAreFed)
{
    const std::vector<uint8_t> rows = TestRows(1000, 300);
    auto encode = [&](std::size_t piece) {
        TMemoryStream out;
        TDeflateEncoder enc(out, 1, nullptr);
        for (std::size_t i = 0; i < rows.size(); i += piece)
            enc.Write(rows.data() + i, std::min(piece, rows.size() - i));
        enc.Finish();
        enc.Finish(); // a second finish adds nothing
        return out.Data();
    };
    EXPECT_EQ(encode(1), encode(rows.size()));
    // 300000 bytes in pieces of 777 leave a last write of 78 bytes, so a short final piece is
    // covered too.
    EXPECT_EQ(encode(777), encode(rows.size()));
}

TEST(Deflate, ShortWriteSetsAbort)
{
    std::mt19937 rng(2);
    std::vector<uint8_t> noise(300000);
    for (uint8_t& b : noise)
        b = uint8_t(rng());
    // Random bytes barely compress, so the output runs far past the 1000 bytes this stream takes.
    TShortStream out(1000);
    bool abort = false;
    TDeflateEncoder enc(out, 1, &abort);
    enc.Write(noise.data(), noise.size());
    enc.Finish();
    EXPECT_TRUE(abort);
    EXPECT_EQ(out.Size(), 1000u);
}
