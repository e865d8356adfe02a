#include "BuiltinStrings.h"
#include "LanguageFileWriter.h"
#include "StandardDialogTexts.h"
#include "TLanguageFile.h"
#include "TLocalizer.h"

#include "TestFolders.h"

#include <gtest/gtest.h>

#include <QSet>

TEST(BuiltinTable, HoldsTheEntriesAndCodesInTheirBlocks)
{
    // The 154 entries of the six original blocks come first; panels added
    // later append blocks of their own after them.
    const auto& strings = BuiltinLocalizeStrings();
    ASSERT_GE(strings.size(), 154u);
    QStringList blocks;
    QList<int> sizes;
    QSet<QString> keys;
    for (const TLocalizeEntry& e : strings) {
        EXPECT_FALSE(e.Text.isEmpty()) << e.Key.toStdString();
        EXPECT_FALSE(keys.contains(e.Key.toCaseFolded())) << "duplicate " << e.Key.toStdString();
        keys.insert(e.Key.toCaseFolded());
        if (IsBlockMarker(e.Key)) {
            blocks << BlockName(e.Key) + u'=' + e.Text;
            sizes << 0;
        } else {
            ASSERT_FALSE(sizes.isEmpty());
            ++sizes.last();
        }
    }
    ASSERT_GE(blocks.size(), 6);
    EXPECT_EQ(blocks.mid(0, 6), QStringList({"Localization=frmLocalization", "System=frmSystem", "frmMain=frmMain",
                                             "frmOption=frmSetup", "frmAbout=frmAbout", "frmSave=frmSaveAs"}));
    EXPECT_EQ(sizes.mid(0, 6), QList<int>({1, 28, 101, 7, 2, 9}));
    EXPECT_TRUE(IsBlockMarker(strings.size() > 154 ? strings[154].Key : BlockMarkerPrefix));

    const auto& codes = BuiltinLanguageCodes();
    ASSERT_EQ(codes.size(), 186u);
    EXPECT_EQ(codes.front(), (TLanguageCode{"ab", "Abkhazian"}));
    EXPECT_EQ(codes.back(), (TLanguageCode{"zu", "Zulu"}));
    QSet<QString> codeSet;
    for (const TLanguageCode& c : codes) codeSet.insert(c.Code);
    EXPECT_EQ(codeSet.size(), 186);
}

TEST(BuiltinTable, TextsEndingWithBlanksKeepThem)
{
    const struct { const char* key; int blanks; } cases[] = {
        {"hiOperation", 1}, {"msgCurVersionVELMARO", 1}, {"ErrorEncounteredLoadingPDFfile", 1},
        {"ErrorEncounteredLoadingTIFFfile", 1}, {"ErrorSaveFileToScandocFolder", 1},
        {"ProblemWhenDeletingAfile", 1}, {"YouHaveNotSpecifiedAnyAcquisitionApis ", 1},
        {"ErrorEncounteredLoadingFile", 2}, {"btnSave", 0},
    };
    TLocalizer table;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const QString text = table.LocalizeText(QString::fromUtf8(c.key));
        ASSERT_FALSE(text.isEmpty());
        const QString body = text.trimmed();
        EXPECT_EQ(text, body + QString(c.blanks, u' '));
    }
}

TEST(TLocalizer, LookupIgnoresLetterCaseButNotTheTrailingBlankOfAKey)
{
    TLocalizer table;
    const struct { const char* key; const char* text; } cases[] = {
        {"btnSave", "Save"}, {"btnsave", "Save"}, {"BTNSAVE", "Save"},
        {"SMsgDlgNoToAll", "N&o to All"}, {"btnNewEditLang", "New\\Edit language"},
        {"YouHaveNotSpecifiedAnyAcquisitionApis ", "You have not specified any acquisition Apis "},
        {"YouHaveNotSpecifiedAnyAcquisitionApis", ""},
        {"myOwnKey", ""}, {"", ""}, {" btnSave", ""},
        {"BlockFRMfrmMain", "frmMain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(table.LocalizeText(QString::fromUtf8(c.key)), QString::fromUtf8(c.text));
    }
}

TEST(StandardDialogTexts, AllTwentyFourInOrderAndBlankTranslationsLeftOut)
{
    TLocalizer table;
    const QStringList& keys = StandardDialogKeys();
    ASSERT_EQ(keys.size(), 24);
    EXPECT_EQ(keys.first(), QStringLiteral("SMsgDlgWarning"));
    EXPECT_EQ(keys.last(), QStringLiteral("SIgnoreButton"));
    EXPECT_FALSE(keys.contains(QStringLiteral("SMsgDlgClose")));

    auto texts = StandardDialogTexts(table);
    ASSERT_EQ(texts.size(), 24u);
    EXPECT_EQ(texts[4], std::make_pair(QStringLiteral("SMsgDlgYes"), QStringLiteral("&Yes")));

    table.ApplyLanguageFile(TLanguageFile::FromBytes("SMsgDlgYes='   '\r\nSMsgDlgNo='&Nein'\r\n"));
    texts = StandardDialogTexts(table);
    ASSERT_EQ(texts.size(), 23u);
    EXPECT_EQ(texts[4], std::make_pair(QStringLiteral("SMsgDlgNo"), QStringLiteral("&Nein")));
}

// The shipped English file and the built-in table are one and the same.
TEST(LanguageEn, CommittedFileIsWhatTheGeneratorWrites)
{
    TTempFolder tmp;
    const QString fresh = tmp / QStringLiteral("language.en");
    WriteLanguageFile(fresh, BuiltinLanguageFileEntries());
    const QByteArray committed = ReadBytes(QStringLiteral(VELMARO_LANG_DIR "/language.en"));
    ASSERT_FALSE(committed.isEmpty()) << "Lang/language.en is missing";
    EXPECT_TRUE(ReadBytes(fresh) == committed)
        << "Lang/language.en differs from the built-in table; regenerate it with velmaro-langgen";

    // Read back, it changes no text: blanks and "&" marks survive the quotes.
    TLocalizer table;
    table.ApplyLanguageFile(TLanguageFile::FromBytes(committed));
    EXPECT_TRUE(table.LocalizeStrings() == BuiltinLocalizeStrings());
}
