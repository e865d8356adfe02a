// Start-up and shut-down of the settings object against private XDG folders
// and a private install folder.
#include "TDataModule1.h"
#include "TPageLimits.h"
#include "TextFile.h"
#include "VelmaroError.h"

#include "TestFolders.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test gets a private root: the XDG config and data homes and the install folder all point
// into it, so no real settings are read or written.
class StartUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With no temporary folder the paths below would be "/config" and the like, so the test
        // stops here.
        ASSERT_FALSE(FRoot.Path().isEmpty());
        FEnv.Set("XDG_CONFIG_HOME", FRoot / QStringLiteral("config"));
        FEnv.Set("XDG_DATA_HOME", FRoot / QStringLiteral("data"));
        FEnv.Set("VELMARO_INSTALL_DIR", Install());
        // Only the install folder is made up front, because curlang.ini is written there;
        // SetPathDefault creates the config and data folders.
        QDir().mkpath(Install());
    }

    QString Install() const { return FRoot / QStringLiteral("install"); }
    // Roaming and Local end in '/' because the Path_ values compared with them do.
    QString Roaming() const { return FRoot / QStringLiteral("config/VELMARO/"); }
    QString Local() const { return FRoot / QStringLiteral("data/VELMARO/"); }
    QString Ini() const { return Roaming() + QStringLiteral("INI/params.ini"); }
    void SetCurLangFile(const QByteArray& bytes) { WriteBytes(Install() + QStringLiteral("/curlang.ini"), bytes); }

    // The start-up steps that concern the settings object, in their order.
    std::unique_ptr<TmdVelmaroWorkValue> Start()
    {
        auto value = std::make_unique<TmdVelmaroWorkValue>();
        value->SetAppName(QStringLiteral("VELMARO"));
        value->SetPathDefault();
        value->Load_Option();
        return value;
    }

    // FRoot is declared before FEnv, so the environment is restored before the folder is removed.
    TTempFolder FRoot;
    TScopedEnv FEnv;
};

}  // namespace

TEST_F(StartUp, FirstRunCreatesTheFoldersAndTakesTheLanguageFromCurlangIni)
{
    // On a first run the language comes from curlang.ini, and its line end is dropped.
    SetCurLangFile("russian\r\n");
    auto value = Start();
    EXPECT_EQ(value->CurLang(), QStringLiteral("russian"));
    // The chosen language becomes the only line of params.ini.
    EXPECT_EQ(value->paramsINI().Lines(), QStringList({"lang=russian"}));
    EXPECT_EQ(value->Path_INI(), Roaming() + QStringLiteral("INI/"));
    EXPECT_EQ(value->Path_Tmp(), Local() + QStringLiteral("tmp/"));
    for (const QString& folder : {value->Path_INI(), value->Path_InDocs(), value->Path_Tmp(),
                                  value->Path_ScanDocs(), value->Path_Assembly()}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_TRUE(folder.endsWith(u'/'));
        EXPECT_TRUE(QFileInfo(folder).isDir());
    }
    value->paramsINI().SetValues(QStringLiteral("curColor"), QStringLiteral("3"));
    value->Save_Option();
    // The saved file starts with a UTF-8 mark, ends every line with CRLF and keeps the lines in
    // the order they were added.
    EXPECT_EQ(ReadBytes(Ini()), QByteArray("\xEF\xBB\xBFlang=russian\r\ncurColor=3\r\n"));
    // Nothing but the settings file is left in its folder.
    EXPECT_EQ(QDir(value->Path_INI()).entryList(QDir::Files | QDir::Hidden), QStringList({"params.ini"}));
}

TEST_F(StartUp, LaterRunsIgnoreCurlangIniEvenWhenTheIniFolderWasDeleted)
{
    SetCurLangFile("russian");
    // Saving creates params.ini, so later runs take the language from it.
    Start()->Save_Option();

    SetCurLangFile("german");
    auto second = Start();
    // A changed curlang.ini is not read again.
    EXPECT_EQ(second->CurLang(), QStringLiteral("russian"));  // from params.ini

    // Even with the INI folder gone, the german in curlang.ini is not used and the default english
    // is, so whether curlang.ini is read depends on more than params.ini being there.
    ASSERT_TRUE(QDir(Roaming() + QStringLiteral("INI")).removeRecursively());
    auto third = Start();
    EXPECT_TRUE(QFileInfo(third->Path_INI()).isDir());
    EXPECT_EQ(third->CurLang(), QStringLiteral("english"));
    EXPECT_EQ(third->paramsINI().Lines(), QStringList({"lang=english"}));
}

TEST_F(StartUp, DeletedWorkingFoldersAreCreatedAgain)
{
    auto first = Start();
    // Start must create working folders again that were deleted between runs.
    ASSERT_TRUE(QDir(first->Path_Tmp()).removeRecursively());
    ASSERT_TRUE(QDir(first->Path_ScanDocs()).removeRecursively());
    auto second = Start();
    EXPECT_TRUE(QFileInfo(second->Path_Tmp()).isDir());
    EXPECT_TRUE(QFileInfo(second->Path_ScanDocs()).isDir());
}

TEST_F(StartUp, TheLanguageComesFromParamsIniWhenCurlangIniGaveNone)
{
    // The language is the first "lang" line in any letter case, taken verbatim; an empty or blank
    // value, or a different name such as "lang ", gives english. The file's lines stay as read,
    // with no lang line added.
    const struct { const char* file; const char* curLang; QStringList lines; } cases[] = {
        {nullptr, "english", {"lang=english"}},               // no file
        {"", "english", {"lang=english"}},                     // empty file
        {"\xEF\xBB\xBF\r\n\r\n", "english", {"", ""}},         // blank lines are lines
        {"LANG=german\r\n", "german", {"LANG=german"}},
        {"lang=\r\n", "english", {"lang="}},                   // the line stays
        {"lang=  \r\n", "english", {"lang=  "}},
        {"lang= French \r\n", " French ", {"lang= French "}},  // taken as read
        {"lang =german\r\nx=1", "english", {"lang =german", "x=1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(none)");
        // The fixture is shared by every case, so the previous case's file is removed first;
        // otherwise the no-file case would read it.
        QFile::remove(Ini());
        // The probe run creates the INI folder that WriteBytes needs.
        auto probe = Start();  // makes the folders
        if (c.file) WriteBytes(Ini(), c.file);
        auto value = Start();
        EXPECT_EQ(value->CurLang(), QString::fromUtf8(c.curLang));
        EXPECT_EQ(value->paramsINI().Lines(), c.lines);
    }
}

TEST_F(StartUp, AStoredEmptyValueIsGoneAtTheNextRunAndForeignFilesGetTheMark)
{
    {
        auto probe = Start();
    }
    // Written by another editor: no mark, LF line ends, a line without "=".
    WriteBytes(Ini(), "lang=german\nSaveFileEXT=PDF\nsome note\nSaveCurFolder=/home/\xC3\xA9t\xC3\xA9\n");
    auto value = Start();
    EXPECT_EQ(value->paramsINI().Values(QStringLiteral("SaveCurFolder")), QString::fromUtf8("/home/\xC3\xA9t\xC3\xA9"));
    // Storing empty text deletes the line, so the saved file lacks it entirely.
    value->paramsINI().SetValues(QStringLiteral("SaveFileEXT"), QString());
    value->Save_Option();
    // The foreign file gains the mark and CRLF endings, and the line without "=" is kept in its
    // place.
    EXPECT_EQ(ReadBytes(Ini()), QByteArray("\xEF\xBB\xBFlang=german\r\nsome note\r\nSaveCurFolder=/home/\xC3\xA9t\xC3\xA9\r\n"));
    EXPECT_EQ(Start()->paramsINI().IndexOfName(QStringLiteral("SaveFileEXT")), -1);
}

TEST_F(StartUp, AnUnreadableSettingsFileIsReportedAndNeverOverwritten)
{
    {
        auto probe = Start();
    }
    // A folder in its place cannot be read even by root; a mode-000 file
    // only stops other users.
    std::vector<std::function<void()>> makeUnreadable = {
        [&] { QDir().mkpath(Ini()); },
        [&] { ::mkfifo(NativePath(Ini()).c_str(), 0600); },  // must not wait for a writer
    };
    // Root reads a mode-000 file regardless, so that case runs only for other users.
    if (::geteuid() != 0)
        makeUnreadable.push_back([&] { WriteBytes(Ini(), "lang=german\r\n"); ::chmod(NativePath(Ini()).c_str(), 0); });

    for (std::size_t i = 0; i < makeUnreadable.size(); ++i) {
        SCOPED_TRACE(i);
        makeUnreadable[i]();
        auto value = std::make_unique<TmdVelmaroWorkValue>();
        value->SetAppName(QStringLiteral("VELMARO"));
        value->SetPathDefault();
        try {
            value->Load_Option();
            ADD_FAILURE() << "no error for an unreadable settings file";
        } catch (const EVelmaroError& e) {
            // The error message must contain the full settings path.
            EXPECT_NE(std::string(e.what()).find(Ini().toStdString()), std::string::npos) << e.what();
        }
        // Start-up goes on with the defaults.
        EXPECT_EQ(value->CurLang(), QStringLiteral("english"));
        EXPECT_EQ(value->paramsINI().Lines(), QStringList({"lang=english"}));
        EXPECT_FALSE(value->ParamsReadError().isEmpty());
        // Save_Option refuses after a read error, so the unreadable file is never replaced by the
        // defaults.
        EXPECT_THROW(value->Save_Option(), EVelmaroError);
        // Cleanup depends on the case: a folder, a FIFO (neither folder nor regular file) or the
        // mode-000 file, which must still hold its original bytes.
        if (QFileInfo(Ini()).isDir()) {
            QDir(Ini()).removeRecursively();
        } else if (!QFileInfo(Ini()).isFile()) {
            QFile::remove(Ini());
        } else {
            ::chmod(NativePath(Ini()).c_str(), 0600);
            EXPECT_EQ(ReadBytes(Ini()), QByteArray("lang=german\r\n"));
            QFile::remove(Ini());
        }
    }
}

TEST_F(StartUp, AFailedSaveLeavesTheOldFileWholeAndNoTemporaryFile)
{
    auto value = Start();
    value->Save_Option();
    const QByteArray before = ReadBytes(Ini());
    // 300000 characters make the file far larger than the 4096-byte limit set below.
    value->paramsINI().SetValues(QStringLiteral("SaveCurNameFile"), QString(300000, u'n'));

    // A file-size limit makes the write fail halfway, whoever runs the test.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // By default SIGXFSZ ends the process; ignoring it makes the oversized write fail with an
    // error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    // Any user may lower their own soft limit, so this works without root.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        value->Save_Option();
    } catch (const EVelmaroError& e) {
        threw = true;
        EXPECT_NE(std::string(e.what()).find("params.ini"), std::string::npos) << e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(threw);
    // The old file is unchanged and no other file is left in the folder, so a partial write
    // neither replaces it nor remains.
    EXPECT_EQ(ReadBytes(Ini()), before);
    EXPECT_EQ(QDir(value->Path_INI()).entryList(QDir::Files | QDir::Hidden), QStringList({"params.ini"}));
}

TEST_F(StartUp, AFolderThatCannotBeCreatedIsNamedWithTheReason)
{
    // A file where the local base folder should be.
    QDir().mkpath(FRoot / QStringLiteral("data"));
    // A plain file stands where the local base folder must be created, so creating it fails with
    // EEXIST.
    WriteBytes(FRoot / QStringLiteral("data/VELMARO"), "not a folder");
    auto value = std::make_unique<TmdVelmaroWorkValue>();
    value->SetAppName(QStringLiteral("VELMARO"));
    try {
        value->SetPathDefault();
        ADD_FAILURE() << "no error";
    } catch (const EVelmaroError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find((FRoot / QStringLiteral("data/VELMARO: ")).toStdString()), std::string::npos) << what;
        // The message holds the path followed by ": " and the system's reason text.
        EXPECT_NE(what.find("File exists"), std::string::npos) << what;
    }
    // The roaming side was still set up, and the paths are known.
    EXPECT_TRUE(QFileInfo(value->Path_INI()).isDir());
    EXPECT_EQ(value->Path_Tmp(), Local() + QStringLiteral("tmp/"));
}

TEST_F(StartUp, TheDataModuleWritesTheSettingsWhenItIsDestroyed)
{
    auto module = std::make_unique<TDataModule1>();
    // The global DataModule1 points at the module while it lives and is null once it is destroyed.
    EXPECT_EQ(DataModule1, module.get());
    TmdVelmaroWorkValue& value = module->VelmaroWorkValue();
    EXPECT_EQ(value.AppName(), QStringLiteral("VELMARO"));
    value.SetPathDefault();
    value.Load_Option();
    value.paramsINI().SetValues(QStringLiteral("check_newversion"), QStringLiteral("true"));
    // Destroying the module saves the settings, including the value stored just before.
    module.reset();
    EXPECT_EQ(DataModule1, nullptr);
    EXPECT_EQ(ReadBytes(Ini()), QByteArray("\xEF\xBB\xBFlang=english\r\ncheck_newversion=true\r\n"));
}

TEST_F(StartUp, ASettingsFileThatIsALinkStaysALink)
{
    {
        auto probe = Start();
    }
    const QString real = FRoot / QStringLiteral("dotfiles-params.ini");
    WriteBytes(real, "lang=german\r\n");
    // QFile::link makes params.ini a symbolic link to the real file.
    ASSERT_TRUE(QFile::link(real, Ini()));
    auto value = Start();
    value->paramsINI().SetValues(QStringLiteral("curColor"), QStringLiteral("1"));
    value->Save_Option();
    EXPECT_TRUE(QFileInfo(Ini()).isSymLink());
    // The save wrote through the link into the real file instead of replacing the link with a
    // plain file.
    EXPECT_EQ(ReadBytes(real), QByteArray("\xEF\xBB\xBFlang=german\r\ncurColor=1\r\n"));
}

TEST_F(StartUp, PageLimitsComeFromTheSettingsWithTheirDefaults)
{
    const TPageLimits defaults;
    // Each case gives a settings file and the side, pixel and time limits expected after loading
    // it.
    const struct {
        const char* file;
        int64_t side, pixels;
        int seconds;
    } cases[] = {
        {"lang=english\r\n", defaults.MaxSide, defaults.MaxPixels, defaults.PageTimeoutSeconds},
        {"MaxPageSide=5000\r\nMaxPagePixels=2000000\r\nPageTimeLimit=0\r\n", 5000, 2000000, 0},
        {"MaxPageSide=-3\r\nMaxPagePixels=lots\r\nPageTimeLimit=\r\n", defaults.MaxSide, defaults.MaxPixels,
         defaults.PageTimeoutSeconds}, // unusable values keep the defaults
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto probe = Start(); // makes the folders
        WriteBytes(Ini(), c.file);
        auto value = Start();
        // Loading the settings sets the process-wide limits that Current returns.
        const TPageLimits now = TPageLimits::Current();
        EXPECT_EQ(now.MaxSide, c.side);
        EXPECT_EQ(now.MaxPixels, c.pixels);
        EXPECT_EQ(now.PageTimeoutSeconds, c.seconds);
    }
    // The process-wide limits are reset so later tests start from the defaults.
    TPageLimits::SetCurrent(defaults);
}
