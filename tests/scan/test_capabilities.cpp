// Decisions taken from option descriptors alone, as tables of hand-built
// descriptors: colour modes, resolutions, sources, the scan area.
#include "ScanCapabilities.h"

#include <gtest/gtest.h>

#include <sane/saneopts.h>

#include <cmath>

namespace {

// Builds a string option whose allowed values are a fixed list of spellings, the shape the "mode"
// and "source" rows below hand to ChooseMode and FindSources.
TScanOption StringList(const std::string& name, std::vector<std::string> values)
{
    TScanOption o;
    o.Name = name;
    o.Type = SANE_TYPE_STRING;
    o.Constraint = SANE_CONSTRAINT_STRING_LIST;
    o.Strings = std::move(values);
    return o;
}

// Builds a word-list option. The values are doubles, so a SANE_TYPE_FIXED list can hold fractional
// entries such as 99.9999.
TScanOption WordList(const std::string& name, std::vector<double> values, SANE_Value_Type type = SANE_TYPE_INT)
{
    TScanOption o;
    o.Name = name;
    o.Type = type;
    o.Constraint = SANE_CONSTRAINT_WORD_LIST;
    o.Words = std::move(values);
    return o;
}

// Builds a range option. The unit decides how AreaToDevice converts inches, and a quant of 0
// stands for a range without steps, as in range_without_quant.
TScanOption Range(const std::string& name, double min, double max, double quant, SANE_Unit unit = SANE_UNIT_NONE,
                  SANE_Value_Type type = SANE_TYPE_FIXED)
{
    TScanOption o;
    o.Name = name;
    o.Type = type;
    o.Unit = unit;
    o.Constraint = SANE_CONSTRAINT_RANGE;
    o.Min = min;
    o.Max = max;
    o.Quant = quant;
    return o;
}

// One row of the mode table: the device's mode spellings, its depth words, the requested colour
// index and the expected outcome. Mode and depth are only compared when supported is true.
struct TModeCase {
    const char* name;
    std::vector<std::string> modes;
    std::vector<double> depths; // empty: no depth option
    // The colour index: rows use 0 for black and white, 1 for grey and 3 for colour, and 2 is
    // expected to be refused.
    int color;
    bool supported;
    std::string mode;
    // The expected Depth is 0 when a bilevel mode name is picked, even if depth 1 is on offer, as
    // in lineart_preferred_for_bw.
    int depth;
};

class ChooseModeTest : public ::testing::TestWithParam<TModeCase> {};

TEST_P(ChooseModeTest, PicksModeAndDepth)
{
    const TModeCase& c = GetParam();
    std::vector<TScanOption> options{StringList("mode", c.modes)};
    if (!c.depths.empty()) options.push_back(WordList("depth", c.depths));
    const auto choice = ChooseMode(options, c.color);
    ASSERT_EQ(choice.has_value(), c.supported);
    // ChooseMode and SupportsColor must agree on every row.
    EXPECT_EQ(SupportsColor(options, c.color), c.supported);
    if (!c.supported) return;
    EXPECT_EQ(choice->Mode, c.mode);
    EXPECT_EQ(choice->Depth, c.depth);
}

// Black and white falls back to grey only at depth 1: grey with depths {8, 16} is refused, while
// grey with {1, 8, 16} gives Gray at depth 1. Colour needs depth 8, so a depth list of only 16 is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Table, ChooseModeTest,
    ::testing::Values(
        TModeCase{"grey_only_refuses_colour", {"Gray"}, {8}, 3, false, "", 0},
        TModeCase{"grey_only_gives_grey", {"Gray"}, {8}, 1, true, "Gray", 8},
        TModeCase{"grey_only_without_depth_1_refuses_bw", {"Gray"}, {8, 16}, 0, false, "", 0},
        TModeCase{"lineart_preferred_for_bw", {"Lineart", "Halftone", "Gray", "Color"}, {1, 8}, 0, true, "Lineart", 0},
        TModeCase{"halftone_only_when_no_lineart", {"Halftone", "Gray"}, {}, 0, true, "Halftone", 0},
        TModeCase{"binary_is_bw", {"Binary", "Gray"}, {}, 0, true, "Binary", 0},
        TModeCase{"black_and_white_words", {"Black & White", "True Gray", "24bit Color"}, {}, 0, true, "Black & White", 0},
        TModeCase{"grey_at_depth_1_is_bw", {"Gray", "Color"}, {1, 8, 16}, 0, true, "Gray", 1},
        TModeCase{"colour_names_matched_without_case", {"gray", "COLOR"}, {8}, 3, true, "COLOR", 8},
        TModeCase{"grey_spelled_grey", {"Greyscale"}, {}, 1, true, "Greyscale", 0},
        TModeCase{"colour_needs_depth_8", {"Color"}, {16}, 3, false, "", 0},
        TModeCase{"unknown_colour_index", {"Gray", "Color"}, {8}, 2, false, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChooseMode, DeviceWithoutModeOptionLeavesItAlone)
{
    // With no mode option the choice still succeeds, but it carries an empty mode and depth 0.
    const auto choice = ChooseMode({}, 3);
    ASSERT_TRUE(choice);
    EXPECT_TRUE(choice->Mode.empty());
    EXPECT_EQ(choice->Depth, 0);
}

struct TResolutionCase {
    const char* name;
    TScanOption option;
    int asked;
    int expected;
};

class NearestResolutionTest : public ::testing::TestWithParam<TResolutionCase> {};

TEST_P(NearestResolutionTest, Picks)
{
    const TResolutionCase& c = GetParam();
    EXPECT_EQ(NearestResolution({c.option}, c.asked), c.expected);
}

// Range steps count from the minimum. With min 50 and quant 25, both 310 and 290 land on 300. With
// quant 100 the steps are 50, 150 and 250, so 200 ties and goes up to 250. In a list, 200 is 50
// from 150 and 100 from 300, giving 150. In the fixed list, 299.99 is expected to come back as
// 300, so the result is rounded rather than truncated.
INSTANTIATE_TEST_SUITE_P(
    Table, NearestResolutionTest,
    ::testing::Values(
        TResolutionCase{"range_exact", Range("resolution", 1, 1200, 1), 300, 300},
        TResolutionCase{"range_quant_rounds_down", Range("resolution", 50, 1200, 25), 310, 300},
        TResolutionCase{"range_quant_rounds_up", Range("resolution", 50, 1200, 25), 290, 300},
        TResolutionCase{"range_quant_tie_goes_up", Range("resolution", 50, 1200, 100), 200, 250},
        TResolutionCase{"range_clamps_above", Range("resolution", 75, 600, 1), 1200, 600},
        TResolutionCase{"range_clamps_below", Range("resolution", 150, 600, 1), 72, 150},
        TResolutionCase{"range_without_quant", Range("resolution", 100, 400, 0), 72, 100},
        TResolutionCase{"list_exact", WordList("resolution", {75, 150, 300, 600}), 300, 300},
        TResolutionCase{"list_nearest", WordList("resolution", {75, 150, 300, 600}), 200, 150},
        TResolutionCase{"list_tie_goes_up", WordList("resolution", {100, 300}), 200, 300},
        TResolutionCase{"list_above_all", WordList("resolution", {75, 150, 300, 600}), 1200, 600},
        TResolutionCase{"fixed_list", WordList("resolution", {99.9999, 299.99}, SANE_TYPE_FIXED), 300, 300}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a resolution option, the asked value passes through unchanged.
TEST(NearestResolution, NoResolutionOptionKeepsTheAsked) { EXPECT_EQ(NearestResolution({}, 300), 300); }

struct TSourceCase {
    const char* name;
    std::vector<std::string> sources;
    // An empty expected string means no source of that kind is found.
    std::string flatbed, feeder, duplex;
};

class FindSourcesTest : public ::testing::TestWithParam<TSourceCase> {};

TEST_P(FindSourcesTest, Finds)
{
    const TSourceCase& c = GetParam();
    const std::vector<TScanOption> options{StringList("source", c.sources)};
    const TSourceNames n = FindSources(options);
    EXPECT_EQ(n.Flatbed, c.flatbed);
    EXPECT_EQ(n.Feeder, c.feeder);
    EXPECT_EQ(n.Duplex, c.duplex);
    // HasDuplex and HasFeeder are expected to follow exactly whether FindSources found a name.
    EXPECT_EQ(HasDuplex(options), !c.duplex.empty());
    EXPECT_EQ(HasFeeder(options), !c.feeder.empty());
}

// Names are matched regardless of case. "ADF Front" wins as the feeder over an earlier "ADF Back",
// but a lone "ADF Back" still serves as the feeder. Unknown names find nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, FindSourcesTest,
    ::testing::Values(
        TSourceCase{"test_backend", {"Flatbed", "Automatic Document Feeder"}, "Flatbed", "Automatic Document Feeder", ""},
        TSourceCase{"adf_and_adf_duplex", {"Flatbed", "ADF", "ADF Duplex"}, "Flatbed", "ADF", "ADF Duplex"},
        TSourceCase{"plain_duplex", {"FLATBED", "adf", "Duplex"}, "FLATBED", "adf", "Duplex"},
        TSourceCase{"front_before_back", {"ADF Back", "ADF Front", "ADF Duplex"}, "", "ADF Front", "ADF Duplex"},
        TSourceCase{"back_only", {"ADF Back"}, "", "ADF Back", ""},
        TSourceCase{"flatbed_only", {"Flatbed"}, "Flatbed", "", ""},
        TSourceCase{"unknown_names", {"Transparency Unit", "Negative"}, "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindSources, NoSourceOption)
{
    // With no source option at all, all three names stay empty.
    const TSourceNames n = FindSources({});
    EXPECT_TRUE(n.Flatbed.empty() && n.Feeder.empty() && n.Duplex.empty());
}

// The four corner ranges share the unit and run from 0 to max, which stands for the bed's size in
// that unit, with no quant.
std::vector<TScanOption> Geometry(SANE_Unit unit, double max, SANE_Value_Type type = SANE_TYPE_FIXED)
{
    return {Range("tl-x", 0, max, 0, unit, type), Range("tl-y", 0, max, 0, unit, type),
            Range("br-x", 0, max, 0, unit, type), Range("br-y", 0, max, 0, unit, type)};
}

struct TAreaCase {
    const char* name;
    std::vector<TScanOption> geometry;
    // The area is left, top, width and height in inches. The expected corners are tl-x, tl-y, br-x
    // and br-y in the geometry's unit.
    TScanAreaInches area;
    int dpi;
    TDeviceArea expected;
};

class AreaToDeviceTest : public ::testing::TestWithParam<TAreaCase> {};

TEST_P(AreaToDeviceTest, Converts)
{
    const TAreaCase& c = GetParam();
    const auto d = AreaToDevice(c.geometry, c.area, c.dpi);
    ASSERT_TRUE(d);
    EXPECT_NEAR(d->TlX, c.expected.TlX, 1e-9);
    EXPECT_NEAR(d->TlY, c.expected.TlY, 1e-9);
    EXPECT_NEAR(d->BrX, c.expected.BrX, 1e-9);
    EXPECT_NEAR(d->BrY, c.expected.BrY, 1e-9);
}

// In millimetres, a left of 0.5 in gives 12.7, and the right edge at 0.5 + 1.0 = 1.5 in gives
// 38.1. In pixels at 200 dpi, the same right edge gives 300 and the bottom at 3 in gives 600. On a
// 200 mm bed, the right edge at 9 in (228.6 mm) and the bottom at 10 in (254 mm) are both clamped
// to 200.
INSTANTIATE_TEST_SUITE_P(
    Table, AreaToDeviceTest,
    ::testing::Values(
        TAreaCase{"millimetres", Geometry(SANE_UNIT_MM, 300), {0.5, 1.0, 1.0, 2.0}, 300, {12.7, 25.4, 38.1, 76.2}},
        TAreaCase{"millimetres_ignore_dpi", Geometry(SANE_UNIT_MM, 300), {0.5, 1.0, 1.0, 2.0}, 600, {12.7, 25.4, 38.1, 76.2}},
        TAreaCase{"pixels_at_the_scan_dpi", Geometry(SANE_UNIT_PIXEL, 10000, SANE_TYPE_INT), {0.5, 1.0, 1.0, 2.0}, 200,
                  {100, 200, 300, 600}},
        TAreaCase{"clamped_to_the_bed", Geometry(SANE_UNIT_MM, 200), {7.0, 1.0, 2.0, 9.0}, 300, {177.8, 25.4, 200, 200}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AreaToDevice, MissingGeometryGivesNothing)
{
    auto g = Geometry(SANE_UNIT_MM, 200);
    // Dropping br-y leaves the geometry incomplete, so no area is produced at all.
    g.pop_back();
    EXPECT_FALSE(AreaToDevice(g, {0, 0, 1, 1}, 300));
}

TEST(AreaFromPrescan, DrawnAreaInInches)
{
    // 300 x 600 pixels at (150, 300), drawn on a 300 dpi prescan.
    const TScanAreaInches a = AreaFromPrescan(150, 300, 450, 900, 300, 300);
    // The corners (150, 300) to (450, 900) at 300 dpi give a left of 150/300 = 0.5 in and a width
    // of 300/300 = 1 in. The top is 300/300 = 1 in and the height is 600/300 = 2 in.
    EXPECT_DOUBLE_EQ(a.Left, 0.5);
    EXPECT_DOUBLE_EQ(a.Top, 1.0);
    EXPECT_DOUBLE_EQ(a.Width, 1.0);
    EXPECT_DOUBLE_EQ(a.Height, 2.0);
    // The area belongs to its prescan: scanning at 600 dpi afterwards scans
    // the same inches, since nothing here depends on the scan's resolution.
    const auto mm = AreaToDevice(Geometry(SANE_UNIT_MM, 300), a, 600);
    ASSERT_TRUE(mm);
    // One inch of width is 25.4 mm even though the scan is at 600 dpi.
    EXPECT_NEAR(mm->BrX - mm->TlX, 25.4, 1e-9);
}

TEST(AreaFromPrescan, TopAndHeightUseTheVerticalResolution)
{
    // Horizontal values divide by 100 dpi: left 100/100 = 1 and width 200/100 = 2. Vertical values
    // divide by 200: top 100/200 = 0.5 and height 400/200 = 2.
    const TScanAreaInches a = AreaFromPrescan(100, 100, 300, 500, 100, 200);
    EXPECT_DOUBLE_EQ(a.Left, 1.0);
    EXPECT_DOUBLE_EQ(a.Width, 2.0);
    EXPECT_DOUBLE_EQ(a.Top, 0.5);
    EXPECT_DOUBLE_EQ(a.Height, 2.0);
}

} // namespace
