// CCITT coders: golden bit patterns for the edge cases, and round trips
// through libtiff's fax decoder for every coder, both fill orders, awkward
// widths and real pages.
#include <gtest/gtest.h>

#include <functional>

#include "CCITTEncoder.h"
#include "TStream.h"
#include "codec_TestTiff.h"

namespace {

enum class TCoder { MHAligned, G3OneD, G3TwoD, G4 };

const char* CoderName(TCoder c)
{
    switch (c) {
    case TCoder::MHAligned: return "MH aligned (compression 2)";
    case TCoder::G3OneD: return "Group 3 1D";
    case TCoder::G3TwoD: return "Group 3 2D";
    case TCoder::G4: return "Group 4";
    }
    return "";
}

// Codes every row of the image as one strip, the way the writers do.
std::vector<uint8_t> Encode(TCoder coder, const TBilevel& img, int fillOrder, TStream& out, bool* abort)
{
    TCCITTState state;
    state.Reset();
    for (int y = 0; y < img.height; ++y) {
        switch (coder) {
        case TCoder::MHAligned: EncodeMHRowAligned(img.Row(y), img.width, out, fillOrder, abort); break;
        case TCoder::G3OneD: EncodeMHRow(img.Row(y), img.width, out, true, fillOrder, abort, state); break;
        case TCoder::G3TwoD: EncodeG3Row(img.Row(y), img.width, out, fillOrder, abort, state); break;
        case TCoder::G4: EncodeG4Row(img.Row(y), img.width, out, fillOrder, abort, state); break;
        }
    }
    switch (coder) {
    case TCoder::MHAligned: break;
    case TCoder::G3OneD: EncodeMHRow(nullptr, 0, out, true, fillOrder, abort, state); break;
    case TCoder::G3TwoD: EncodeG3Row(nullptr, 0, out, fillOrder, abort, state); break;
    case TCoder::G4: EncodeG4Row(nullptr, 0, out, fillOrder, abort, state); break;
    }
    EXPECT_EQ(state.carriedCount, 0) << "bits left carried after finishing";
    if (auto* mem = dynamic_cast<TMemoryStream*>(&out))
        return mem->Data();
    return {};
}

std::vector<uint8_t> Encode(TCoder coder, const TBilevel& img, int fillOrder = 1)
{
    TMemoryStream out;
    bool abort = false;
    std::vector<uint8_t> data = Encode(coder, img, fillOrder, out, &abort);
    EXPECT_FALSE(abort);
    return data;
}

TStripLayout LayoutFor(TCoder coder, const TBilevel& img, int fillOrder)
{
    TStripLayout l;
    l.width = img.width;
    l.height = img.height;
    l.fillOrder = fillOrder;
    l.photometric = 0; // white is zero, as coded
    switch (coder) {
    case TCoder::MHAligned: l.compression = 2; break;
    case TCoder::G3OneD: l.compression = 3; l.t4Options = 0; break;
    case TCoder::G3TwoD: l.compression = 3; l.t4Options = 1; break;
    case TCoder::G4: l.compression = 4; break;
    }
    return l;
}

void ExpectRoundTrip(TCoder coder, const TBilevel& img, int fillOrder)
{
    std::vector<uint8_t> strip = Encode(coder, img, fillOrder);
    // libtiff 4.5's compression-2 decoder pads its look-ahead with zeros at the
    // end of the strip and then loses byte alignment if that happens before
    // the last row starts (only rows coded in less than two bytes reach it).
    // Trailing zero bytes keep its look-ahead inside the data; the rows are
    // still checked one by one.
    if (coder == TCoder::MHAligned)
        strip.insert(strip.end(), 2, 0);
    const TDecoded d = DecodeStripWithLibtiff(LayoutFor(coder, img, fillOrder), strip);
    EXPECT_TRUE(d.ok) << d.errors;
    EXPECT_TRUE(SameBilevel(img, d.data)) << "libtiff decodes other pixels";
}

// Images for the golden cases, from rows written as text: '.' white, '#' black.
TBilevel FromRows(const std::vector<std::string>& rows)
{
    TBilevel img = MakeFilled(int(rows[0].size()), int(rows.size()), false);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            img.Set(x, y, rows[std::size_t(y)][std::size_t(x)] == '#');
    return img;
}

struct TGolden {
    const char* name;
    TCoder coder;
    std::function<TBilevel()> image;
    const char* bits; // expected output at fill order 1; "|" pads to a byte, as does the end
};

const std::vector<TGolden>& GoldenCases()
{
    static const std::vector<TGolden> cases = {
        {"all-white 2480 row is make-up 2432 then terminating 48, no black run", TCoder::MHAligned,
         [] { return MakeFilled(2480, 1, false); }, "000000011101 00001011"},
        {"all-black row starts with the white run 0 code", TCoder::MHAligned,
         [] { return MakeFilled(8, 1, true); }, "00110101 000101"},
        {"run of exactly 64 is make-up 64 and terminating 0", TCoder::MHAligned,
         [] { return MakeFilled(64, 1, false); }, "11011 00110101"},
        {"run above 2560 repeats make-up 2560", TCoder::MHAligned, [] { return MakeFilled(6000, 1, false); },
         "000000011111 000000011111 011010010 00001011"},
        {"black make-up and extended make-up", TCoder::MHAligned,
         [] { return MakeFilled(2000, 1, true); },
         // white 0, black 1984 (extended make-up) + black 16
         "00110101 000000010010 0000010111"},
        {"each aligned row starts on a byte boundary", TCoder::MHAligned,
         [] { return FromRows({"##..", "...."}); }, "00110101 11 0111 | 1011"},
        {"Group 3 1D rows begin with EOL and are not aligned", TCoder::G3OneD,
         [] { return FromRows({"........", "........"}); }, "000000000001 10011 000000000001 10011"},
        {"Group 3 2D: EOL + tag 1, then EOL + tag 0 rows, then EOL padded", TCoder::G3TwoD,
         [] { return FromRows({"........", "........"}); },
         "000000000001 1 10011 000000000001 0 1 000000000001"},
        {"Group 3 2D finishing call alone is one EOL", TCoder::G3TwoD, [] { return TBilevel{8, 0, {}}; },
         "000000000001"},
        {"all-white Group 4 rows are one V0 each, then EOFB", TCoder::G4,
         [] { return MakeFilled(2480, 3, false); }, "1 1 1 000000000001 000000000001"},
        {"Group 4 finishing call alone is EOFB", TCoder::G4, [] { return TBilevel{8, 0, {}}; },
         "000000000001 000000000001"},
        {"Group 4 horizontal mode", TCoder::G4, [] { return FromRows({"..........######"}); },
         "001 00111 0010 000000000001 000000000001"},
        // Row 1: H(white 2, black 2), V0. Row 2: pass over the black pair, V0.
        // Row 3: H(white 1, black 2), H(white 1, black 1), V0.
        {"Group 4 pass, horizontal and vertical modes", TCoder::G4,
         [] { return FromRows({"..##............", "................", ".##.#..........."}); },
         "001 0111 11 1  0001 1  001 000111 11 001 000111 010 1  000000000001 000000000001"},
        // Row 2 against row 1 (changes at 4 and 8): a1 = 3 is VL1, a1 = 10 is VR2.
        {"Group 4 vertical offsets", TCoder::G4, [] { return FromRows({"....####....", "...#######.."}); },
         "001 1011 011 1  010 000011 1  000000000001 000000000001"},
    };
    return cases;
}

} // namespace

TEST(CCITTWriteBits, PlacesBitsPerFillOrder)
{
    struct TCase {
        int start;
        int count;
        uint32_t value;
        int fillOrder;
        std::vector<uint8_t> expected;
    };
    const TCase cases[] = {
        {0, 4, 0xA, 1, {0xA0, 0x00}},
        {0, 4, 0xA, 2, {0x05, 0x00}},
        {6, 4, 0xF, 1, {0x03, 0xC0}}, // crosses a byte boundary
        {6, 4, 0xF, 2, {0xC0, 0x03}},
        {3, 12, 0x001, 1, {0x00, 0x00, 0x00}}, // EOL's last 1 lands at bit 14
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "start " << c.start << " fill order " << c.fillOrder);
        std::vector<uint8_t> buf(c.expected.size(), 0);
        int64_t pos = c.start;
        WriteBits(buf.data(), pos, c.count, c.fillOrder, c.value);
        EXPECT_EQ(pos, c.start + c.count);
        std::vector<uint8_t> expected = c.expected;
        if (c.count == 12)
            expected[1] = c.fillOrder == 1 ? 0x02 : 0x40;
        EXPECT_EQ(buf, expected);
    }
    // Existing 1 bits are overwritten by 0 bits of the value.
    uint8_t b = 0xFF;
    int64_t pos = 2;
    WriteBits(&b, pos, 3, 1, 0x2);
    EXPECT_EQ(b, 0xD7);
}

TEST(CCITTGolden, EdgeCasesMatchTheStandardCodes)
{
    for (const TGolden& g : GoldenCases()) {
        SCOPED_TRACE(g.name);
        const TBilevel img = g.image();
        for (int fillOrder : {1, 2}) {
            SCOPED_TRACE(::testing::Message() << "fill order " << fillOrder);
            std::vector<uint8_t> want = BitsToBytes(g.bits);
            if (fillOrder == 2)
                for (uint8_t& b : want)
                    b = ReverseBits(b);
            EXPECT_EQ(Encode(g.coder, img, fillOrder), want);
        }
    }
}

class CCITTRoundTrip : public ::testing::TestWithParam<TCoder> {};

// Awkward widths around byte and word boundaries, an A4 line at 300 dpi, and
// one wide enough for runs above 2560.
TEST_P(CCITTRoundTrip, LibtiffDecodesTheSamePixels)
{
    const TCoder coder = GetParam();
    const int widths[] = {1, 7, 8, 9, 31, 33, 63, 64, 65, 2480, 2481, 6000};
    for (int fillOrder : {1, 2}) {
        for (int width : widths) {
            SCOPED_TRACE(::testing::Message() << CoderName(coder) << ", fill order " << fillOrder << ", width "
                                              << width);
            const int height = width > 1000 ? 24 : 40;
            const uint32_t seed = uint32_t(width * 7 + fillOrder);
            {
                SCOPED_TRACE("noise");
                ExpectRoundTrip(coder, MakeNoise(width, height, seed), fillOrder);
            }
            {
                SCOPED_TRACE("short runs");
                ExpectRoundTrip(coder, MakeRunsImage(width, height, 12, seed), fillOrder);
            }
            {
                SCOPED_TRACE("long runs");
                ExpectRoundTrip(coder, MakeRunsImage(width, height, 3000, seed), fillOrder);
            }
            {
                SCOPED_TRACE("all black");
                ExpectRoundTrip(coder, MakeFilled(width, 3, true), fillOrder);
            }
        }
    }
}

// Real scanned pages (0 = white after loading, as the TIFF writer hands them
// over after inverting).
TEST_P(CCITTRoundTrip, RealPagesDecodeIdentically)
{
    const char* pages[] = {"text/png/feyn.png", "text/png/patent.norm.png", "text/png/pport_g4.png",
                           "text/png/boismort.1.png"};
    int loaded = 0;
    for (const char* page : pages) {
        TBilevel img;
        if (!LoadCorpusBilevel(page, img))
            continue;
        ++loaded;
        SCOPED_TRACE(page);
        ExpectRoundTrip(GetParam(), img, 1);
    }
    if (loaded == 0)
        GTEST_SKIP() << "scan corpus not found at " << VELMARO_CORPUS_DIR;
}

INSTANTIATE_TEST_SUITE_P(AllCoders, CCITTRoundTrip,
                         ::testing::Values(TCoder::MHAligned, TCoder::G3OneD, TCoder::G3TwoD, TCoder::G4),
                         [](const auto& info) {
                             switch (info.param) {
                             case TCoder::MHAligned: return std::string("MHAligned");
                             case TCoder::G3OneD: return std::string("G3OneD");
                             case TCoder::G3TwoD: return std::string("G3TwoD");
                             case TCoder::G4: return std::string("G4");
                             }
                             return std::string();
                         });

TEST(CCITTStrips, StateIsReusedAcrossStripsAfterFinishing)
{
    // Two strips coded one after the other with the same state: each must
    // decode on its own (the second starts with a fresh 1D row / white reference).
    const TBilevel a = MakeRunsImage(100, 10, 20, 1);
    const TBilevel b = MakeRunsImage(100, 10, 20, 2);
    for (TCoder coder : {TCoder::G3TwoD, TCoder::G4}) {
        SCOPED_TRACE(CoderName(coder));
        TCCITTState state;
        state.Reset();
        std::vector<uint8_t> strips[2];
        const TBilevel* imgs[2] = {&a, &b};
        bool abort = false;
        for (int s = 0; s < 2; ++s) {
            TMemoryStream out;
            for (int y = 0; y < imgs[s]->height; ++y) {
                if (coder == TCoder::G4)
                    EncodeG4Row(imgs[s]->Row(y), 100, out, 1, &abort, state);
                else
                    EncodeG3Row(imgs[s]->Row(y), 100, out, 1, &abort, state);
            }
            if (coder == TCoder::G4)
                EncodeG4Row(nullptr, 0, out, 1, &abort, state);
            else
                EncodeG3Row(nullptr, 0, out, 1, &abort, state);
            strips[s] = out.Data();
        }
        EXPECT_EQ(strips[1], Encode(coder, b));
        const TDecoded d = DecodeStripWithLibtiff(LayoutFor(coder, b, 1), strips[1]);
        EXPECT_TRUE(d.ok) << d.errors;
        EXPECT_TRUE(SameBilevel(b, d.data));
    }
}

TEST(CCITTFailure, ShortWriteSetsAbortAndCodingGoesOn)
{
    const TBilevel img = MakeNoise(2481, 30, 5);
    for (TCoder coder : {TCoder::MHAligned, TCoder::G3OneD, TCoder::G3TwoD, TCoder::G4}) {
        SCOPED_TRACE(CoderName(coder));
        TShortStream out(100);
        bool abort = false;
        Encode(coder, img, 1, out, &abort);
        EXPECT_TRUE(abort);
        EXPECT_EQ(out.Size(), 100u);
    }
    // A null abort flag is tolerated.
    TShortStream out(0);
    TCCITTState state;
    EncodeG4Row(img.Row(0), img.width, out, 1, nullptr, state);
    EncodeG4Row(nullptr, 0, out, 1, nullptr, state);
}
