// Decoding and splitting of the small text files, and what bad files do.
#include "TLanguageFile.h"
#include "TLocalizer.h"
#include "TParamsList.h"
#include "TextFile.h"

#include <gtest/gtest.h>

TEST(TextFile, LinesEndAtCrLfLoneCrAndLoneLf)
{
    const struct { const char* text; QStringList lines; } cases[] = {
        {"", {}}, {"a", {"a"}}, {"a\r\n", {"a"}}, {"a\r\nb", {"a", "b"}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}}, {"a\r\rb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}}, {"\r\n\r\n", {"", ""}}, {"\n", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitTextLines(QString::fromUtf8(c.text)), c.lines);
    }
}

TEST(TextFile, TrimRemovesBlanksAndControlsButNotOtherSpaces)
{
    EXPECT_EQ(TrimBlanks(QStringLiteral("\t russian \r\n")), QStringLiteral("russian"));
    EXPECT_EQ(TrimBlanks(QString::fromUtf8("\xC2\xA0x\xC2\xA0")), QString::fromUtf8("\xC2\xA0x\xC2\xA0"));
    EXPECT_EQ(TrimBlanks(QString(3, QChar(0))), QString());
}

// Whatever the bytes, the three readers finish, in time linear in the input,
// and keep what can be read.
TEST(TextFile, BadFilesAreReadWithoutCrashOrHang)
{
    QByteArray manyLines;
    for (int i = 0; i < 200000; ++i) manyLines += "k" + QByteArray::number(i) + "='v'\r\n";
    manyLines += "btnSave='last'\r\n";
    QByteArray oddLe("\xFF\xFE", 2), oddBe("\xFE\xFF", 2);
    for (char c : QByteArray("btnSave='x'\r\n")) {
        oddLe += c;
        oddLe += '\0';
        oddBe += '\0';
        oddBe += c;
    }
    oddLe += 'z';
    oddBe += 'z';
    // Marks added again by editors that do not look for one, in every encoding.
    QByteArray marksLe("\xFF\xFE\xFF\xFE\xFF\xFE", 6), marksBe("\xFE\xFF\xFE\xFF", 4);
    for (char c : QByteArray("btnSave='y'")) {
        marksLe += c;
        marksLe += '\0';
        marksBe += '\0';
        marksBe += c;
    }

    const struct { const char* name; QByteArray bytes; QString btnSave; } cases[] = {
        {"invalid utf-8, no mark", "btnSave='Sauv\xE9'\r\nx=\xC3(", QString::fromUtf8("Sauv\xC3\xA9")},
        {"invalid utf-8 after a mark", "\xEF\xBB\xBF" "btnSave='a\xC3'\r\n", QStringLiteral("a\uFFFD")},
        {"truncated sequence at the end", "btnSave='a'\r\n\xE2\x82", QStringLiteral("a")},
        {"odd utf-16 le", oddLe, QStringLiteral("x")},
        {"odd utf-16 be", oddBe, QStringLiteral("x")},
        {"mark only", "\xFF\xFE", QStringLiteral("Save")},
        {"utf-8 mark three times", "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF" "btnSave='y'", QStringLiteral("y")},
        {"utf-16 le mark three times", marksLe, QStringLiteral("y")},
        {"utf-16 be mark twice", marksBe, QStringLiteral("y")},
        {"nul bytes", QByteArray("btnSave='a\0b'\r\n\0\0\0", 17), QString("a") + QChar(0) + "b"},
        {"megabyte line", "btnSave='" + QByteArray(1 << 20, 'a') + "'", QString(1 << 20, u'a')},
        {"no line breaks", QByteArray("btnSave='x';").repeated(100000), QStringLiteral("x';") + QString("btnSave='x';").repeated(99999)},
        {"200000 lines", manyLines, QStringLiteral("last")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLocalizer table;
        table.ApplyLanguageFile(TLanguageFile::FromBytes(c.bytes));
        EXPECT_EQ(table.LocalizeText(QStringLiteral("btnSave")), c.btnSave);

        // params.ini reads the same bytes as UTF-8 and writes them back whole.
        TParamsList params;
        params.SetText(c.bytes);
        const QByteArray written = params.Text();
        TParamsList again;
        again.SetText(written);
        EXPECT_EQ(again.Lines(), params.Lines());
        EXPECT_TRUE(written.startsWith("\xEF\xBB\xBF"));

        // curlang.ini: the whole text, trimmed.
        const QString lang = TrimBlanks(DecodeTextBytes(c.bytes));
        EXPECT_LE(lang.size(), c.bytes.size());
    }
}

TEST(TextFile, Windows1252CoversTheWholeUpperHalf)
{
    QByteArray all;
    for (int b = 0x80; b <= 0xFF; ++b) all += char(b);
    const QString text = DecodeWindows1252(all);
    ASSERT_EQ(text.size(), 128);
    EXPECT_EQ(text.at(0), QChar(0x20AC));   // euro
    EXPECT_EQ(text.at(0x81 - 0x80), QChar(0x81));  // undefined: kept as its control
    EXPECT_EQ(text.at(0x9F - 0x80), QChar(0x0178));
    EXPECT_EQ(text.at(0xE9 - 0x80), QChar(0xE9));
    EXPECT_FALSE(IsValidUtf8(all));
    EXPECT_TRUE(IsValidUtf8(QByteArray("plain \xC3\xA9")));
}
