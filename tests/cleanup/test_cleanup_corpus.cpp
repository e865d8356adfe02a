// The clean-up steps on the real pages of the shared corpus: no page with
// text is flagged blank, and a page once straightened is not turned again by
// more than a tenth of a degree, and no upright page is given a turn.
#include "CleanupFixture.h"
#include "TBlankPage.h"
#include "TDeskew.h"
#include "TUpright.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace cleanuptest;

namespace {

const char* const kPages[] = {
    "text/png/feyn.png",      "text/png/8071_093.3B.png", "text/png/pport_g4.png",
    "text/png/boismort.1.png", "text/png/patent.norm.png", "text/png/hebrew-nikud-genesis-1-2.norm.png",
    "text/png/lucasta.047.png", "text/png/notesB2.png",     "mixed/png/pageseg2.png",
    "mixed/png/wet-day.png",
};

#define REQUIRE_CORPUS()                                                                       \
    do {                                                                                       \
        if (!std::filesystem::is_directory(VELMARO_CORPUS_DIR "/text/png"))                    \
            GTEST_SKIP() << "corpus not found at " VELMARO_CORPUS_DIR ": real-page checks skipped"; \
    } while (0)

TIEBitmap LoadPage(const char* name)
{
    const QImage image(QString(VELMARO_CORPUS_DIR "/") + name);
    EXPECT_FALSE(image.isNull()) << name;
    const int dpi = int(std::lround(image.dotsPerMeterX() * 0.0254));
    if (image.format() != QImage::Format_Mono && image.format() != QImage::Format_MonoLSB) return ToBitmap(image, dpi);
    TIEBitmap page(image.width(), image.height(), TIEPixelFormat::ie1g);
    page.DpiX = page.DpiY = dpi;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) page.SetBit(x, y, qGray(image.pixel(x, y)) >= 128);
    return page;
}

} // namespace

TEST(CleanupCorpus, NoPageWithTextIsFlaggedBlank)
{
    REQUIRE_CORPUS();
    for (const char* name : kPages) {
        const TBlankVerdict v = TBlankPage::Judge(LoadPage(name));
        EXPECT_FALSE(v.Blank) << name;
        EXPECT_GT(v.Marks, 10) << name;
    }
}

TEST(CleanupCorpus, AStraightenedPageIsNotTurnedAgain)
{
    REQUIRE_CORPUS();
    for (const char* name : kPages) {
        TIEBitmap page = LoadPage(name);
        const TDeskewResult first = TDeskew::Apply(page);
        const TDeskewResult second = TDeskew::Find(page);
        std::cout << name << ": skew " << first.Angle << " (confidence " << first.Confidence << ", verdict "
                  << int(first.Verdict) << "), then " << second.Angle << "\n";
        EXPECT_LE(std::fabs(second.Angle), 0.1) << name;
    }
}

TEST(CleanupCorpus, NoUprightPageIsGivenATurn)
{
    REQUIRE_CORPUS();
    TUpright upright;
    for (const char* name : kPages) {
        const TUprightResult r = upright.Find(LoadPage(name));
        std::cout << name << ": found " << r.FoundAngle << " (confidence " << r.Confidence << ")\n";
        EXPECT_EQ(r.Angle, 0) << name << ", confidence " << r.Confidence;
    }
}
