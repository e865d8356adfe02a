// The output-options table: what its readers (the save card, the export and
// the command line) rely on when a row is added.
#include "OutputOptions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(OutputOptions, EachListHasItsItemsAndWordsOnceAndTheyLeadBackToTheirRow)
{
    for (const TFormatOption& f : FormatOptions()) {
        for (int color = -1; color <= OutputColorCount; ++color) {
            const auto list = CompressionsFor(f.Format, color);
            const bool hasList = f.Compression && color >= 0 && color < OutputColorCount;
            EXPECT_EQ(!list.empty(), hasList) << f.CliWord << " colour " << color;
            std::set<std::string> items, words;
            for (const TCompressionOption* c : list) {
                EXPECT_TRUE(items.insert(c->ItemText).second) << f.CliWord << " lists " << c->ItemText << " twice";
                EXPECT_TRUE(words.insert(c->CliWord).second) << f.CliWord << " lists " << c->CliWord << " twice";
                EXPECT_EQ(CompressionByItem(f.Format, color, c->ItemText), c);
                EXPECT_EQ(CompressionByCliWord(f.Format, color, c->CliWord), c);
            }
        }
    }
}

TEST(OutputOptions, FormatLookups)
{
    for (const TFormatOption& f : FormatOptions()) {
        EXPECT_EQ(&FormatOption(f.Format), &f) << "rows in the enumeration's order";
        EXPECT_EQ(FormatByExt(f.Ext), &f);
        EXPECT_EQ(FormatByCliWord(f.CliWord), &f);
    }
    EXPECT_EQ(FormatByKey("tif"), &FormatOption(TSaveFormat::TIFF)) << "settings values in any case";
    EXPECT_EQ(FormatByKey("Jpeg"), &FormatOption(TSaveFormat::JPEG));
    for (const char* none : {"", ".PDF", "gif", "tif "}) {
        EXPECT_EQ(FormatByExt(none), nullptr) << none;
        EXPECT_EQ(FormatByCliWord(none), nullptr) << none;
    }
    EXPECT_EQ(FormatByKey("TIFF"), nullptr);
}
