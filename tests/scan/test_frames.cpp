// SANE frames to page bitmaps, on tiny inline frames.
#include "EScanError.h"
#include "TFrameAssembler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Builds one frame's parameters from value-initialised fields, so any field not set here stays
// zero; `last` defaults to true, which makes a single call describe a whole one-frame page.
SANE_Parameters Params(SANE_Frame format, int ppl, int lines, int depth, int bpl, bool last = true)
{
    SANE_Parameters p{};
    p.format = format;
    p.last_frame = last ? SANE_TRUE : SANE_FALSE;
    p.pixels_per_line = ppl;
    p.lines = lines;
    p.depth = depth;
    p.bytes_per_line = bpl;
    return p;
}

// One frame fed in pieces of `piece` bytes, as sane_read may deliver it.
void Frame(TFrameAssembler& a, const SANE_Parameters& p, const std::vector<uint8_t>& data, std::size_t piece = 1)
{
    a.Begin(p);
    // The last piece is cut with std::min, so 6 bytes in pieces of 4 are fed as 4 and 2. Small
    // pieces make samples and lines straddle Feed calls.
    for (std::size_t i = 0; i < data.size(); i += piece) a.Feed(data.data() + i, std::min(piece, data.size() - i));
    a.EndFrame();
}

// Turns a thrown EScanError into its status. A run that throws nothing returns
// SANE_STATUS_CANCELLED, so it cannot match whatever status a test expects.
SANE_Status StatusOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EScanError& e) {
        return e.Status();
    }
    return SANE_STATUS_CANCELLED; // "no error" marker for the tests
}

TEST(FrameAssembler, OneBitOneIsBlack)
{
    TFrameAssembler a;
    // 10 pixels, 2 lines; bytes_per_line 3 (one byte of padding).
    Frame(a, Params(SANE_FRAME_GRAY, 10, 2, 1, 3), {0b10000000, 0b01000000, 0xAA, 0xFF, 0xC0, 0x00}, 2);
    ASSERT_TRUE(a.PageComplete());
    const TIEBitmap b = a.Finish(300, 300);
    ASSERT_EQ(b.PixelFormat(), TIEPixelFormat::ie1g);
    EXPECT_EQ(b.Width(), 10);
    EXPECT_EQ(b.Height(), 2);
    EXPECT_EQ(b.DpiX, 300);
    // The stored bitmap is inverted against SANE, so GetBit false means black.
    EXPECT_FALSE(b.GetBit(0, 0)); // black
    EXPECT_TRUE(b.GetBit(1, 0));
    EXPECT_FALSE(b.GetBit(9, 0));
    EXPECT_TRUE(b.GetBit(8, 0));
    for (int x = 0; x < 10; ++x) EXPECT_FALSE(b.GetBit(x, 1)) << x;
}

TEST(FrameAssembler, OneBitBitsPastTheWidthAreWhiteWhateverTheScannerSent)
{
    // A writer copying whole bytes would store them: the same page must
    // give the same file.
    TFrameAssembler a;
    Frame(a, Params(SANE_FRAME_GRAY, 10, 1, 1, 2), {0x00, 0xFF});
    const TIEBitmap b = a.Finish(300, 300);
    EXPECT_EQ(b.Scanline(0)[0], 0xFF);
    // The input 0x00 (all white) is stored as 0xFF. The input 0xFF becomes 00111111, that is 0x3F:
    // the two real black pixels give 0 bits, and the six padding bits are forced to white 1 bits.
    EXPECT_EQ(b.Scanline(0)[1], 0x3F); // pixels 8 and 9 black, six bits of padding white
}

TEST(FrameAssembler, LastPageGreyOnlyForGreyFramesOfEightOrSixteenBits)
{
    struct TCase {
        const char* Name;
        std::vector<SANE_Parameters> Frames;
        bool Grey;
    };
    const TCase cases[] = {
        {"grey 8", {Params(SANE_FRAME_GRAY, 2, 1, 8, 2)}, true},
        {"grey 16", {Params(SANE_FRAME_GRAY, 1, 1, 16, 2)}, true},
        {"1-bit", {Params(SANE_FRAME_GRAY, 16, 1, 1, 2)}, false},
        {"rgb", {Params(SANE_FRAME_RGB, 1, 2, 8, 3)}, false},
        {"three-pass",
         {Params(SANE_FRAME_RED, 2, 1, 8, 2, false), Params(SANE_FRAME_GREEN, 2, 1, 8, 2, false),
          Params(SANE_FRAME_BLUE, 2, 1, 8, 2)},
         false},
    };
    // One assembler serves every case, so state from an earlier page can leak into the next one.
    TFrameAssembler a;
    for (const TCase& c : cases) {
        // Each case follows a page of the other kind, so a flag left from
        // the last page shows.
        Frame(a, Params(c.Grey ? SANE_FRAME_RGB : SANE_FRAME_GRAY, 1, 1, 8, 3), {1, 2, 3});
        a.Finish(100, 100);
        for (const SANE_Parameters& p : c.Frames)
            Frame(a, p, std::vector<uint8_t>(std::size_t(p.bytes_per_line) * std::size_t(p.lines), 9));
        a.Finish(100, 100);
        EXPECT_EQ(a.LastPageGrey(), c.Grey) << c.Name;
    }
}

TEST(FrameAssembler, GreyEightAndSixteenBits)
{
    TFrameAssembler a;
    Frame(a, Params(SANE_FRAME_GRAY, 3, 1, 8, 3), {0, 128, 255});
    TIEBitmap b = a.Finish(100, 100);
    // 8-bit grey is widened to 24-bit RGB with the sample repeated in all three channels.
    ASSERT_EQ(b.PixelFormat(), TIEPixelFormat::ie24RGB);
    EXPECT_EQ(b.GetRGB(0, 0), 0x000000u);
    EXPECT_EQ(b.GetRGB(1, 0), 0x808080u);
    EXPECT_EQ(b.GetRGB(2, 0), 0xFFFFFFu);

    // 16-bit samples in host order: the high byte is kept.
    std::vector<uint8_t> data(4);
    const uint16_t s[2] = {0x12FF, 0xAB00};
    std::memcpy(data.data(), s, 4);
    // In pieces of 3, the second sample's two bytes arrive in different Feed calls. 0x12FF keeps
    // 0x12 and 0xAB00 keeps 0xAB, whatever the low byte holds.
    Frame(a, Params(SANE_FRAME_GRAY, 2, 1, 16, 4), data, 3);
    b = a.Finish(100, 100);
    EXPECT_EQ(b.GetRGB(0, 0), 0x121212u);
    EXPECT_EQ(b.GetRGB(1, 0), 0xABABABu);
}

TEST(FrameAssembler, RgbEightAndSixteenBitsDropPixelsPastTheLine)
{
    TFrameAssembler a;
    // Two pixels per line, but the lines hold three (ppl < bytes_per_line / 3).
    Frame(a, Params(SANE_FRAME_RGB, 2, 1, 8, 9), {1, 2, 3, 4, 5, 6, 7, 8, 9});
    TIEBitmap b = a.Finish(150, 75);
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.GetRGB(0, 0), 0x010203u);
    EXPECT_EQ(b.GetRGB(1, 0), 0x040506u);
    // DpiX and DpiY come from the two Finish arguments, which may differ.
    EXPECT_EQ(b.DpiX, 150);
    EXPECT_EQ(b.DpiY, 75);

    const uint16_t s[3] = {0x1000, 0x2000, 0x3000};
    std::vector<uint8_t> data(6);
    std::memcpy(data.data(), s, 6);
    Frame(a, Params(SANE_FRAME_RGB, 1, 1, 16, 6), data);
    // 16-bit RGB keeps each high byte: 0x1000, 0x2000 and 0x3000 give 0x102030.
    EXPECT_EQ(a.Finish(1, 1).GetRGB(0, 0), 0x102030u);
}

// Rows long enough for the sixteen- and five-pixel steps, with a tail.
TEST(FrameAssembler, WideGreyAndColourRowsEveryPixel)
{
    // 37 is 16+16+5 and 41 is 16+16+5+4. Pieces of 50 and 64 bytes also split rows across Feed
    // calls.
    for (int w : {16, 37, 41}) {
        std::vector<uint8_t> grey, rgb;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < w; ++x) {
                grey.push_back(uint8_t(x * 7 + y));
                rgb.insert(rgb.end(), {uint8_t(x), uint8_t(100 + x + y), uint8_t(200 - x)});
            }
        TFrameAssembler a;
        Frame(a, Params(SANE_FRAME_GRAY, w, 2, 8, w), grey, 50);
        const TIEBitmap g = a.Finish(1, 1);
        Frame(a, Params(SANE_FRAME_RGB, w, 2, 8, 3 * w), rgb, 64);
        const TIEBitmap c = a.Finish(1, 1);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < w; ++x) {
                // Values wrap through uint8_t, for example x=40, y=1 gives 281, stored as 25.
                const uint32_t v = uint8_t(x * 7 + y);
                ASSERT_EQ(g.GetRGB(x, y), v * 0x010101u) << w << ": " << x << "," << y;
                ASSERT_EQ(c.GetRGB(x, y), uint32_t(x) << 16 | uint32_t(100 + x + y) << 8 | uint32_t(200 - x))
                    << w << ": " << x << "," << y;
            }
    }
}

TEST(FrameAssembler, ThreePassFramesInAnyOrder)
{
    for (const auto& order : std::vector<std::vector<SANE_Frame>>{{SANE_FRAME_RED, SANE_FRAME_GREEN, SANE_FRAME_BLUE},
                                                                  {SANE_FRAME_BLUE, SANE_FRAME_RED, SANE_FRAME_GREEN}}) {
        TFrameAssembler a;
        for (std::size_t i = 0; i < 3; ++i) {
            const SANE_Frame f = order[i];
            const uint8_t v = f == SANE_FRAME_RED ? 0x11 : f == SANE_FRAME_GREEN ? 0x22 : 0x33;
            EXPECT_FALSE(a.PageComplete());
            // Only the third frame is marked last. The page must not report complete before it
            // arrives, whatever the colour order.
            Frame(a, Params(f, 2, 2, 8, 2, i == 2), {v, v, v, v});
        }
        ASSERT_TRUE(a.PageComplete());
        const TIEBitmap b = a.Finish(1, 1);
        // The colours land in their own channels regardless of arrival order: red 0x11, green
        // 0x22, blue 0x33.
        EXPECT_EQ(b.GetRGB(1, 1), 0x112233u);
    }
}

TEST(FrameAssembler, HandScannerHeightGrowsAsLinesArrive)
{
    TFrameAssembler a;
    std::vector<uint8_t> data;
    for (int y = 0; y < 200; ++y) data.insert(data.end(), {uint8_t(y), uint8_t(y)});
    // lines = −1 marks an unknown height. Pieces of 7 split the 2-byte lines, and the height is
    // counted from whole lines received.
    Frame(a, Params(SANE_FRAME_GRAY, 2, -1, 8, 2), data, 7);
    // With an unknown height, no byte total can be predicted, so 0 is reported.
    EXPECT_EQ(a.ExpectedBytes(), 0);
    const TIEBitmap b = a.Finish(1, 1);
    EXPECT_EQ(b.Height(), 200);
    EXPECT_EQ(b.GetRGB(1, 0), 0u);
    // The last row holds 199, which is 0xC7.
    EXPECT_EQ(b.GetRGB(0, 199), 0xC7C7C7u);
}

TEST(FrameAssembler, RecycledPageHoldsTheNextPageOfItsSize)
{
    TFrameAssembler a;
    Frame(a, Params(SANE_FRAME_GRAY, 5, 2, 8, 5), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    TIEBitmap first = a.Finish(1, 1);
    // The pixel address is kept so the next page can be checked against the same memory.
    const uint8_t* memory = first.Bits();
    a.Recycle(std::move(first));
    Frame(a, Params(SANE_FRAME_GRAY, 5, 2, 8, 5), {11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 3);
    TIEBitmap second = a.Finish(1, 1);
    EXPECT_EQ(second.Bits(), memory); // assembled where the first page was
    EXPECT_EQ(second.GetRGB(0, 0), 0x0B0B0Bu);
    EXPECT_EQ(second.GetRGB(4, 1), 0x141414u);

    // A page of another size, or one its receiver moved away, is not used.
    a.Recycle(std::move(second));
    // The recycled bitmap is 5 pixels wide but this page is 4, so a new bitmap is made. The values
    // 1..8 put 8 at pixel (3,1).
    Frame(a, Params(SANE_FRAME_GRAY, 4, 2, 8, 4), {1, 2, 3, 4, 5, 6, 7, 8});
    TIEBitmap third = a.Finish(1, 1);
    EXPECT_EQ(third.Width(), 4);
    EXPECT_EQ(third.GetRGB(3, 1), 0x080808u);
    TIEBitmap kept = std::move(third);
    // third is already moved from at this point, so this recycles an empty bitmap.
    a.Recycle(std::move(third));
    Frame(a, Params(SANE_FRAME_GRAY, 4, 2, 8, 4), {8, 7, 6, 5, 4, 3, 2, 1});
    EXPECT_EQ(a.Finish(1, 1).GetRGB(0, 0), 0x080808u);
    // kept still holds the third page's first pixel, so the new page was not written into its
    // memory.
    EXPECT_EQ(kept.GetRGB(0, 0), 0x010101u);
}

struct TBadCase {
    const char* name;
    std::function<void(TFrameAssembler&)> run;
};

class FrameAssemblerFaults : public ::testing::TestWithParam<TBadCase> {};

TEST_P(FrameAssemblerFaults, RefusedAsBadData)
{
    TFrameAssembler a;
    // The case runs against a fresh assembler; its thrown status is compared here.
    EXPECT_EQ(StatusOf([&] { GetParam().run(a); }), SANE_STATUS_GOOD);
    // The assembler starts afresh after the fault.
    Frame(a, Params(SANE_FRAME_GRAY, 1, 1, 8, 1), {7});
    EXPECT_EQ(a.Finish(1, 1).GetRGB(0, 0), 0x070707u);
}

// Shapes refused: zero or negative width; zero lines; RGB 5 wide needs 15 bytes per line, not 14;
// depth 12; oversized width or height; 4 of 6 bytes; 3 bytes of 2-byte hand-scanner lines; 3 bytes
// for 2 one-byte lines.
INSTANTIATE_TEST_SUITE_P(
    Table, FrameAssemblerFaults,
    ::testing::Values(
        TBadCase{"zero_width", [](TFrameAssembler& a) { a.Begin(Params(SANE_FRAME_GRAY, 0, 10, 8, 0)); }},
        TBadCase{"negative_width", [](TFrameAssembler& a) { a.Begin(Params(SANE_FRAME_GRAY, -5, 10, 8, 5)); }},
        TBadCase{"zero_lines", [](TFrameAssembler& a) { a.Begin(Params(SANE_FRAME_GRAY, 5, 0, 8, 5)); }},
        TBadCase{"line_too_short", [](TFrameAssembler& a) { a.Begin(Params(SANE_FRAME_RGB, 5, 2, 8, 14)); }},
        TBadCase{"unknown_depth", [](TFrameAssembler& a) { a.Begin(Params(SANE_FRAME_GRAY, 5, 2, 12, 10)); }},
        TBadCase{"huge_width_refused_before_allocating",
                 [](TFrameAssembler& a) { a.Begin(Params(SANE_FRAME_GRAY, 2000000, 2000000, 8, 2000000)); }},
        TBadCase{"huge_height", [](TFrameAssembler& a) { a.Begin(Params(SANE_FRAME_GRAY, 10, 40001, 8, 10)); }},
        TBadCase{"frame_ends_early",
                 [](TFrameAssembler& a) { Frame(a, Params(SANE_FRAME_GRAY, 2, 3, 8, 2), {1, 2, 3, 4}); }},
        TBadCase{"frame_ends_inside_a_line",
                 [](TFrameAssembler& a) { Frame(a, Params(SANE_FRAME_GRAY, 2, -1, 8, 2), {1, 2, 3}); }},
        TBadCase{"more_lines_than_announced",
                 [](TFrameAssembler& a) { Frame(a, Params(SANE_FRAME_GRAY, 1, 2, 8, 1), {1, 2, 3}); }},
        TBadCase{"three_pass_sizes_differ",
                 [](TFrameAssembler& a) {
                     // Red is 2 pixels wide, so a 3-wide green frame for the same page does not
                     // match.
                     Frame(a, Params(SANE_FRAME_RED, 2, 1, 8, 2, false), {1, 2});
                     a.Begin(Params(SANE_FRAME_GREEN, 3, 1, 8, 3, false));
                 }},
        TBadCase{"three_pass_colour_twice",
                 [](TFrameAssembler& a) {
                     // A second red frame on the same page is refused.
                     Frame(a, Params(SANE_FRAME_RED, 1, 1, 8, 1, false), {1});
                     a.Begin(Params(SANE_FRAME_RED, 1, 1, 8, 1, false));
                 }},
        TBadCase{"three_pass_last_frame_too_soon",
                 [](TFrameAssembler& a) {
                     Frame(a, Params(SANE_FRAME_RED, 1, 1, 8, 1, false), {1});
                     // Blue claims to be the last frame while green is still missing.
                     Frame(a, Params(SANE_FRAME_BLUE, 1, 1, 8, 1, true), {1});
                 }},
        TBadCase{"hand_scanner_three_pass_heights_differ",
                 [](TFrameAssembler& a) {
                     Frame(a, Params(SANE_FRAME_RED, 1, -1, 8, 1, false), {1, 2});
                     // Hand-scanner frames of one page end with different heights, 2 lines against
                     // 3.
                     Frame(a, Params(SANE_FRAME_GREEN, 1, -1, 8, 1, false), {1, 2, 3});
                 }},
        TBadCase{"finish_before_complete",
                 [](TFrameAssembler& a) {
                     Frame(a, Params(SANE_FRAME_RED, 1, 1, 8, 1, false), {1});
                     // The page still lacks green and blue, so Finish is refused.
                     a.Finish(1, 1);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
