// Scanning through SANE's test backend (private SANE_CONFIG_DIR), with
// scanimage as the reference for the pixels it delivers.
#include "SaneTestSupport.h"

#include "EScanError.h"
#include "ScanCapabilities.h"
#include "TScanDevice.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <set>
#include <thread>

namespace {

// The shell's exit status is 0 only when scanimage is on PATH. Comparison tests skip instead of
// failing when it is missing.
bool HaveScanimage() { return std::system("command -v scanimage >/dev/null 2>&1") == 0; }

// Each test opens test:0 afresh over the private configuration, puts its options back to one known
// state and collects scanned pages in `pages`.
class ScanDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This runs before the device is opened so that SANE finds the private configuration.
        // Later tests reuse the directory made by the first call.
        UsePrivateSaneConfig();
        dev = std::make_unique<TScanDevice>("test:0");
        // The backend keeps option values from one opening to the next;
        // every test starts from the same ones.
        dev->SetOption("read-return-value", "Default");
        dev->SetOption("hand-scanner", "no");
        // three-pass only becomes settable while the mode is Color (see
        // OptionsAreReadAgainWhenTheBackendSaysSo), so colour is chosen briefly and Gray is
        // restored afterwards.
        dev->SetOption("mode", "Color");
        dev->SetOption("three-pass", "no");
        dev->SetOption("mode", "Gray");
        dev->SetOption("depth", "8");
        dev->SetOption("source", "Flatbed");
        dev->SetOption("test-picture", "Grid");
        dev->SetOption("read-delay", "no");
        // This is an 80 x 100 mm area from the origin, the same area kArea gives scanimage.
        for (auto [name, value] : {std::pair{"tl-x", "0"}, {"tl-y", "0"}, {"br-x", "80"}, {"br-y", "100"}})
            dev->SetOption(name, value);
    }

    // Scans with the settings; pages kept in `pages`.
    TScanOutcome Scan(const TScanSettings& s, std::function<void(int)> afterPage = {})
    {
        // Settings are applied before every acquisition. afterPage receives the number of pages
        // held so far, starting at 1, which lets a test change options between pages.
        dev->ApplySettings(s);
        TScanCallbacks cb;
        cb.Page = [&](TIEBitmap&& page) {
            pages.push_back(std::move(page));
            if (afterPage) afterPage(int(pages.size()));
        };
        return dev->Acquire(cb);
    }

    static TScanSettings Settings(int color, int dpi, TScanSource source = TScanSource::Flatbed)
    {
        TScanSettings s;
        s.Color = color;
        s.Resolution = dpi;
        s.Source = source;
        return s;
    }

    // The comparison test resets this pointer so that scanimage can open the same device.
    std::unique_ptr<TScanDevice> dev;
    std::vector<TIEBitmap> pages;
};

TEST_F(ScanDevice, ListsTheTestDevices)
{
    std::set<std::string> names;
    for (const TScanDeviceInfo& d : TSaneLibrary::Devices()) {
        names.insert(d.Name);
        if (d.Name == "test:0") {
            EXPECT_EQ(d.Vendor, "Noname");
            EXPECT_EQ(d.Model, "frontend-tester");
            EXPECT_EQ(d.Type, "virtual device");
        }
    }
    EXPECT_TRUE(names.count("test:0") && names.count("test:1"));
}

TEST_F(ScanDevice, FlatbedGivesOnePage)
{
    const TScanOutcome o = Scan(Settings(1, 100));
    EXPECT_EQ(o.Pages, 1);
    EXPECT_FALSE(o.Cancelled);
    ASSERT_EQ(pages.size(), 1u);
    // 80 x 100 mm at 100 dpi, as the backend computes it (truncated).
    EXPECT_EQ(pages[0].Width(), 314);
    EXPECT_EQ(pages[0].Height(), 393);
    EXPECT_EQ(pages[0].DpiX, 100);
    EXPECT_EQ(pages[0].DpiY, 100);
    // The device reports the resolution it actually uses, here the 100 dpi that was asked for.
    EXPECT_EQ(dev->Resolution(), 100);
}

TEST_F(ScanDevice, FeederGivesTenPagesInOrder)
{
    std::vector<int> progressPages;
    dev->ApplySettings(Settings(1, 50, TScanSource::Feeder));
    EXPECT_EQ(dev->OptionText("source"), "Automatic Document Feeder");
    TScanCallbacks cb;
    cb.Progress = [&](int page, long long bytes, long long expected) {
        // Each page number is recorded once when it first appears, so the list reads 1 to 10 if
        // progress moves page by page.
        if (progressPages.empty() || progressPages.back() != page) progressPages.push_back(page);
        // Bytes read never exceed the expected total of the page.
        EXPECT_LE(bytes, expected);
    };
    cb.Page = [&](TIEBitmap&& page) {
        // Each page arrives once it is complete, after its own progress.
        EXPECT_EQ(progressPages.back(), int(pages.size()) + 1);
        pages.push_back(std::move(page));
    };
    const TScanOutcome o = dev->Acquire(cb);
    EXPECT_EQ(o.Pages, 10);
    EXPECT_EQ(pages.size(), 10u);
    EXPECT_EQ(progressPages, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The backend's feeder is full again after it reported empty.
    pages.clear();
    // The brace-initialised callbacks supply only a page handler. The second acquisition again
    // yields ten pages.
    EXPECT_EQ(dev->Acquire({[&](TIEBitmap&& p) { pages.push_back(std::move(p)); }, {}}).Pages, 10);
}

// One comparison row: the colour index and extra options for this side, scanimage's arguments for
// the same scan, the expected bilevel format and whether the page should be grey.
struct TCompareCase {
    const char* name;
    int color;
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> scanimageArgs;
    bool bilevel;
    bool grey;
};

class ScanimageCompare : public ScanDevice, public ::testing::WithParamInterface<TCompareCase> {};

TEST_P(ScanimageCompare, SamePixelsAsScanimage)
{
    if (!HaveScanimage()) GTEST_SKIP() << "scanimage (sane-utils) is not installed";
    const TCompareCase& c = GetParam();
    // Both sides scan at 75 dpi. Settings not given in a row come from SetUp (Gray, depth 8,
    // Grid), which scanimage is told explicitly.
    TScanSettings s = Settings(c.color, 75);
    s.Options = c.options;
    ASSERT_EQ(Scan(s).Pages, 1);
    const TIEBitmap& page = pages[0];

    TempDir tmp;
    std::vector<std::string> argv{"scanimage", "-d", "test:0", "--format=pnm", "--resolution", "75"};
    argv.insert(argv.end(), c.scanimageArgs.begin(), c.scanimageArgs.end());
    dev.reset(); // scanimage opens the same device in its own process; ours is closed meanwhile
    // scanimage's stdout becomes ref.pnm, and any nonzero exit or signal fails the test.
    ASSERT_EQ(RunToFile(argv, tmp / "ref.pnm"), 0);
    TPnm ref;
    ASSERT_TRUE(ReadPnm(tmp / "ref.pnm", ref));

    ASSERT_EQ(page.Width(), ref.width);
    ASSERT_EQ(page.Height(), ref.height);
    EXPECT_EQ(page.DpiX, 75);
    EXPECT_EQ(page.DpiY, 75);
    // Bilevel pages must be 1-bit; all others, grey or 16-bit included, must be 24-bit RGB.
    EXPECT_EQ(page.PixelFormat(), c.bilevel ? TIEPixelFormat::ie1g : TIEPixelFormat::ie24RGB);
    if (!c.bilevel) {
        EXPECT_EQ(page.IsGrayScale(), c.grey);
    }
    std::set<uint32_t> values;
    int mismatches = 0;
    // A maxval of 65535 means two bytes per sample.
    const int bytesPerSample = ref.maxval > 255 ? 2 : 1;
    for (int y = 0; y < ref.height; ++y) {
        for (int x = 0; x < ref.width; ++x) {
            uint32_t expected = 0;
            if (ref.kind == '4') {
                // P4 rows are padded to whole bytes, so a width of 314 gives 40 bytes per row. Bit
                // 7 is the leftmost pixel, and a set bit means black.
                const unsigned char byte = ref.data[std::size_t(y) * ((ref.width + 7) / 8) + x / 8];
                expected = (byte >> (7 - x % 8)) & 1 ? 0x000000 : 0xFFFFFF;
            } else if (ref.kind == '5') {
                // Only the high byte of a 16-bit sample is compared. That byte is copied into R, G
                // and B, so 0x80 becomes 0x808080.
                const uint32_t v = ref.data[(std::size_t(y) * ref.width + x) * bytesPerSample]; // high byte first
                expected = v * 0x010101u;
            } else {
                const std::size_t i = (std::size_t(y) * ref.width + x) * 3 * bytesPerSample;
                // With 16-bit samples, i, i + 2 and i + 4 are the high bytes of R, G and B.
                expected = uint32_t(ref.data[i]) << 16 | uint32_t(ref.data[i + bytesPerSample]) << 8 |
                           ref.data[i + 2 * bytesPerSample];
            }
            const uint32_t got = page.GetRGB(x, y);
            values.insert(got);
            // Only the first three differing pixels are reported one by one; the count covers the
            // rest.
            if (got != expected && ++mismatches <= 3)
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << got << " instead of " << expected;
        }
    }
    EXPECT_EQ(mismatches, 0);
    // At least two distinct values are required, so two blank images cannot pass by matching.
    EXPECT_GE(values.size(), 2u) << "the test picture should not be plain";
}

// For scanimage, -x and -y are width and height. With the origin at 0, they equal SetUp's br-x and
// br-y.
const std::vector<std::string> kArea{"-l", "0", "-t", "0", "-x", "80", "-y", "100"};

// The hand-scanner row passes false, so scanimage gets no area arguments.
std::vector<std::string> Args(std::vector<std::string> a, bool area = true)
{
    if (area) a.insert(a.end(), kArea.begin(), kArea.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScanimageCompare,
    ::testing::Values(
        TCompareCase{"grey_8", 1, {}, Args({"--mode", "Gray", "--depth", "8", "--test-picture", "Grid"}), false, true},
        TCompareCase{"grey_16",
                     1,
                     {{"depth", "16"}, {"test-picture", "Color pattern"}},
                     Args({"--mode", "Gray", "--depth", "16", "--test-picture", "Color pattern"}),
                     false,
                     true},
        TCompareCase{"colour_8",
                     3,
                     {{"test-picture", "Color pattern"}},
                     Args({"--mode", "Color", "--depth", "8", "--test-picture", "Color pattern"}),
                     false,
                     false},
        TCompareCase{"colour_16",
                     3,
                     {{"depth", "16"}, {"test-picture", "Color pattern"}},
                     Args({"--mode", "Color", "--depth", "16", "--test-picture", "Color pattern"}),
                     false,
                     false},
        TCompareCase{"colour_three_pass_gbr",
                     3,
                     {{"three-pass", "yes"}, {"three-pass-order", "GBR"}, {"test-picture", "Color pattern"}},
                     Args({"--mode", "Color", "--three-pass=yes", "--three-pass-order", "GBR", "--test-picture",
                           "Color pattern"}),
                     false,
                     false},
        TCompareCase{"black_and_white_is_grey_at_depth_1", 0, {},
                     Args({"--mode", "Gray", "--depth", "1", "--test-picture", "Grid"}), true, true},
        TCompareCase{"hand_scanner_height_unknown",
                     1,
                     {{"hand-scanner", "yes"}},
                     Args({"--mode", "Gray", "--depth", "8", "--hand-scanner=yes", "--test-picture", "Grid"}, false),
                     false,
                     true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScanDevice, DrawnAreaScansItsRegionAtAnyResolution)
{
    // 300 x 600 pixels at (150, 300) drawn on a 300 dpi prescan.
    TScanSettings s = Settings(1, 300);
    s.AreaEnabled = true;
    // The drawn area is 1 x 2 inches at (0.5, 1). Scanning pixel-exact sizes relies on the private
    // configuration's geometry_quant 0.
    s.Area = AreaFromPrescan(150, 300, 450, 900, 300, 300);
    ASSERT_EQ(Scan(s).Pages, 1);
    EXPECT_EQ(pages[0].Width(), 300);
    EXPECT_EQ(pages[0].Height(), 600);
    // The same inches at half the resolution: the same region.
    s.Resolution = 150;
    pages.clear();
    ASSERT_EQ(Scan(s).Pages, 1);
    EXPECT_EQ(pages[0].Width(), 150);
    EXPECT_EQ(pages[0].Height(), 300);
    // The corners stay in inches: tl-x is 0.5 in = 12.7 mm and br-y is (1 + 2) in = 76.2 mm, at
    // either resolution.
    EXPECT_EQ(dev->OptionText("tl-x"), "12.7");
    EXPECT_EQ(dev->OptionText("br-y"), "76.2");
}

TEST_F(ScanDevice, BlackAndWhiteOnThisDeviceIsGreyAtDepthOne)
{
    // The test device has no bilevel mode name, so black and white becomes Gray at depth 1. Asking
    // for colour afterwards brings depth back to 8.
    dev->ApplySettings(Settings(0, 50));
    EXPECT_EQ(dev->OptionText("mode"), "Gray");
    EXPECT_EQ(dev->OptionText("depth"), "1");
    dev->ApplySettings(Settings(3, 50));
    EXPECT_EQ(dev->OptionText("mode"), "Color");
    EXPECT_EQ(dev->OptionText("depth"), "8");
}

TEST_F(ScanDevice, OptionsAreReadAgainWhenTheBackendSaysSo)
{
    // three-pass is inactive while the mode is Gray. The option is looked up again after the
    // change rather than reusing this pointer.
    const TScanOption* threePass = FindScanOption(dev->Options(), "three-pass");
    ASSERT_TRUE(threePass);
    EXPECT_FALSE(threePass->Active());
    // Setting the mode makes the backend report changed options, so the list is read again and
    // three-pass shows as active.
    dev->SetOption("mode", "color"); // the list's own spelling is used
    EXPECT_EQ(dev->OptionText("mode"), "Color");
    threePass = FindScanOption(dev->Options(), "three-pass");
    ASSERT_TRUE(threePass);
    EXPECT_TRUE(threePass->Active());
}

struct TRefusedCase {
    const char* name;
    // mentions is a fragment the error text must contain, such as the allowed range or list.
    std::string option, value, mentions;
};

class RefusedOption : public ScanDevice, public ::testing::WithParamInterface<TRefusedCase> {};

TEST_P(RefusedOption, NamesTheOption)
{
    const TRefusedCase& c = GetParam();
    try {
        dev->SetOption(c.option, c.value);
        FAIL() << "accepted " << c.option << "=" << c.value;
    } catch (const EScanError& e) {
        EXPECT_EQ(e.Status(), SANE_STATUS_INVAL);
        const std::string what = e.what();
        // The message must quote the option's name, contain the fragment and begin with the fixed
        // sentence.
        EXPECT_NE(what.find("\"" + c.option + "\""), std::string::npos) << what;
        EXPECT_NE(what.find(c.mentions), std::string::npos) << what;
        EXPECT_EQ(what.rfind("The scanner refused a setting.", 0), 0u) << what;
    }
}

// The ranges and lists are those the test device reports: resolution 1..1200, br-x 0..200, depth
// 1|8|16 and mode Gray|Color.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedOption,
    ::testing::Values(TRefusedCase{"above_range", "resolution", "5000", "1..1200"},
                      TRefusedCase{"below_range", "br-x", "-3", "0..200"},
                      TRefusedCase{"not_in_word_list", "depth", "7", "1|8|16"},
                      TRefusedCase{"not_in_string_list", "mode", "Lineart", "Gray|Color"},
                      TRefusedCase{"not_a_number", "tl-x", "abc", "numbers"},
                      TRefusedCase{"not_a_boolean", "hand-scanner", "maybe", "yes or no"},
                      TRefusedCase{"inactive", "three-pass", "yes", "not active"},
                      TRefusedCase{"unknown", "no-such-option", "1", "has no option"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScanDevice, ValuesTakeTheirUnitAsScanimageDoes)
{
    // A unit is accepted only when it matches the option's own unit. "mm" works for br-x and "DPI"
    // for resolution, but "mm" on resolution is refused.
    dev->SetOption("br-x", "50.5mm");
    EXPECT_EQ(dev->OptionText("br-x"), "50.5");
    dev->SetOption("resolution", "150DPI");
    EXPECT_EQ(dev->OptionText("resolution"), "150");
    EXPECT_THROW(dev->SetOption("resolution", "150mm"), EScanError);
}

TEST_F(ScanDevice, ResolutionTheDeviceLacksBecomesItsNearestWithANote)
{
    // 2400 lies above the 1200 maximum, so the nearest value 1200 is used and exactly one note
    // names both values. A supported 300 gives no note.
    const std::vector<std::string> notes = dev->ApplySettings(Settings(1, 2400));
    EXPECT_EQ(dev->Resolution(), 1200);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("2400"), std::string::npos) << notes[0];
    EXPECT_NE(notes[0].find("1200 dpi"), std::string::npos) << notes[0];
    EXPECT_TRUE(dev->ApplySettings(Settings(1, 300)).empty());
}

TEST_F(ScanDevice, RefusedResolutionLeavesTheOldOne)
{
    dev->SetOption("resolution", "150");
    // A refused value leaves the device on the previous 150.
    EXPECT_THROW(dev->SetOption("resolution", "0"), EScanError);
    EXPECT_EQ(dev->OptionText("resolution"), "150");
}

struct TFaultCase {
    const char* name;
    // The name of the read-return-value choice that makes the backend's reads return the given
    // status.
    const char* injected;
    SANE_Status status;
};

class InjectedFault : public ScanDevice, public ::testing::WithParamInterface<TFaultCase> {};

TEST_P(InjectedFault, FlatbedScanFailsWithTheStatusAndNoPage)
{
    const TFaultCase& c = GetParam();
    TScanSettings s = Settings(1, 50);
    // Setting SANE_STATUS_EOF ends the frame with no data. The expected status is then
    // SANE_STATUS_GOOD, and the message says it "ended after 0 of" the expected bytes.
    s.Options = {{"read-return-value", c.injected}};
    try {
        Scan(s);
        FAIL() << "no error";
    } catch (const EScanError& e) {
        EXPECT_EQ(e.Status(), c.status);
        const std::string what = e.what();
        // The message begins with the status in English. Any status other than GOOD must also
        // contain SANE's own status text.
        EXPECT_EQ(what.rfind(ScanStatusEnglish(c.status), 0), 0u) << what;
        if (c.status != SANE_STATUS_GOOD) {
            EXPECT_NE(what.find(sane_strstatus(c.status)), std::string::npos) << what;
        } else {
            EXPECT_NE(what.find("ended after 0 of"), std::string::npos) << what;
        }
    }
    EXPECT_TRUE(pages.empty());
    // The device is ready for the next scan.
    dev->SetOption("read-return-value", "Default");
    EXPECT_EQ(dev->Acquire({[&](TIEBitmap&& p) { pages.push_back(std::move(p)); }, {}}).Pages, 1);
}

// An empty feeder after pages is its normal end, tested on its own below.
class InjectedFeederFault : public InjectedFault {};

TEST_P(InjectedFeederFault, FeederKeepsThePagesBeforeTheFault)
{
    const TFaultCase& c = GetParam();
    // The backend takes option changes between pages, so the fault is
    // injected once page 3 has arrived.
    try {
        // The fault is set after page 3 has arrived, so the next read fails. The error is expected
        // to name page 4, and the three earlier pages stay in `pages`.
        Scan(Settings(1, 50, TScanSource::Feeder), [&](int n) {
            if (n == 3) dev->SetOption("read-return-value", c.injected);
        });
        FAIL() << "no error";
    } catch (const EScanError& e) {
        EXPECT_EQ(e.Status(), c.status);
        EXPECT_NE(std::string(e.what()).find("page 4"), std::string::npos) << e.what();
    }
    EXPECT_EQ(pages.size(), 3u);
}

// NO_DOCS is left out here because an empty feeder after some pages ends the scan normally.
// FlatbedFaults adds it for the flatbed case.
const std::vector<TFaultCase> kFeederFaults{
    {"jammed", "SANE_STATUS_JAMMED", SANE_STATUS_JAMMED},
    {"cover_open", "SANE_STATUS_COVER_OPEN", SANE_STATUS_COVER_OPEN},
    {"io_error", "SANE_STATUS_IO_ERROR", SANE_STATUS_IO_ERROR},
    {"device_busy", "SANE_STATUS_DEVICE_BUSY", SANE_STATUS_DEVICE_BUSY},
    {"access_denied", "SANE_STATUS_ACCESS_DENIED", SANE_STATUS_ACCESS_DENIED},
    {"no_mem", "SANE_STATUS_NO_MEM", SANE_STATUS_NO_MEM},
    {"frame_ends_at_once", "SANE_STATUS_EOF", SANE_STATUS_GOOD}};

std::vector<TFaultCase> FlatbedFaults()
{
    std::vector<TFaultCase> all = kFeederFaults;
    all.push_back({"no_docs", "SANE_STATUS_NO_DOCS", SANE_STATUS_NO_DOCS});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Table, InjectedFault, ::testing::ValuesIn(FlatbedFaults()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Table, InjectedFeederFault, ::testing::ValuesIn(kFeederFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScanDevice, EmptyFeederAtTheStartIsAnError)
{
    TScanSettings s = Settings(1, 50, TScanSource::Feeder);
    // NO_DOCS before any page has arrived is an error with its own message, and no page is kept.
    s.Options = {{"read-return-value", "SANE_STATUS_NO_DOCS"}};
    try {
        Scan(s);
        FAIL() << "no error";
    } catch (const EScanError& e) {
        EXPECT_EQ(e.Status(), SANE_STATUS_NO_DOCS);
        EXPECT_EQ(std::string(e.what()).rfind("There are no documents in the feeder.", 0), 0u);
    }
    EXPECT_TRUE(pages.empty());
}

TEST_F(ScanDevice, FeederThatRunsEmptyAtAReadEndsTheScan)
{
    // Running out after three pages ends a scan with three pages that counts as neither cancelled
    // nor failed.
    const TScanOutcome o = Scan(Settings(1, 50, TScanSource::Feeder), [&](int n) {
        if (n == 3) dev->SetOption("read-return-value", "SANE_STATUS_NO_DOCS");
    });
    EXPECT_EQ(o.Pages, 3);
    EXPECT_FALSE(o.Cancelled);
}

TEST_F(ScanDevice, CancelFromAnotherThreadKeepsThePagesSoFar)
{
    dev->ApplySettings(Settings(1, 100, TScanSource::Feeder));
    TScanCallbacks cb;
    bool cancelled = false;
    cb.Progress = [&](int page, long long, long long) {
        if (page == 2 && !cancelled) {
            cancelled = true;
            // The cancel comes from another thread, but the join makes it finish before reading
            // goes on. Page 2 is discarded, so exactly one page remains.
            std::thread([this] { dev->Cancel(); }).join();
        }
    };
    cb.Page = [&](TIEBitmap&& p) { pages.push_back(std::move(p)); };
    const TScanOutcome o = dev->Acquire(cb);
    EXPECT_TRUE(o.Cancelled);
    EXPECT_EQ(o.Pages, 1);
    EXPECT_EQ(pages.size(), 1u);
    // A cancelled device scans again.
    dev->ApplySettings(Settings(1, 50));
    pages.clear();
    EXPECT_EQ(dev->Acquire({[&](TIEBitmap&& p) { pages.push_back(std::move(p)); }, {}}).Pages, 1);
}

TEST_F(ScanDevice, CancelWhileTheBackendIsReading)
{
    // Slow pages; the cancel comes from another thread while page 2 is read
    // (once its data flows: cancelling the test backend while it is still
    // starting a page's reader thread can hang it, whoever cancels).
    TScanSettings s = Settings(1, 100, TScanSource::Feeder);
    // A delay of 100000 per read keeps page 2 flowing long enough for the cancel to reach it.
    s.Options = {{"read-delay", "yes"}, {"read-delay-duration", "100000"}};
    dev->ApplySettings(s);
    std::promise<void> pageTwoFlows;
    std::thread canceller([&, f = pageTwoFlows.get_future()]() mutable {
        f.wait();
        dev->Cancel();
    });
    bool told = false;
    TScanCallbacks cb;
    cb.Progress = [&](int page, long long, long long) {
        if (page == 2 && !told) {
            told = true;
            pageTwoFlows.set_value();
        }
    };
    cb.Page = [&](TIEBitmap&& p) { pages.push_back(std::move(p)); };
    const TScanOutcome o = dev->Acquire(cb);
    // If page 2 never reported progress, the promise is still fulfilled so the canceller thread
    // can finish and join does not block.
    if (!told) pageTwoFlows.set_value();
    canceller.join();
    EXPECT_TRUE(o.Cancelled);
    EXPECT_GE(o.Pages, 1);
    // The exact page count depends on when the cancel lands during reading, so only bounds are
    // checked.
    EXPECT_LT(o.Pages, 10);
    EXPECT_EQ(int(pages.size()), o.Pages);
}

} // namespace
