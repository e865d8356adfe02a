// The command line's options against the save card and against its own help:
// the parser offers what the card offers, and the help names every option.
#include "OutputOptions.h"
#include "TCliOption.h"
#include "TConvertOptions.h"
#include "TSaveOptionLists.h"
#include "TScanOptions.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Args(std::vector<std::string> extra)
{
    extra.insert(extra.end(), {"in.png", "--output-folder", "/tmp", "--name", "x"});
    return extra;
}

std::string AllHelp()
{
    std::string help = ConvertHelpText();
    help += ScanHelpText();
    return help;
}

} // namespace

TEST(CliOptions, CompressionWordsGiveTheSettingsOfTheCardsItems)
{
    for (const char* format : {"pdf", "tiff"}) {
        const TSaveFormat f = FormatByCliWord(format)->Format;
        for (int color = 0; color < OutputColorCount; ++color) {
            const QStringList card = TSaveOptionLists::CompressionItems(f, color);
            for (const TCompressionOption& row : CompressionOptions()) {
                TConvertOptions o;
                std::string error;
                const bool accepted = ParseConvertArgs(
                    Args({"--format", format, "--color", ColorOption(color)->CliWord, "--compression", row.CliWord}), o,
                    error);
                const QString item = QString::fromLatin1(row.ItemText);
                const std::string where = std::string(format) + " " + ColorOption(color)->CliWord + " " + row.CliWord;
                EXPECT_EQ(accepted, card.contains(item)) << where << ": " << error;
                if (!accepted) continue;
                EXPECT_EQ(o.Settings.TIFFCompressionItem, row.ItemText) << where;
                EXPECT_EQ(o.Settings.TIFFColorIndex, color) << where;
                EXPECT_EQ(o.Settings.curPDF_Compression, TSaveOptionLists::CompressionCode(item)) << where;
                EXPECT_EQ(o.Settings.SaveColorPaper, TSaveOptionLists::ColorCode(color).toStdString()) << where;
            }
        }
    }
}

TEST(CliOptions, ResolutionsAreTheCardsList)
{
    for (int dpi = 0; dpi <= 1300; ++dpi) {
        TConvertOptions o;
        std::string error;
        const bool accepted = ParseConvertArgs(Args({"--dpi", std::to_string(dpi)}), o, error);
        EXPECT_EQ(accepted, TSaveOptionLists::DpiIndexOf(dpi) >= 0) << dpi;
    }
}

TEST(CliOptions, HelpNamesEveryOptionAndOnlyOptionsThereAre)
{
    const std::string help = AllHelp();
    for (const TCliOption& o : CliOptions()) {
        EXPECT_NE(help.find(std::string("  ") + o.Name), std::string::npos) << o.Name << " has no help line";
    }
    const std::regex option("--[a-z][a-z-]*");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it)
        EXPECT_NE(FindCliOption(it->str()), nullptr) << it->str() << " is in the help but not an option";
}
