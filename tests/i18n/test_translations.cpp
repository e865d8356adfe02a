// The shipped translations: each language file is what its translation
// table gives, translates every built-in text, keeps the outer blanks that
// messages are composed with, and places its accelerators on letters of
// the word without two buttons of a message box sharing one.
#include "BuiltinStrings.h"
#include "LanguageFileWriter.h"
#include "TLanguageFile.h"
#include "TLocalizer.h"
#include "TextFile.h"
#include "TranslationTable.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

const char* const ShippedCodes[] = {"de", "fr", "es", "it", "ru", "pt"};

QString LangPath(const QString& code)
{
    return QStringLiteral(VELMARO_LANG_DIR "/language.") + code;
}

QByteArray Table(const QString& code)
{
    return ReadFileBytes(QStringLiteral(VELMARO_TRANSLATIONS_DIR "/") + code + QStringLiteral(".txt"));
}

// The letter after the single "&" of a caption, lower case; empty when the
// text has none, "?" when it has several or the mark is not on a letter.
QString Accelerator(const QString& text)
{
    const qsizetype first = text.indexOf(u'&');
    if (first < 0)
        return {};
    if (text.indexOf(u'&', first + 1) >= 0 || first + 1 >= text.size() || !text[first + 1].isLetter())
        return QStringLiteral("?");
    return text[first + 1].toLower();
}

class Translations : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(Translations, FileIsWhatItsTableGives)
{
    const QString code = QString::fromLatin1(GetParam());
    const TTranslationResult r = TranslateBuiltinTable(Table(code));
    EXPECT_TRUE(r.Unknown.isEmpty()) << "table keys that are not built in: " << r.Unknown.join(' ').toStdString();
    TempDir dir;
    const QString fresh = QString::fromStdString(dir / "language.fresh");
    WriteLanguageFile(fresh, r.Entries);
    EXPECT_EQ(ReadFileBytes(fresh), ReadFileBytes(LangPath(code)))
        << "Lang/language." << GetParam() << " differs from i18n/translations/" << GetParam()
        << ".txt; regenerate it with velmaro-langfill";
}

TEST_P(Translations, EveryBuiltinTextIsTranslated)
{
    const QString code = QString::fromLatin1(GetParam());
    const TLanguageFile file = TLanguageFile::Load(LangPath(code));
    QStringList missing;
    for (const TLocalizeEntry& e : BuiltinLocalizeStrings()) {
        if (IsBlockMarker(e.Key) || e.Text.isEmpty())
            continue;
        // The one key that ends with a blank is written without it, as in
        // the English file, and so never overlays; it is shown nowhere.
        if (e.Key.endsWith(u' '))
            continue;
        if (TLanguageFile::UnquoteValue(file.Value(e.Key)).trimmed().isEmpty())
            missing.append(e.Key);
    }
    EXPECT_TRUE(missing.isEmpty()) << "untranslated in language." << GetParam() << ": "
                                   << missing.join(' ').toStdString();
}

TEST_P(Translations, LoadedTextsKeepTheirShape)
{
    const QString code = QString::fromLatin1(GetParam());
    TLocalizer table;
    table.ApplyLanguageFile(TLanguageFile::Load(LangPath(code)));
    const TLocalizer english;
    EXPECT_NE(table.LocalizeText("AutorOfLocalization"), QString("none"));
    for (const TLocalizeEntry& e : english.LocalizeStrings()) {
        if (IsBlockMarker(e.Key) || e.Key.endsWith(u' '))
            continue;
        const QString t = table.LocalizeText(e.Key);
        SCOPED_TRACE(e.Key.toStdString() + " = " + t.toStdString());
        // Messages are composed with these blanks ("current version " + version).
        EXPECT_EQ(t.startsWith(u' '), e.Text.startsWith(u' '));
        EXPECT_EQ(t.endsWith(u' '), e.Text.endsWith(u' '));
        EXPECT_EQ(t.endsWith(QStringLiteral("  ")), e.Text.endsWith(QStringLiteral("  ")));
        // An accelerator where English has one, on a letter; none elsewhere.
        const QString acc = Accelerator(t);
        EXPECT_NE(acc, QStringLiteral("?"));
        EXPECT_EQ(acc.isEmpty(), Accelerator(e.Text).isEmpty());
    }
}

TEST_P(Translations, NoTwoButtonsShareAnAccelerator)
{
    const QString code = QString::fromLatin1(GetParam());
    TLocalizer table;
    table.ApplyLanguageFile(TLanguageFile::Load(LangPath(code)));
    // The buttons a message box can show together, and those of other dialogs.
    const QStringList groups[] = {
        {"SMsgDlgYes", "SMsgDlgNo", "SMsgDlgHelp", "SMsgDlgAbort", "SMsgDlgRetry", "SMsgDlgIgnore", "SMsgDlgAll",
         "SMsgDlgNoToAll", "SMsgDlgYesToAll", "SMsgDlgClose"},
        {"SYesButton", "SNoButton", "SHelpButton", "SCloseButton", "SIgnoreButton", "SRetryButton", "SAllButton"},
    };
    for (const QStringList& group : groups) {
        QHash<QString, QString> seen;
        for (const QString& key : group) {
            const QString acc = Accelerator(table.LocalizeText(key));
            ASSERT_FALSE(acc.isEmpty()) << key.toStdString();
            EXPECT_FALSE(seen.contains(acc)) << key.toStdString() << " and " << seen.value(acc).toStdString()
                                             << " share '" << acc.toStdString() << "'";
            seen.insert(acc, key);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, Translations, ::testing::ValuesIn(ShippedCodes));

TEST(TranslationTable, QuotesAndReportsWhatIsMissing)
{
    const TTranslationResult r = TranslateBuiltinTable("# comment\n\nbtnSave=Sichern\nmsgCurVersionVELMARO='aktuelle Version '\n"
                                                       "ScanNothing=x\n btnScan ='It's'\n");
    QHash<QString, QString> texts;
    for (const TLocalizeEntry& e : r.Entries)
        texts.insert(e.Key, e.Text);
    EXPECT_EQ(texts.value("btnSave"), QString("'Sichern'"));
    EXPECT_EQ(texts.value("msgCurVersionVELMARO"), QString("'aktuelle Version '"));
    EXPECT_EQ(texts.value("btnScan"), QString("'It's'"));
    EXPECT_EQ(texts.value("BlockFRMfrmMain"), QString("frmMain"));
    EXPECT_EQ(r.Unknown, QStringList({"ScanNothing"}));
    EXPECT_TRUE(r.Missing.contains("btnPreview"));
    EXPECT_FALSE(r.Missing.contains("btnSave"));
    EXPECT_EQ(r.Entries.size(), BuiltinLocalizeStrings().size());
}
