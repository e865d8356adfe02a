// A build that leaves parts out still links and starts, and says what it
// lacks: the scan library cannot list or open a scanner, the recognition has
// no languages and refuses to load one, every clean-up step refuses while a
// page with no step chosen passes untouched, and velmaro-cli turns these
// into its usual errors. Each part's cases skip when that part is built.
#include <gtest/gtest.h>

#include "PngFileWriter.h"
#include "TCleanupSteps.h"
#include "TIEBitmap.h"
#include "TOcrLanguages.h"
#include "TOcrQueue.h"
#include "TScanDevice.h"
#include "TempDir.h"
#include "VelmaroFeatures.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct TCliRun {
    int Status = -1;
    std::string Out, Err;
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// velmaro-cli with arguments (no blanks or quotes in them), its output kept
// in files of dir.
TCliRun Cli(const TempDir& dir, const std::string& args)
{
    const std::string out = dir / "stdout", err = dir / "stderr";
    const int raw = std::system((std::string(VELMARO_CLI) + " " + args + " >" + out + " 2>" + err).c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(out), ReadAll(err)};
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char* const kNoScanning = "this program was built without scanning";
const char* const kNoOcr = "this program was built without text recognition";
const char* const kNoCleanup = "this program was built without page clean-up";

} // namespace

TEST(NotBuilt, ScanningListsNoScannerAndOpensNone)
{
    if (VELMARO_WITH_SANE) GTEST_SKIP() << "this build scans";
    for (const auto& attempt : {+[] { TSaneLibrary::Devices(); }, +[] { TScanDevice device("test:0"); }}) {
        try {
            attempt();
            ADD_FAILURE() << "no EScanError";
        } catch (const EScanError& e) {
            EXPECT_EQ(e.Status(), SANE_STATUS_UNSUPPORTED);
            EXPECT_EQ(e.Detail(), kNoScanning);
        }
    }
    TempDir dir;
    const TCliRun devices = Cli(dir, "devices");
    EXPECT_EQ(devices.Status, 1);
    EXPECT_TRUE(Contains(devices.Err, kNoScanning)) << devices.Err;
    EXPECT_EQ(devices.Out, "");
    const TCliRun scan = Cli(dir, "scan --device test:0 --output-folder " + dir.Path() + " --name page");
    EXPECT_EQ(scan.Status, 1);
    EXPECT_TRUE(Contains(scan.Err, kNoScanning)) << scan.Err;
    EXPECT_FALSE(std::filesystem::exists(dir / "page.pdf"));
}

TEST(NotBuilt, TextRecognitionHasNoLanguagesAndRefusesOne)
{
    if (VELMARO_WITH_OCR) GTEST_SKIP() << "this build reads text";
    EXPECT_TRUE(TOcrLanguages::Installed().empty());
    EXPECT_THROW(TOcrLanguages::Require("eng"), EVelmaroError);
    try {
        TOcrQueue queue("eng", 1);
        ADD_FAILURE() << "a queue was made";
    } catch (const EVelmaroError& e) {
        EXPECT_STREQ(e.what(), kNoOcr);
    }
    TempDir dir;
    std::ofstream(dir / "in.png") << "not read";
    // A usage error, as for a language without data: exit 2 before any page is read.
    const TCliRun ocr = Cli(dir, "convert " + (dir / "in.png") + " --ocr eng --output-folder " + dir.Path());
    EXPECT_EQ(ocr.Status, 2);
    EXPECT_TRUE(Contains(ocr.Err, std::string("--ocr eng: ") + kNoOcr)) << ocr.Err;
    const TCliRun list = Cli(dir, "convert --ocr-list");
    EXPECT_EQ(list.Status, 0);
    EXPECT_EQ(list.Out, "");
    EXPECT_TRUE(Contains(list.Err, kNoOcr)) << list.Err;
}

TEST(NotBuilt, CleanupStepsRefuseAndNoStepLeavesThePage)
{
    if (VELMARO_WITH_CLEANUP) GTEST_SKIP() << "this build cleans pages up";
    TIEBitmap page(40, 30, TIEPixelFormat::ie24RGB);
    for (int y = 0; y < page.Height(); ++y)
        for (int x = 0; x < page.Width(); ++x) page.SetRGB(x, y, uint32_t(x * 6) << 16 | uint32_t(y * 8));
    const TIEBitmap before = page;

    TCleanupSteps none{TCleanupSettings{}};
    const TCleanupReport report = none.Apply(page);
    EXPECT_FALSE(report.Changed());
    EXPECT_TRUE(page == before);

    TCleanupSettings deskew;
    deskew.Deskew = true;
    TCleanupSettings upright;
    upright.Upright = true;
    TCleanupSettings blank;
    blank.Blank = TBlankMode::Flag;
    for (const TCleanupSettings& s : {deskew, upright, blank}) {
        TCleanupSteps steps(s);
        try {
            steps.Apply(page);
            ADD_FAILURE() << "a step ran";
        } catch (const EVelmaroError& e) {
            EXPECT_STREQ(e.what(), kNoCleanup);
        }
    }

    // velmaro-cli: the same page converted plainly, and with a step that fails
    // before anything is written.
    TempDir dir;
    SaveToFilePNG(page, 150, dir / "in.png");
    const std::string in = "convert " + (dir / "in.png") + " --format pdf --output-folder " + dir.Path();
    EXPECT_EQ(Cli(dir, in + " --name plain").Status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "plain.pdf"));
    const TCliRun run = Cli(dir, in + " --name turned --deskew");
    EXPECT_EQ(run.Status, 1);
    EXPECT_TRUE(Contains(run.Err, kNoCleanup)) << run.Err;
    EXPECT_FALSE(std::filesystem::exists(dir / "turned.pdf"));
}
