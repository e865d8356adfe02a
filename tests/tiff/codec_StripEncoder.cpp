// The strip encoder every writer goes through: each codec the factory makes
// codes a strip that libtiff decodes to the input, the rule for a stream that
// refuses bytes is the same for all of them, and PDF run-length data runs
// across row ends.
#include <gtest/gtest.h>

#include "PDFRunLength.h"
#include "TStream.h"
#include "TStripEncoder.h"
#include "codec_TestTiff.h"

namespace {

void EncodeStrip(TStripFormat format, const TBilevel& img, TStream& out, bool& abort)
{
    format.Width = img.width;
    format.Rows = img.height;
    format.RowBytes = img.RowBytes();
    const std::unique_ptr<TStripEncoder> encoder = MakeStripEncoder(format, out, &abort);
    for (int y = 0; y < img.height && !abort; ++y) encoder->WriteRow(img.Row(y));
    if (!abort) encoder->Finish();
}

} // namespace

TEST(StripEncoder, EveryTIFFCodecRoundTripsThroughLibtiff)
{
    struct Case {
        TStripCodec codec;
        int compression, t4Options;
    };
    const Case cases[] = {
        {TStripCodec::None, 1, -1},     {TStripCodec::MHAligned, 2, -1}, {TStripCodec::G3OneD, 3, 0},
        {TStripCodec::G3TwoD, 3, 1},    {TStripCodec::G4, 4, -1},        {TStripCodec::LZW, 5, -1},
        {TStripCodec::PackBits, 32773, -1}, {TStripCodec::Deflate, 32946, -1},
    };
    // A width that is not a multiple of 8, with garbage in the padding bits.
    const TBilevel img = MakeRunsImage(203, 37, 40, 7);
    for (const Case& c : cases) {
        for (int fillOrder : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "compression " << c.compression << " T4Options " << c.t4Options
                                            << " fill order " << fillOrder);
            TStripFormat f;
            f.Codec = c.codec;
            f.FillOrder = fillOrder;
            TMemoryStream out;
            bool abort = false;
            EncodeStrip(f, img, out, abort);
            EXPECT_FALSE(abort);
            TStripLayout layout;
            layout.width = img.width;
            layout.height = img.height;
            layout.compression = c.compression;
            layout.t4Options = c.t4Options;
            // Only the CCITT coders honour the fill order.
            layout.fillOrder = c.compression >= 2 && c.compression <= 4 ? fillOrder : 1;
            const TDecoded d = DecodeStripWithLibtiff(layout, out.Data());
            ASSERT_TRUE(d.ok) << d.errors;
            EXPECT_TRUE(SameBilevel(img, d.data)) << "libtiff decodes other pixels";
        }
    }
}

TEST(StripEncoder, AStreamThatRefusesBytesSetsTheAbortFlagAndNeverThrows)
{
    const TBilevel img = MakeNoise(300, 120, 3);
    for (TStripCodec codec : {TStripCodec::None, TStripCodec::MHAligned, TStripCodec::G3OneD, TStripCodec::G3TwoD,
                              TStripCodec::G4, TStripCodec::LZW, TStripCodec::PackBits, TStripCodec::Deflate,
                              TStripCodec::JPEG, TStripCodec::RunLength}) {
        SCOPED_TRACE(int(codec));
        TStripFormat f;
        f.Codec = codec;
        TShortStream full(100);
        bool abort = false;
        if (codec == TStripCodec::JPEG) {
            // JPEG takes 3 bytes a pixel: a noisy colour page.
            f.Width = img.width;
            f.Rows = img.height;
            f.RowBytes = std::size_t(img.width) * 3;
            std::vector<uint8_t> bgr(f.RowBytes * std::size_t(img.height));
            for (std::size_t i = 0; i < bgr.size(); ++i) bgr[i] = uint8_t(uint32_t(i) * 2654435761u >> 24);
            const std::unique_ptr<TStripEncoder> encoder = MakeStripEncoder(f, full, &abort);
            for (int y = 0; y < img.height && !abort; ++y) encoder->WriteRow(bgr.data() + std::size_t(y) * f.RowBytes);
            EXPECT_NO_THROW(if (!abort) encoder->Finish());
        } else {
            EXPECT_NO_THROW(EncodeStrip(f, img, full, abort));
        }
        EXPECT_TRUE(abort);
    }
}

TEST(StripEncoder, RunLengthRunsCrossRowEnds)
{
    // "AAAB" then "BBBC": the run of four B bytes spans the row end.
    const uint8_t rows[2][4] = {{'A', 'A', 'A', 'B'}, {'B', 'B', 'B', 'C'}};
    TStripFormat f;
    f.Codec = TStripCodec::RunLength;
    f.Width = 32;
    f.Rows = 2;
    f.RowBytes = 4;
    TMemoryStream out;
    bool abort = false;
    const std::unique_ptr<TStripEncoder> encoder = MakeStripEncoder(f, out, &abort);
    encoder->WriteRow(rows[0]);
    encoder->WriteRow(rows[1]);
    encoder->Finish();
    const std::vector<uint8_t> want = {254, 'A', 253, 'B', 0, 'C', 128};
    EXPECT_EQ(out.Data(), want);
    EXPECT_EQ(out.Data(), PDFRunLengthEncode(&rows[0][0], 8));
}
