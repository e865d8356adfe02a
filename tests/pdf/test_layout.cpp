// Run-length data, paper sizes and image placement.
#include "PDFPlacement.h"
#include "PDFRunLength.h"
#include "TIOPDFPaperSize.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// An independent RunLengthDecode, as PDF readers do it.
std::vector<uint8_t> RunLengthDecode(const std::vector<uint8_t>& in, bool* sawEnd)
{
    std::vector<uint8_t> out;
    *sawEnd = false;
    for (std::size_t i = 0; i < in.size();) {
        const uint8_t len = in[i++];
        if (len == 128) {
            *sawEnd = i == in.size();
            break;
        }
        if (len < 128) {
            out.insert(out.end(), in.begin() + std::ptrdiff_t(i), in.begin() + std::ptrdiff_t(i + len + 1));
            i += len + 1;
        } else {
            out.insert(out.end(), std::size_t(257 - len), in[i++]);
        }
    }
    return out;
}

std::vector<uint8_t> Rle(const std::vector<uint8_t>& v) { return PDFRunLengthEncode(v.data(), v.size()); }

} // namespace

TEST(PDFRunLength, GoldenPairs)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> in, out;
    };
    std::vector<Case> cases = {
        {"empty input: only the end marker", {}, {128}},
        {"five equal bytes", {9, 9, 9, 9, 9}, {252, 9, 128}},
        {"three different bytes", {1, 2, 3}, {2, 1, 2, 3, 128}},
        {"literal ends on the first byte of a repeated pair", {1, 2, 2, 2}, {1, 1, 2, 255, 2, 128}},
        {"a pair is a run", {4, 4}, {255, 4, 128}},
        {"single byte", {7}, {0, 7, 128}},
        {"200 equal bytes: runs of 128 and 72", std::vector<uint8_t>(200, 0xAB), {129, 0xAB, 185, 0xAB, 128}},
    };
    std::vector<uint8_t> ramp(130);
    for (int i = 0; i < 130; ++i) ramp[std::size_t(i)] = uint8_t(i);
    std::vector<uint8_t> rampOut(ramp.begin(), ramp.begin() + 128);
    rampOut.insert(rampOut.begin(), 127);
    for (const uint8_t b : {1, 128, 129, 128}) rampOut.push_back(b);
    cases.push_back({"130 different bytes: literals of 128 and 2", ramp, rampOut});
    for (const auto& c : cases) EXPECT_EQ(Rle(c.in), c.out) << c.what;
}

TEST(PDFRunLength, RoundTripsAndStaysWithinTheWorstCase)
{
    std::mt19937 rng(7);
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<uint8_t> in(rng() % 700);
        // Short alphabets make runs; wide ones make literals.
        const int alphabet = 1 + int(rng() % (trial % 2 ? 3 : 256));
        for (auto& b : in) b = uint8_t(rng() % alphabet);
        const auto out = Rle(in);
        bool sawEnd = false;
        EXPECT_EQ(RunLengthDecode(out, &sawEnd), in);
        EXPECT_TRUE(sawEnd);
        EXPECT_LE(out.size(), 2 * in.size() + 1);
    }
}

TEST(PDFPaperSize, NamesAreFoundIgnoringCase)
{
    struct Case {
        const char* name;
        TIOPDFPaperSize size;
        int w, h;
    } cases[] = {
        {"A4", iepA4, 595, 842},          {"a4", iepA4, 595, 842},          {"A0", iepA0, 2380, 3368},
        {"A6", iepA6, 297, 421},          {"B5", iepB5, 501, 709},          {"us letter", iepLetter, 612, 792},
        {"US LEGAL", iepLegal, 612, 1008}, {"US Ledger", iepLedger, 1224, 792}, {"US Tabloid", iepTabloid, 792, 1224},
        {"Auto", iepAuto, 0, 0},          {"auto", iepAuto, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PDFPaperSizeFromName(c.name), c.size) << c.name;
        TIOParams p;
        SetPDFPaperSizeByName(p, c.name);
        EXPECT_EQ(p.PDF_PaperWidth, c.w) << c.name;
        EXPECT_EQ(p.PDF_PaperHeight, c.h) << c.name;
    }
    for (const char* unknown : {"", "Letter", "A4 ", "A7"}) {
        EXPECT_EQ(PDFPaperSizeFromName(unknown), iepUnknown) << unknown;
        TIOParams p;
        SetPDFPaperSizeByName(p, unknown);
        EXPECT_EQ(p.PDF_PaperWidth, 595) << unknown;
        EXPECT_EQ(p.PDF_PaperHeight, 842) << unknown;
    }
    EXPECT_EQ(PDFPaperSizeName(iepLetter), "US Letter");
}

TEST(PDFPaperSize, LandscapeRecordsGetSizesTurnedExceptLedgerAndTabloid)
{
    TIOParams p;
    p.PDF_PaperWidth = 842;
    p.PDF_PaperHeight = 595;
    EXPECT_EQ(PDFPaperLayout(p), ielLandscape);
    SetPDFPaperSize(p, iepA5);
    EXPECT_EQ(p.PDF_PaperWidth, 595);
    EXPECT_EQ(p.PDF_PaperHeight, 421);
    SetPDFPaperSize(p, iepTabloid); // never turned
    EXPECT_EQ(p.PDF_PaperWidth, 792);
    EXPECT_EQ(p.PDF_PaperHeight, 1224);
    p.PDF_PaperWidth = 1224;
    p.PDF_PaperHeight = 792;
    EXPECT_EQ(PDFPaperLayout(p), ielPortrait); // the Ledger pair counts as portrait
    SetPDFPaperSize(p, iepA4);
    EXPECT_EQ(p.PDF_PaperWidth, 595);
    SetPDFPaperSize(p, iepUnknown);
    EXPECT_EQ(p.PDF_PaperWidth, 595);
}

TEST(PDFPlacement, FitsShrinksOnlyAndCentres)
{
    struct Case {
        const char* what;
        int iw, ih, aw, ah;
        bool shrink, enlarge, center;
        TIEPlacementRect expected;
    } cases[] = {
        {"A4 300 dpi page on A4", 2480, 3508, 595, 842, true, false, true, {0, 0, 595, 842}},
        {"small image is not enlarged", 400, 300, 595, 842, true, false, true, {97, 271, 497, 571}},
        {"small image enlarged when allowed", 400, 300, 595, 842, true, true, true, {0, 198, 595, 644}},
        {"no centring", 400, 300, 595, 842, true, false, false, {0, 0, 400, 300}},
        {"width limits", 3000, 1000, 595, 842, true, false, true, {0, 322, 595, 520}},
        {"wider than the area, shrinking off", 800, 300, 595, 842, false, false, true, {-102, 271, 698, 571}},
        {"equal ratios: the height limits", 1190, 1684, 595, 842, true, false, true, {0, 0, 595, 842}},
        {"zero area", 100, 100, 0, 842, true, false, true, {0, 0, 0, 0}},
        {"zero image", 0, 100, 595, 842, true, false, true, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PDFPlacementRect(c.iw, c.ih, c.aw, c.ah, c.shrink, c.enlarge, c.center, c.center), c.expected)
            << c.what;
}

TEST(PDFPlacement, RoundsHalvesToEven)
{
    const std::pair<double, int> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {2.4999, 2}, {2.5001, 3},
                                            {-0.5, 0}, {-1.5, -2}, {-2.6, -3}, {720.0, 720}};
    for (const auto& [v, r] : cases) EXPECT_EQ(RoundHalfEven(v), r) << v;
}
