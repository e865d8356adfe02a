// Image operations on tiny inline bitmaps: turns, crop, brightness and
// contrast, colour modes, crop-frame turns.
#include "ColorConversion.h"
#include "CropFrameTurn.h"
#include "ImageBrightContrast.h"
#include "ImageCrop.h"
#include "ImageRotate.h"
#include "VelmaroError.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TIEBitmap Random(int w, int h, TIEPixelFormat f, unsigned seed)
{
    TIEBitmap b(w, h, f);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (f == TIEPixelFormat::ie1g)
                b.SetBit(x, y, rng() & 1);
            else
                b.SetRGB(x, y, rng() & 0xFFFFFF);
        }
    return b;
}

// The turn by its definition: a left turn sends pixel (x, y) of a W x H page
// to (y, W-1-x).
TIEBitmap NaiveLeftTurn(const TIEBitmap& s)
{
    TIEBitmap d(s.Height(), s.Width(), s.PixelFormat());
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) {
            const int dx = y, dy = s.Width() - 1 - x;
            if (s.PixelFormat() == TIEPixelFormat::ie1g)
                d.SetBit(dx, dy, s.GetBit(x, y));
            else
                d.SetRGB(dx, dy, s.GetRGB(x, y));
        }
    return d;
}

TIEBitmap Rgb(int w, int h, std::initializer_list<uint32_t> pixels)
{
    TIEBitmap b(w, h, TIEPixelFormat::ie24RGB);
    auto it = pixels.begin();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetRGB(x, y, *it++);
    return b;
}

} // namespace

TEST(ImageRotate, LeftTurnMovesTheTopRightCornerToTopLeft)
{
    // A B C      C F
    // D E F  ->  B E
    //            A D
    TIEBitmap b = Rgb(3, 2, {0xA, 0xB, 0xC, 0xD, 0xE, 0xF});
    b.DpiX = 300;
    b.DpiY = 200;
    RotateBitmap(b, 90);
    EXPECT_EQ(b, Rgb(2, 3, {0xC, 0xF, 0xB, 0xE, 0xA, 0xD}));
    EXPECT_EQ(b.DpiX, 200);
    EXPECT_EQ(b.DpiY, 300);
    RotateBitmap(b, -90); // a right turn undoes it
    EXPECT_EQ(b, Rgb(3, 2, {0xA, 0xB, 0xC, 0xD, 0xE, 0xF}));
    RotateBitmap(b, 180);
    EXPECT_EQ(b, Rgb(3, 2, {0xF, 0xE, 0xD, 0xC, 0xB, 0xA}));
}

class ImageRotateSizes : public ::testing::TestWithParam<std::tuple<int, int, TIEPixelFormat>> {};

TEST_P(ImageRotateSizes, EveryAngleMatchesTheDefinitionAndFourTurnsAreIdentity)
{
    const auto [w, h, f] = GetParam();
    const TIEBitmap src = Random(w, h, f, unsigned(w * 131 + h));
    const TIEBitmap left = NaiveLeftTurn(src);
    const TIEBitmap half = NaiveLeftTurn(left);
    const TIEBitmap right = NaiveLeftTurn(half);
    const std::pair<int, const TIEBitmap*> cases[] = {{90, &left}, {180, &half}, {270, &right}, {-90, &right},
                                                      {-180, &half}, {450, &left}, {0, &src}};
    for (const auto& [angle, expected] : cases) {
        TIEBitmap b = src;
        RotateBitmap(b, angle);
        EXPECT_EQ(b, *expected) << w << "x" << h << " by " << angle;
    }
    TIEBitmap b = src;
    for (int i = 0; i < 4; ++i) RotateBitmap(b, 90);
    EXPECT_EQ(b, src);
}

INSTANTIATE_TEST_SUITE_P(OddSizes, ImageRotateSizes,
                         ::testing::Combine(::testing::Values(1, 3, 8, 9, 17, 33), ::testing::Values(1, 5, 8, 13, 40),
                                            ::testing::Values(TIEPixelFormat::ie1g, TIEPixelFormat::ie24RGB)));

TEST(ImageRotate, AlphaPlaneTurnsWithThePixels)
{
    TIEBitmap b = Rgb(2, 1, {0x111111, 0x222222});
    b.CreateAlphaChannel();
    b.AlphaScanline(0)[0] = 10;
    RotateBitmap(b, 90); // (1,0) goes to (0,0)
    EXPECT_EQ(b.GetRGB(0, 0), 0x222222u);
    EXPECT_EQ(b.AlphaScanline(0)[0], 255);
    EXPECT_EQ(b.AlphaScanline(1)[0], 10);
}

TEST(ImageRotate, AnglesOffTheQuarterGridAreRefused)
{
    TIEBitmap b(2, 2, TIEPixelFormat::ie24RGB);
    EXPECT_THROW(RotateBitmap(b, 45), EVelmaroError);
}

TEST(ImageCrop, TakesTheFrameFromAPageAndFillsOutsideWhite)
{
    // Each pixel encodes its own position, so the crop's origin is visible.
    TIEBitmap page(200, 100, TIEPixelFormat::ie24RGB);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) page.SetRGB(x, y, uint32_t(x << 8 | y));
    page.DpiX = page.DpiY = 300;

    TIEBitmap b = page;
    CropBitmap(b, 10, 20, 100, 50);
    ASSERT_EQ(b.Width(), 100);
    ASSERT_EQ(b.Height(), 50);
    EXPECT_EQ(b.GetRGB(0, 0), uint32_t(10 << 8 | 20));
    EXPECT_EQ(b.GetRGB(99, 49), uint32_t(109 << 8 | 69));
    EXPECT_EQ(b.DpiX, 300);

    b = page;
    CropBitmap(b, -5, 90, 10, 20); // hangs over the left and bottom edges
    EXPECT_EQ(b.GetRGB(4, 0), 0xFFFFFFu);
    EXPECT_EQ(b.GetRGB(5, 0), uint32_t(0 << 8 | 90));
    EXPECT_EQ(b.GetRGB(9, 9), uint32_t(4 << 8 | 99));
    EXPECT_EQ(b.GetRGB(9, 10), 0xFFFFFFu);

    b = page;
    CropBitmap(b, 500, 500, 3, 3); // entirely off the page
    EXPECT_EQ(b, Rgb(3, 3, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}));

    EXPECT_THROW(CropBitmap(b, 0, 0, 0, 5), EVelmaroError);
}

TEST(ImageCrop, OneBitPagesStayOneBitAtAnyBitOffset)
{
    const TIEBitmap page = Random(37, 11, TIEPixelFormat::ie1g, 7);
    const int frames[][4] = {{0, 0, 37, 11}, {3, 1, 20, 9}, {8, 2, 16, 4}, {-3, -2, 45, 15}, {13, 0, 1, 1}};
    for (const auto& f : frames) {
        TIEBitmap b = page;
        CropBitmap(b, f[0], f[1], f[2], f[3]);
        ASSERT_EQ(b.PixelFormat(), TIEPixelFormat::ie1g);
        for (int y = 0; y < f[3]; ++y)
            for (int x = 0; x < f[2]; ++x) {
                const int sx = x + f[0], sy = y + f[1];
                const bool inside = sx >= 0 && sy >= 0 && sx < page.Width() && sy < page.Height();
                ASSERT_EQ(b.GetBit(x, y), inside ? page.GetBit(sx, sy) : true)
                    << "frame " << f[0] << "," << f[1] << " pixel " << x << "," << y;
            }
    }
}

namespace {

struct TBCCase {
    const char* name;
    int contrast, brightness;
    std::vector<int> in;       // one grey channel value per pixel (all channels alike)
    std::vector<int> expected;
};

} // namespace

class BrightContrast : public ::testing::TestWithParam<TBCCase> {};

TEST_P(BrightContrast, Table)
{
    const TBCCase& c = GetParam();
    TIEBitmap b(int(c.in.size()), 1, TIEPixelFormat::ie24RGB);
    for (int x = 0; x < b.Width(); ++x) b.SetRGB(x, 0, uint32_t(c.in[x] * 0x010101));
    ImageBrightContrast(b, 0, b.Width(), 0, b.Height(), c.contrast, c.brightness);
    for (int x = 0; x < b.Width(); ++x) EXPECT_EQ(b.GetRGB(x, 0), uint32_t(c.expected[x] * 0x010101)) << x;
}

// Means: {0,100,200} -> 100; {97,100,103,100} -> 100; {10,20} -> 15.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrightContrast,
    ::testing::Values(TBCCase{"Brightness512", 0, 512, {0, 100, 255}, {255, 255, 255}},
                      TBCCase{"Brightness512AnyContrast", -50, 512, {0, 100, 255}, {255, 255, 255}},
                      TBCCase{"BrightnessMinus100", 0, -100, {0, 50, 100, 255}, {0, 0, 0, 155}},
                      TBCCase{"ContrastMinus100GivesTheMean", -100, 0, {0, 100, 200}, {100, 100, 100}},
                      TBCCase{"Contrast100TimesEleven", 100, 0, {0, 100, 200, 95, 105}, {0, 100, 255, 45, 155}},
                      TBCCase{"ValueAtTheMeanUnchanged", 70, 0, {100, 100, 100}, {100, 100, 100}},
                      TBCCase{"HalfContrastTruncatesTowardZero", -25, 0, {97, 100, 103, 100}, {99, 100, 101, 100}},
                      TBCCase{"ContrastThenBrightness", 10, 5, {10, 20}, {10, 30}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BrightContrastChannels, EachChannelStretchesAroundItsOwnMean)
{
    // blue mean 20, green mean 170, red mean 60
    TIEBitmap b = Rgb(2, 1, {0x28A00A, 0x50A01E + 0x001400});
    // pixel0: r=0x28(40) g=0xA0(160) b=0x0A(10); pixel1: r=0x50(80) g=0xB4(180) b=0x1E(30)
    ImageBrightContrast(b, 0, 2, 0, 1, 10, 0); // f = 2
    // red mean 60: 40->20, 80->100; green mean 170: 160->150, 180->190; blue mean 20: 10->0, 30->40
    EXPECT_EQ(b.GetRGB(0, 0), uint32_t(20 << 16 | 150 << 8 | 0));
    EXPECT_EQ(b.GetRGB(1, 0), uint32_t(100 << 16 | 190 << 8 | 40));
}

TEST(BrightContrastChannels, ZeroValuesLeaveEvenAOneBitPageAlone)
{
    TIEBitmap b = Random(9, 3, TIEPixelFormat::ie1g, 3);
    const TIEBitmap before = b;
    ImageBrightContrast(b, 0, 9, 0, 3, 0, 0);
    EXPECT_EQ(b, before);
    ImageBrightContrast(b, 0, 9, 0, 3, 0, -1); // any adjustment makes it 24-bit
    EXPECT_EQ(b.PixelFormat(), TIEPixelFormat::ie24RGB);
}

TEST(ColorConversion, BlackAndWhiteThresholdAndGreyLevels)
{
    struct {
        uint32_t rgb;
        int threshold;
        bool white;
        int grey;
    } cases[] = {
        {0x808080, 128, true, 128},  // L = T is white
        {0x7F7F7F, 128, false, 127}, // just below
        {0xFF0000, 128, false, 53},  // pure red
        {0x00FF00, 128, true, 181},  // pure green
        {0x0000FF, 0, true, 20},     // pure blue; threshold 0 makes everything white
        {0xFFFFFF, 255, true, 255},
        {0xFEFEFE, 255, false, 254},
    };
    for (const auto& c : cases) {
        TIEBitmap b = Rgb(1, 1, {c.rgb});
        TIEBitmap g = b;
        ConvertToBlackWhite(b, c.threshold);
        ASSERT_EQ(b.PixelFormat(), TIEPixelFormat::ie1g);
        EXPECT_EQ(b.GetBit(0, 0), c.white) << std::hex << c.rgb;
        ConvertToGrey(g);
        EXPECT_EQ(g.GetRGB(0, 0), uint32_t(c.grey * 0x010101)) << std::hex << c.rgb;
    }
}

TEST(ColorConversion, RowsOfOddWidthPackMostSignificantBitFirst)
{
    TIEBitmap b(11, 2, TIEPixelFormat::ie24RGB); // black
    b.SetRGB(0, 0, 0xFFFFFF);
    b.SetRGB(10, 0, 0xFFFFFF);
    b.SetRGB(8, 1, 0xFFFFFF);
    b.DpiX = 200;
    ConvertToBlackWhite(b, 128);
    EXPECT_EQ(b.Scanline(0)[0], 0x80);
    EXPECT_EQ(b.Scanline(0)[1] & 0xE0, 0x20);
    EXPECT_EQ(b.Scanline(1)[1] & 0xE0, 0x80);
    EXPECT_EQ(b.DpiX, 200);
}

// Every one of the 256^3 colours, laid out on a page whose width is no
// multiple of 8 or 16 so that each row also ends in a partial byte, compared
// with the plain per-pixel formula: grey levels, and black and white at the
// edges of the threshold range.
TEST(ColorConversion, EveryColourMatchesThePlainFormula)
{
    const int W = 4099, H = (1 << 24) / W + 1;
    TIEBitmap page(W, H, TIEPixelFormat::ie24RGB);
    uint32_t c = 0;
    for (int y = 0; y < H; ++y) {
        uint8_t* p = page.Scanline(y);
        for (int x = 0; x < W; ++x, ++c, p += 3) {
            const uint32_t rgb = c & 0xFFFFFF; // the last row starts over
            p[0] = uint8_t(rgb), p[1] = uint8_t(rgb >> 8), p[2] = uint8_t(rgb >> 16);
        }
    }
    auto level = [&](int x, int y) {
        const uint8_t* p = page.Scanline(y) + 3 * x;
        return (21 * p[2] + 71 * p[1] + 8 * p[0]) / 100;
    };

    TIEBitmap grey = page;
    ConvertToGrey(grey);
    int wrong = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint8_t* g = grey.Scanline(y) + 3 * x;
            const int l = level(x, y);
            if (g[0] != l || g[1] != l || g[2] != l) {
                if (++wrong <= 5) ADD_FAILURE() << "grey of " << std::hex << page.GetRGB(x, y);
            }
        }
    EXPECT_EQ(wrong, 0);

    for (int threshold : {0, 1, 128, 172, 255, 256}) {
        TIEBitmap bw = page;
        ConvertToBlackWhite(bw, threshold);
        ASSERT_EQ(bw.PixelFormat(), TIEPixelFormat::ie1g);
        wrong = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (bw.GetBit(x, y) != (level(x, y) >= threshold)) {
                    if (++wrong <= 5)
                        ADD_FAILURE() << "threshold " << threshold << ", colour " << std::hex << page.GetRGB(x, y);
                }
        EXPECT_EQ(wrong, 0) << "threshold " << threshold;
    }
}

// Narrow pages: rows shorter than one block of pixels, and rows that end a
// few pixels after one, with the bits past the width left 0.
TEST(ColorConversion, NarrowAndOddWidthsPackTheirLastByte)
{
    for (int w : {1, 7, 8, 9, 15, 16, 17, 31, 33, 47}) {
        const TIEBitmap page = Random(w, 5, TIEPixelFormat::ie24RGB, unsigned(w));
        for (int threshold : {1, 100, 128, 172, 255}) {
            TIEBitmap bw = page;
            ConvertToBlackWhite(bw, threshold);
            TIEBitmap grey = page;
            ConvertToGrey(grey);
            for (int y = 0; y < 5; ++y) {
                for (int x = 0; x < w; ++x) {
                    const uint32_t rgb = page.GetRGB(x, y);
                    const int l = Luminance(int(rgb >> 16), int(rgb >> 8 & 0xFF), int(rgb & 0xFF));
                    EXPECT_EQ(bw.GetBit(x, y), l >= threshold) << "width " << w << " x " << x;
                    EXPECT_EQ(grey.GetRGB(x, y), uint32_t(l) * 0x010101u) << "width " << w << " x " << x;
                }
                if (w % 8) {
                    EXPECT_EQ(bw.Scanline(y)[w / 8] & (0xFF >> (w % 8)), 0) << "width " << w;
                }
            }
        }
    }
}

TEST(ColorConversion, OneBitPagesKeepTheirBitsForBlackAndWhiteAndBecomeGreyPixels)
{
    const TIEBitmap page = Random(13, 3, TIEPixelFormat::ie1g, 5);
    TIEBitmap bw = page;
    ConvertToBlackWhite(bw, 255);
    EXPECT_EQ(bw, page);
    TIEBitmap grey = page;
    ConvertToGrey(grey);
    ASSERT_EQ(grey.PixelFormat(), TIEPixelFormat::ie24RGB);
    for (int x = 0; x < 13; ++x) EXPECT_EQ(grey.GetRGB(x, 1), page.GetBit(x, 1) ? 0xFFFFFFu : 0u);
}

TEST(CropFrameTurn, FrameFollowsThePage)
{
    const TPageFrame frame{10, 20, 100, 50, 800, 600};
    EXPECT_EQ(VertexRotate270(frame), (TPageFrame{530, 10, 50, 100, 600, 800}));
    EXPECT_EQ(VertexRotate90(frame), (TPageFrame{20, 690, 50, 100, 600, 800}));
    // half turn: W - X - w, H - Y - h
    EXPECT_EQ(VertexRotate90(VertexRotate90(frame)), (TPageFrame{690, 530, 100, 50, 800, 600}));

    TPageFrame a = frame, b = frame;
    for (int i = 0; i < 4; ++i) {
        a = VertexRotate90(a);
        b = VertexRotate270(b);
    }
    EXPECT_EQ(a, frame);
    EXPECT_EQ(b, frame);

    const TPageFrame whole{0, 0, 800, 600, 800, 600};
    EXPECT_EQ(VertexRotate90(whole), (TPageFrame{0, 0, 600, 800, 600, 800}));
    EXPECT_EQ(VertexRotate270(whole), (TPageFrame{0, 0, 600, 800, 600, 800}));
}

TEST(CropFrameTurn, FrameStaysOnTheSamePixelsAsTheTurnedPage)
{
    // Mark the frame's pixels, turn page and frame, and compare.
    TIEBitmap page(7, 5, TIEPixelFormat::ie1g);
    const TPageFrame frame{1, 2, 3, 2, 7, 5};
    for (int y = frame.Y; y < frame.Y + frame.Height; ++y)
        for (int x = frame.X; x < frame.X + frame.Width; ++x) page.SetBit(x, y, false);
    for (const bool left : {true, false}) {
        TIEBitmap turned = page;
        RotateBitmap(turned, left ? 90 : 270);
        const TPageFrame f = left ? VertexRotate90(frame) : VertexRotate270(frame);
        ASSERT_EQ(turned.Width(), f.PageWidth);
        for (int y = 0; y < turned.Height(); ++y)
            for (int x = 0; x < turned.Width(); ++x) {
                const bool inFrame = x >= f.X && x < f.X + f.Width && y >= f.Y && y < f.Y + f.Height;
                EXPECT_EQ(!turned.GetBit(x, y), inFrame) << (left ? "left " : "right ") << x << "," << y;
            }
    }
}
