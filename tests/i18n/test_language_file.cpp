#include "InstallFolder.h"
#include "LanguageFileWriter.h"
#include "TLanguageFile.h"
#include "TLocalizer.h"
#include "VelmaroError.h"

#include "TestFolders.h"

#include <gtest/gtest.h>

namespace {

// A private install folder with a Lang/ folder.
class LanguageFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        FEnv.Set("VELMARO_INSTALL_DIR", FRoot.Path());
        QDir().mkpath(FRoot / QStringLiteral("Lang"));
    }
    void WriteLang(const char* code, const QByteArray& bytes)
    {
        WriteBytes(FRoot / (QStringLiteral("Lang/language.") + QString::fromUtf8(code)), bytes);
    }
    QByteArray Utf16(const QString& text, bool bigEndian)
    {
        QByteArray bytes(bigEndian ? "\xFE\xFF" : "\xFF\xFE", 2);
        for (QChar c : text) {
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
            bytes += bigEndian ? hi : lo;
            bytes += bigEndian ? lo : hi;
        }
        return bytes;
    }

    TTempFolder FRoot;
    TScopedEnv FEnv;
};

}  // namespace

TEST_F(LanguageFiles, ValuesOverlayBuiltInKeysByTheValueRule)
{
    const struct { const char* file; const char* key; const char* text; } cases[] = {
        {"btnSave='Sauver'", "btnSave", "Sauver"},
        {"BtnSave='Sauver'", "btnSave", "Sauver"},              // file keys ignore case too
        {"btnSave=Sauver", "btnSave", "Sauver"},
        {"btnSave=", "btnSave", "Save"},                         // empty: English stays
        {"btnSave=''", "btnSave", ""},
        {"btnSave=   '", "btnSave", ""},
        {"btnSave=' Save '", "btnSave", " Save "},
        {"btnSave=\t Sauver \t", "btnSave", "Sauver"},
        {"btnSave='It's fine'", "btnSave", "It's fine"},
        {"btnSave=It's fine", "btnSave", "s fine"},
        {"btnSave='Don't'", "btnSave", "Don't"},
        {"btnSave=Don't", "btnSave", "t"},
        {"btnSave='a=b'", "btnSave", "a=b"},
        {"btnSave='Sauver'\r\nbtnSave='Garder'", "btnSave", "Sauver"},  // first wins
        {"btnSave=\r\nbtnSave='Garder'", "btnSave", "Save"},            // even when empty
        {" btnSave='x'", "btnSave", "Save"},                     // keys are not trimmed
        {"//btnSave='x'\r\nbtnSave", "btnSave", "Save"},          // comment, no "="
        {"myOwnKey='x'", "myOwnKey", ""},                         // cannot add keys
        {"hiLow='Bas'\r\n", "hiHigh", "High"},                    // missing keys stay English
        {"BlockFRMfrmMain='x'", "BlockFRMfrmMain", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteLang("fr", QByteArray("\xEF\xBB\xBF") + c.file + "\r\n");
        TLocalizer table;
        ASSERT_TRUE(table.LoadLanguage(QStringLiteral("FRENCH")));
        EXPECT_EQ(table.LocalizeText(QString::fromUtf8(c.key)), QString::fromUtf8(c.text));
    }
}

TEST_F(LanguageFiles, EncodingsComeFromTheMarkOrElseUtf8OrWindows1252)
{
    const QString russian = QString::fromUtf8("\xD0\xA1\xD0\xBE\xD1\x85\xD1\x80\xD0\xB0\xD0\xBD\xD0\xB8\xD1\x82\xD1\x8C");
    const QString line = QStringLiteral("btnSave='") + russian + QStringLiteral("'\r\n");
    const struct { const char* name; QByteArray bytes; QString text; } cases[] = {
        {"utf-8 with mark", "\xEF\xBB\xBF" + line.toUtf8(), russian},
        {"utf-8 without mark", line.toUtf8(), russian},
        {"utf-16 le", Utf16(line, false), russian},
        {"utf-16 be", Utf16(line, true), russian},
        {"windows-1252", "btnSave='Sauvegard\xE9 \x80 \x93x\x94'\r\n",
         QString::fromUtf8("Sauvegard\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteLang("ru", c.bytes);
        TLocalizer table;
        ASSERT_TRUE(table.LoadLanguage(QStringLiteral("russian")));
        EXPECT_EQ(table.LocalizeText(QStringLiteral("btnSave")), c.text);
    }
}

TEST_F(LanguageFiles, PathsFollowTheLanguageNameWithoutRegardToCase)
{
    const QString prefix = FRoot.Path() + QStringLiteral("/Lang/language.");
    const struct { const char* name; const char* code; } cases[] = {
        {"RUSSIAN", "ru"}, {"Russian", "ru"}, {"russian", "ru"}, {"english", "en"},
        {"Chinese_Simplified", "zh"}, {"north ndebele", "nd"}, {"Luba-Katanga", "lu"},
    };
    TLocalizer table;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table.LanguageFilePath(QString::fromUtf8(c.name)), prefix + QString::fromUtf8(c.code));
    }
    EXPECT_EQ(table.LanguageFilePath(QString()), prefix);
    EXPECT_EQ(table.LanguageFilePath(QStringLiteral("Klingon")), QString());
    EXPECT_EQ(table.LanguageFilePath(QStringLiteral("Chinese Simplified")), QString());
    EXPECT_EQ(table.LanguageNameForCode(QStringLiteral("RU")), QStringLiteral("Russian"));
    EXPECT_EQ(table.LanguageCodeForName(QStringLiteral("russian")), QString());  // exact only

    // A trailing "/" in the variable does not double the separator.
    FEnv.Set("VELMARO_INSTALL_DIR", FRoot.Path() + QStringLiteral("//"));
    EXPECT_EQ(GetInstallFolder(), FRoot.Path());
}

TEST_F(LanguageFiles, AMissingFileIsReportedAndLeavesEnglish)
{
    WriteLang("en", "\xEF\xBB\xBF//frmMain\r\nbtnSave='Save it'\r\n");
    WriteLang("de", "btnSave='Speichern'\r\n");
    TLocalizer table;
    ASSERT_TRUE(table.LoadLanguage(QStringLiteral("GERMAN")));
    ASSERT_TRUE(table.LoadLanguage(QStringLiteral("english")));  // reads language.en
    EXPECT_EQ(table.LocalizeText(QStringLiteral("btnSave")), QStringLiteral("Save it"));

    const struct { const char* lang; const char* reason; } cases[] = {
        {"Italian", "language.it"}, {"Klingon", "Klingon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        ASSERT_TRUE(table.LoadLanguage(QStringLiteral("GERMAN")));
        QString error;
        EXPECT_FALSE(table.LoadLanguage(QString::fromUtf8(c.lang), &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
        EXPECT_EQ(table.LocalizeText(QStringLiteral("btnSave")), QStringLiteral("Save"));
    }
}

TEST(LanguageFileWriter, TranslationsAreQuotedSoThatTheReaderGivesThemBack)
{
    const struct { const char* key; const char* cell; const char* line; const char* readBack; } cases[] = {
        {"btnSave", "Don't save", "btnSave='Don't save'", "Don't save"},
        {"btnSave", "'Sauver'", "btnSave='Sauver'", "Sauver"},
        {"btnSave", "'Sauver", "btnSave='Sauver'", "Sauver"},
        {"btnSave", "  Sauver  ", "btnSave='Sauver'", "Sauver"},
        {"btnSave", "' Sauver '", "btnSave=' Sauver '", " Sauver "},
        {"btnSave", "", "btnSave=", "Save"},
        {" btnSave ", "x", "btnSave='x'", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        const std::vector<TLocalizeEntry> entries = {{"BlockFRMfrmMain", "frmMain"},
                                                     {QString::fromUtf8(c.key), QString::fromUtf8(c.cell)}};
        const QStringList lines = ComposeLanguageFileLines(entries);
        EXPECT_EQ(lines, QStringList({"//frmMain", QString::fromUtf8(c.line)}));
        TLocalizer table;
        table.ApplyLanguageFile(TLanguageFile::FromBytes(lines.join(u'\n').toUtf8()));
        EXPECT_EQ(table.LocalizeText(QStringLiteral("btnSave")), QString::fromUtf8(c.readBack));
    }
}

TEST(LanguageFileWriter, UnwritableTargetIsReportedWithItsPath)
{
    TTempFolder tmp;
    const QString target = tmp / QStringLiteral("no-such-folder/language.fr");
    try {
        WriteLanguageFile(target, {{"btnSave", "x"}});
        ADD_FAILURE() << "no error";
    } catch (const EVelmaroError& e) {
        EXPECT_NE(std::string(e.what()).find(target.toStdString()), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
    }
}
