#include "TParamsList.h"

#include <gtest/gtest.h>

namespace {
TParamsList ListOf(const QStringList& lines)
{
    TParamsList list;
    list.SetLines(lines);
    return list;
}
}  // namespace

TEST(TParamsList, ReadingMatchesTheFirstUntrimmedNameWithoutRegardToCase)
{
    const TParamsList list = ListOf({
        "no equals sign here",
        "lang =spaced",
        "LANG=german",
        "lang=second",
        "SaveCurFolder=/a=b/c",
        "empty=",
        " padded= value ",
    });
    const struct { const char* name; const char* value; } cases[] = {
        {"lang", "german"},          // first match, case ignored; "lang " is another name
        {"lang ", "spaced"},
        {"SAVECURFOLDER", "/a=b/c"}, // the value may hold "="
        {"empty", ""},
        {" padded", " value "},      // blanks belong to names and values
        {"padded", ""},
        {"no equals sign here", ""}, // a line without "=" never matches
        {"missing", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list.Values(QString::fromUtf8(c.name)), QString::fromUtf8(c.value));
    }
}

TEST(TParamsList, StoringReplacesInPlaceAppendsOrDeletesOnEmptyText)
{
    TParamsList list = ListOf({"a=1", "B=2", "b=3", "comment"});
    list.SetValues("b", "20");  // first "b" line, any case, same place
    EXPECT_EQ(list.Lines(), QStringList({"a=1", "b=20", "b=3", "comment"}));
    list.SetValues("c", "4");
    EXPECT_EQ(list.Lines(), QStringList({"a=1", "b=20", "b=3", "comment", "c=4"}));
    list.SetValues("B", "");     // deletes only the first
    EXPECT_EQ(list.Lines(), QStringList({"a=1", "b=3", "comment", "c=4"}));
    list.SetValues("zz", "");    // nothing to delete, nothing appended
    EXPECT_EQ(list.Count(), 4);
}

TEST(TParamsList, TextIsUtf8WithBomAndCrLfAfterEveryLine)
{
    TParamsList list;
    // No mark, mixed line ends, a non-Latin value: read as UTF-8.
    list.SetText(QByteArray("lang=\xD1\x80\xD1\x83\xD1\x81\nx=1\r\ny=2\rcomment\r\n"));
    EXPECT_EQ(list.Lines(), QStringList({QString::fromUtf8("lang=\xD1\x80\xD1\x83\xD1\x81"), "x=1", "y=2", "comment"}));
    EXPECT_EQ(list.Text(), QByteArray("\xEF\xBB\xBFlang=\xD1\x80\xD1\x83\xD1\x81\r\nx=1\r\ny=2\r\ncomment\r\n"));

    // A leading mark is skipped, not kept as part of the first name.
    list.SetText(QByteArray("\xEF\xBB\xBFlang=german\r\n"));
    EXPECT_EQ(list.Values("lang"), QStringLiteral("german"));
    EXPECT_EQ(list.Count(), 1);

    list.SetText(QByteArray("\xEF\xBB\xBF"));
    EXPECT_EQ(list.Count(), 0);
}
