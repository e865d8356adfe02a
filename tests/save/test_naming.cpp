// The output file-name grammar, the counter and the name check.
#include "FileNaming.h"

#include <gtest/gtest.h>

TEST(SaveIncDecCounter, Table)
{
    struct {
        const char* name;
        TCounterStep step;
        const char* expected;
    } cases[] = {
        {"scan09", TCounterStep::Inc, "scan10"},
        {"img007", TCounterStep::Inc, "img8"},
        {"img10", TCounterStep::Dec, "img9"},
        {"scan0", TCounterStep::Dec, "scan0"},
        {"report", TCounterStep::Dec, "report [0]"},
        {"report", TCounterStep::Inc, "report [1]"},
        {"image", TCounterStep::Inc, "image [1]"},
        {"scan07b12", TCounterStep::Inc, "scan07b13"},
        {"page 3 of 10", TCounterStep::Inc, "page 3 of 11"},
        {"9", TCounterStep::Inc, "10"},
        {"x2147483647", TCounterStep::Inc, "x2147483647"},
        {"x2147483646", TCounterStep::Inc, "x2147483647"},
        {"x2147483648", TCounterStep::Dec, "x2147483648"}, // does not fit: left alone
        {"x99999999999999999999", TCounterStep::Inc, "x99999999999999999999"},
        {"résumé 4", TCounterStep::Inc, "résumé 5"},
    };
    for (const auto& c : cases) EXPECT_EQ(SaveIncDecCounter(c.name, c.step), c.expected) << c.name;
}

TEST(SaveIncDecCounter, ThreePagesFromImage)
{
    std::string base = "image";
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        names.push_back(ComposeFileName({base, false, false, 3, "pages", ".jpeg"}, {}));
        base = SaveIncDecCounter(base, TCounterStep::Inc);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"image.jpeg", "image [1].jpeg", "image [2].jpeg"}));
    EXPECT_EQ(base, "image [3]");
}

TEST(ComposeFileName, Examples)
{
    const TNameDateTime when{2026, 3, 5, 9, 7};
    struct {
        bool dateTime, pages;
        const char* ext;
        const char* expected;
    } cases[] = {
        {false, false, ".pdf", "scan.pdf"},
        {true, false, ".pdf", "scan_050326_0907.pdf"},
        {false, true, ".pdf", "scan__3 pages.pdf"},
        {true, true, ".pdf", "scan_050326_0907_3 pages.pdf"},
        {false, false, ".jpeg", "scan.jpeg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComposeFileName({"scan", c.dateTime, c.pages, 3, "pages", c.ext}, when), c.expected);
    EXPECT_EQ(FormatNameDateTime({1999, 12, 31, 23, 59}), "311299_2359");
}

TEST(SaveTestFileName, Table)
{
    struct {
        const char* name;
        bool ok;
    } cases[] = {
        {"scan", true},        {"résumé", true},   {"a b.pdf", true}, {"", false},
        {"a/b", false},        {"a\\b", false},    {"a:b", false},    {"a*b", false},
        {"a?b", false},        {"a\"b", false},    {"a<b", false},    {"a>b", false},
        {"a|b", false},        {"tab\there", true},
    };
    for (const auto& c : cases) EXPECT_EQ(SaveTestFileName(c.name), c.ok) << c.name;
}

TEST(SaveTestFileName, ThePageWordIsCheckedAsPartOfTheComposedName)
{
    // A valid base name with a page word that would put a folder into the name.
    const std::string composed = ComposeFileName({"scan", false, true, 2, "../../x", ".pdf"}, {});
    EXPECT_TRUE(SaveTestFileName("scan"));
    EXPECT_FALSE(SaveTestFileName(composed));
}

TEST(PreviewFileName, LongNamesShowTheirLastFiftyCharacters)
{
    const std::string sixty = std::string(10, 'a') + std::string(50, 'b');
    EXPECT_EQ(PreviewFileName(sixty), "..." + std::string(50, 'b'));
    EXPECT_EQ(PreviewFileName(std::string(50, 'c')), std::string(50, 'c'));
    // characters, not bytes
    std::string accented;
    for (int i = 0; i < 51; ++i) accented += "é";
    EXPECT_EQ(PreviewFileName(accented), "..." + accented.substr(2));
}
