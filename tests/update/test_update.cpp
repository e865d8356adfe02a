// The new-version check: version comparison, the feed reader's refusals, the
// HTTPS download against a local TLS server, the exclusive feed file, and
// the status bar's link phases.
#include "TFeedDownloader.h"
#include "TFeedVersionReader.h"
#include "TLocalizer.h"
#include "TNewVersionCheck.h"
#include "TNewVersionFooter.h"
#include "TProductAddresses.h"
#include "TTestFeedServer.h"
#include "TmdVelmaroWorkValue.h"
#include "VelmaroError.h"
#include "VersionCompare.h"

#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Wraps the given item elements in a minimal RSS 2.0 document with one channel and a title, so
// each test row only spells out its items.
QByteArray Feed(const QByteArray& items)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\">\n <channel>\n"
           "  <title>VELMARO news</title>\n" +
           items + " </channel>\n</rss>\n";
}

// Builds one item whose title and ver_velmaro element both carry the version; the feed with a
// first item that has only a title reads as empty, so the title alone never counts.
QByteArray Item(const QByteArray& version)
{
    return "  <item><title>VELMARO " + version + "</title><link>https://velmaro.org/</link>"
           "<description>new</description><ver_velmaro>" + version + "</ver_velmaro></item>\n";
}

// Hands the bytes to TFeedVersionReader::FirstVersion through a read-only in-memory buffer, so the
// reader is tested without network or files; its exceptions reach the caller unchanged.
QString ReadVersion(const QByteArray& xml)
{
    QBuffer b;
    b.setData(xml);
    b.open(QIODevice::ReadOnly);
    return TFeedVersionReader::FirstVersion(b);
}

// Lists every regular file, hidden and system ones included, so a test can prove the check left
// nothing behind in its temporary folder.
QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

// QtTest runs the private slots in declaration order and feeds each slot the rows of the _data
// slot with the same name; all network tests share the server built in initTestCase.
class TestUpdate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void compare_data();
    void compare();
    void notDottedNumbers_data();
    void notDottedNumbers();
    void resultText();
    void showVersionResult();

    void reader_data();
    void reader();
    void readerRefuses_data();
    void readerRefuses();

    void download_data();
    void download();
    void refusedWithoutTrust();
    void plainHttpAddressIsNotFetched();
    void timeout();

    void footerPhases();
    void footerCheckEndToEnd();

private:
    // One local TLS feed server for the whole run; a non-empty Error() makes each network test
    // skip instead of fail.
    std::unique_ptr<TTestFeedServer> FServer;
};

void TestUpdate::initTestCase()
{
    // The expected result texts below are the default language strings, so the default
    // localisation must be loaded before any of them is compared.
    LoadDefaultLocalize();
    FServer = std::make_unique<TTestFeedServer>();
    // Valid feeds one byte over the limit, so only the limit refuses them.
    QByteArray big = Feed(Item("1.0.5.0"));
    // Spaces after the closing tag keep the XML well formed while making the body DefaultMaxBytes
    // + 1 bytes, so the size limit is the only reason left to refuse it.
    big.append(QByteArray(TFeedDownloader::DefaultMaxBytes + 1 - big.size(), ' '));
    FServer->ServeOk("/feed", Feed(Item("1.0.3.0") + Item("9.9.9.9")));
    FServer->ServeOk("/same", Feed(Item("1.0.2.6")));
    FServer->ServeOk("/noversion", Feed("  <item><title>t</title></item>\n" + Item("1.0.3.0")));
    FServer->ServeOk("/big", big);
    // The same oversized body with false as the last argument; the download rows expect it refused
    // as well, so the limit must hold while the body is read and not only from a size given up
    // front.
    FServer->ServeOk("/big-unannounced", big, false);
    // Exactly the limit still passes.
    QByteArray atLimit = Feed(Item("1.0.4.0"));
    atLimit.append(QByteArray(TFeedDownloader::DefaultMaxBytes - atLimit.size(), ' '));
    FServer->ServeOk("/at-limit", atLimit, false);
    // Both redirect to a copy of /feed; the download rows expect the https target to be followed
    // (two requests) and the plain http target to be refused without a second request.
    FServer->ServeRedirect("/to-http", FServer->Http("/feed"));
    FServer->ServeRedirect("/to-https", FServer->Https("/feed"));
    // Each entity expands to ten of the one before it, so c stands for 10 × 10 × 10 = 1000
    // characters; the check must refuse this feed rather than expand it.
    FServer->ServeOk("/bomb", "<?xml version=\"1.0\"?>\n<!DOCTYPE rss [\n <!ENTITY a \"aaaaaaaaaa\">\n"
                              " <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
                              " <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n]>\n"
                              "<rss><channel><item><ver_velmaro>&c;</ver_velmaro></item></channel></rss>\n");
    // The timeout test expects a request to this path to end only through the downloader's
    // timeout.
    FServer->Serve("/silent", {{}, {}, true});
}

// sign is the expected sign of CompareVersions(a, b); parts compare as numbers, so 10 beats 2 and
// 010 (ten) beats 9, and absent trailing parts count as zero.
void TestUpdate::compare_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("a part of two digits") << "1.0.10.0" << "1.0.2.6" << 1;
    QTest::newRow("fewer parts, larger first") << "2.0" << "1.0.2.6" << 1;
    QTest::newRow("equal") << "1.0.2.6" << "1.0.2.6" << 0;
    QTest::newRow("missing parts are zero") << "1.0" << "1.0.0.0" << 0;
    QTest::newRow("older") << "1.0.2.5" << "1.0.2.6" << -1;
    QTest::newRow("one more part") << "1.0.2.6.1" << "1.0.2.6" << 1;
    QTest::newRow("leading zeros") << "1.010" << "1.9" << 1;
}

void TestUpdate::compare()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    const int r = CompareVersions(a, b);
    // Reduces the result to -1, 0 or 1, since only its sign is specified; the swapped call must
    // give the opposite sign.
    QCOMPARE((r > 0) - (r < 0), sign);
    const int back = CompareVersions(b, a);
    QCOMPARE((back > 0) - (back < 0), -sign);
}

void TestUpdate::notDottedNumbers_data()
{
    QTest::addColumn<QString>("version");
    // Empty parts, letters, spaces, leading or trailing dots, a comma, a ten-digit part and digits
    // outside ASCII must all be refused; the empty string needs a row name of its own.
    for (const char* v : {"", "1..2", "1.0b", " 1.0", "1.0.", ".1", "v1.0", "1,0", "1234567890.0", "١.٢"})
        QTest::newRow(v[0] ? v : "empty") << QString::fromUtf8(v);
}

void TestUpdate::notDottedNumbers()
{
    QFETCH(QString, version);
    // Only the first argument is malformed, so the throw comes from it.
    QVERIFY_THROWS_EXCEPTION(EVelmaroError, CompareVersions(version, "1.0.2.6"));
}

void TestUpdate::resultText()
{
    const TLocalizer& t = Localizer();
    // The expected text has two spaces before the current version; it is matched exactly.
    QCOMPARE(TNewVersionCheck::VersionResultText("1.0.3.0", "1.0.2.6", t),
             QStringLiteral("A new version of VELMARO is available 1.0.3.0 (current version  1.0.2.6)"));
    // left(37) checks only the fixed prefix, so a shorter newer version such as 2.0 still counts
    // as newer.
    QCOMPARE(TNewVersionCheck::VersionResultText("2.0", "1.0.2.6", t).left(37),
             QStringLiteral("A new version of VELMARO is available"));
    QCOMPARE(TNewVersionCheck::VersionResultText("1.0.2.6", "1.0.2.6", t),
             QStringLiteral("You are using the latest version of VELMARO"));
    QCOMPARE(TNewVersionCheck::VersionResultText("1.0.2", "1.0.2.6", t),
             QStringLiteral("You are using the latest version of VELMARO"));
}

void TestUpdate::showVersionResult()
{
    TmdVelmaroWorkValue wv;
    // ShowVersionResult stores the result text and the link's visibility in the work value.
    TNewVersionCheck::ShowVersionResult(wv, "1.0.3.0", "1.0.2.6");
    QVERIFY(wv.FooterNewVersionVisible());
    QVERIFY(wv.FooterNewVersion().contains("1.0.3.0"));
    // A version that is not a number leaves the earlier text.
    const QString before = wv.FooterNewVersion();
    TNewVersionCheck::ShowVersionResult(wv, "1.0.x", "1.0.2.6");
    QCOMPARE(wv.FooterNewVersion(), before);
    // No version: the link text empties.
    TNewVersionCheck::ShowVersionResult(wv, QString(), "1.0.2.6");
    QCOMPARE(wv.FooterNewVersion(), QString());
    // An empty version also hides the link.
    QVERIFY(!wv.FooterNewVersionVisible());
}

void TestUpdate::reader_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("version");
    // Only the first item of the first channel is read: a first item without a version gives an
    // empty result even when a later item has one, a character reference such as &#50; is
    // expanded, and comments or other elements before the item are skipped.
    QTest::newRow("first item counts") << Feed(Item("1.0.3.0") + Item("2.0")) << "1.0.3.0";
    QTest::newRow("first item without a version") << Feed("<item><title>x</title></item>" + Item("2.0")) << "";
    QTest::newRow("no item") << Feed("") << "";
    QTest::newRow("items after other elements") << Feed("<link>x</link>" + Item("1.2")) << "1.2";
    QTest::newRow("predefined entity and comment") << Feed("<!-- c --><item><ver_velmaro>1.&#50;</ver_velmaro></item>")
                                                   << "1.2";
    QTest::newRow("version in the second channel is not read")
        << QByteArray("<rss><channel/><channel>" + Item("3.0") + "</channel></rss>") << "";
}

void TestUpdate::reader()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, version);
    QCOMPARE(ReadVersion(xml), version);
}

void TestUpdate::readerRefuses_data()
{
    QTest::addColumn<QByteArray>("xml");
    // A DTD of any kind, an external entity, an undeclared entity, malformed markup, non-XML text
    // and empty input must each throw, not yield a version or an empty string.
    QTest::newRow("entity bomb in a DTD")
        << QByteArray("<!DOCTYPE rss [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                      "<rss><channel><item><ver_velmaro>&b;</ver_velmaro></item></channel></rss>");
    QTest::newRow("external entity")
        << QByteArray("<!DOCTYPE rss [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                      "<rss><channel><item><ver_velmaro>&x;</ver_velmaro></item></channel></rss>");
    QTest::newRow("undeclared entity") << QByteArray("<rss><channel><item><ver_velmaro>&x;</ver_velmaro></item></channel></rss>");
    QTest::newRow("not well-formed") << QByteArray("<rss><channel><item><ver_velmaro>1.0</item></channel></rss>");
    QTest::newRow("not XML") << QByteArray("<html>404");
    QTest::newRow("empty") << QByteArray();
}

void TestUpdate::readerRefuses()
{
    QFETCH(QByteArray, xml);
    QVERIFY_THROWS_EXCEPTION(EVelmaroError, ReadVersion(xml));
}

void TestUpdate::download_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("version");  // "!" for a refused check
    QTest::addColumn<int>("requests");     // requests the check makes
    QTest::newRow("newer version") << "/feed" << "1.0.3.0" << 1;
    QTest::newRow("same version") << "/same" << "1.0.2.6" << 1;
    QTest::newRow("first item lacks the version") << "/noversion" << "" << 1;
    QTest::newRow("redirect to https") << "/to-https" << "1.0.3.0" << 2;
    QTest::newRow("redirect to plain http") << "/to-http" << "!" << 1;  // the plain feed would be valid
    QTest::newRow("announced oversized") << "/big" << "!" << 1;
    QTest::newRow("unannounced oversized") << "/big-unannounced" << "!" << 1;
    QTest::newRow("exactly the limit") << "/at-limit" << "1.0.4.0" << 1;
    QTest::newRow("entity bomb") << "/bomb" << "!" << 1;
    QTest::newRow("not found") << "/missing" << "!" << 1;
}

// The whole check: download into the tmp folder, read, delete the file.
void TestUpdate::download()
{
    if (!FServer->Error().isEmpty())
        QSKIP(qPrintable(FServer->Error()));
    QFETCH(QString, path);
    QFETCH(QString, version);
    QFETCH(int, requests);
    // The feed file is written into this folder, which is removed when the test ends.
    QTemporaryDir tmp;
    TFeedDownloader d;
    d.AddCaCertificates(FServer->Certificates());
    const int before = FServer->Requests();
    // Stays "!" when CheckNewVersion throws, which is what the refused rows expect.
    QString got = QStringLiteral("!");
    try {
        // The folder is passed with a trailing slash; the check downloads there, reads the
        // version, and must delete the file on success and on failure.
        got = TNewVersionCheck::CheckNewVersion(d, FServer->Https(path), tmp.path() + "/");
    } catch (const EVelmaroError&) {
    }
    QCOMPARE(got, version);
    // Counts the requests that reached the server: a followed redirect adds one, and a plain http
    // target is never contacted.
    QCOMPARE(FServer->Requests() - before, requests);
    // Every row, refused or not, must leave the folder empty.
    QCOMPARE(FilesIn(tmp.path()), QStringList());
}

void TestUpdate::refusedWithoutTrust()
{
    if (!FServer->Error().isEmpty())
        QSKIP(qPrintable(FServer->Error()));
    QTemporaryDir tmp;
    // A default downloader lacks the test server's certificate authority, so the TLS handshake
    // fails and the check throws.
    QVERIFY_THROWS_EXCEPTION(EVelmaroError,
                             TNewVersionCheck::CheckNewVersion(TFeedDownloader(), FServer->Https("/feed"), tmp.path()));
    QCOMPARE(FilesIn(tmp.path()), QStringList());
}

void TestUpdate::plainHttpAddressIsNotFetched()
{
    if (!FServer->Error().isEmpty())
        QSKIP(qPrintable(FServer->Error()));
    QTemporaryDir tmp;
    const int before = FServer->Requests();
    // A plain http address must be refused before any connection is made.
    QVERIFY_THROWS_EXCEPTION(EVelmaroError,
                             TNewVersionCheck::CheckNewVersion(TFeedDownloader(), FServer->Http("/feed"), tmp.path()));
    // Gives a request that was sent anyway 50 ms to reach the server's counter before the count is
    // compared.
    QTest::qWait(50);
    QCOMPARE(FServer->Requests(), before);
}

void TestUpdate::timeout()
{
    if (!FServer->Error().isEmpty())
        QSKIP(qPrintable(FServer->Error()));
    QTemporaryDir tmp;
    TFeedDownloader d;
    d.AddCaCertificates(FServer->Certificates());
    // A 300 ms limit against a path that never answers; the 5000 ms bound shows the timeout, not
    // something slower, ended the transfer.
    d.SetTimeoutMs(300);
    QElapsedTimer t;
    t.start();
    QVERIFY_THROWS_EXCEPTION(EVelmaroError, TNewVersionCheck::CheckNewVersion(d, FServer->Https("/silent"), tmp.path()));
    QVERIFY2(t.elapsed() < 5000, "the timeout ended the transfer");
    QCOMPARE(FilesIn(tmp.path()), QStringList());
}

// The timer's phases: hidden first, then the link (only for "true"), with
// the intervals of each phase.
void TestUpdate::footerPhases()
{
    TmdVelmaroWorkValue wv;
    QLabel panel, link;
    wv.SetFooterNewVersion("You are using the latest version of VELMARO");
    // Building the footer starts tmrPanel5 with FirstIntervalMs; the test then drives the phases
    // by calling tmrPanel5Timer itself instead of waiting.
    TNewVersionFooter footer(wv, &panel, &link);
    panel.show();
    QCOMPARE(footer.tmrPanel5.interval(), TNewVersionFooter::FirstIntervalMs);
    QVERIFY(footer.tmrPanel5.isActive());

    // The setting is read at each tick, so changing it between calls changes the next phase.
    wv.paramsINI().SetValues("check_newversion", "TRUE");
    footer.tmrPanel5Timer();  // hidden phase
    QVERIFY(!link.isVisible());
    QCOMPARE(footer.tmrPanel5.interval(), TNewVersionFooter::HiddenPhaseMs);
    footer.tmrPanel5Timer();  // link phase, but "TRUE" is not "true"
    QVERIFY(!link.isVisible());
    QCOMPARE(footer.tmrPanel5.interval(), TNewVersionFooter::LinkPhaseMs);

    wv.paramsINI().SetValues("check_newversion", "true");
    // Hidden phase first, then the link phase in which the link now shows.
    footer.tmrPanel5Timer();
    footer.tmrPanel5Timer();
    QVERIFY(link.isVisible());
    QVERIFY(link.text().contains("You are using the latest version of VELMARO"));
    QCOMPARE(link.toolTip(), QStringLiteral("Learn more about the new version on the VELMARO website"));
    // The next tick goes back to the hidden phase and hides the link.
    footer.tmrPanel5Timer();
    QVERIFY(!link.isVisible());
}

// From start-up to the status bar: the worker thread, the feed, the result
// on the settings object. "TRUE" and a missing feed address start nothing.
void TestUpdate::footerCheckEndToEnd()
{
    if (!FServer->Error().isEmpty())
        QSKIP(qPrintable(FServer->Error()));
    QTemporaryDir tmp;
    TFeedDownloader d;
    d.AddCaCertificates(FServer->Certificates());
    {
        // A scoped work value and footer, destroyed before the real run, for the two cases that
        // must not start a check.
        TmdVelmaroWorkValue wv;
        wv.SetPath_Tmp(tmp.path() + "/");
        TNewVersionFooter footer(wv, nullptr, nullptr);
        wv.paramsINI().SetValues("check_newversion", "true");
        QVERIFY(!footer.StartCheck(d));  // no feed address by default
        wv.paramsINI().SetValues("url_newsfeed", FServer->Https("/feed"));
        wv.paramsINI().SetValues("check_newversion", "TRUE");
        // With a feed address set, "TRUE" still starts nothing: only the exact lower-case "true"
        // enables the check.
        QVERIFY(!footer.StartCheck(d));
    }
    TmdVelmaroWorkValue wv;
    wv.SetPath_Tmp(tmp.path() + "/");
    wv.paramsINI().SetValues("check_newversion", "true");
    wv.paramsINI().SetValues("url_newsfeed", FServer->Https("/feed"));
    TNewVersionFooter footer(wv, nullptr, nullptr);
    // The spy is attached before StartCheck so a quickly finishing worker cannot emit
    // CheckFinished unseen.
    QSignalSpy done(&footer, &TNewVersionFooter::CheckFinished);
    QVERIFY(footer.StartCheck(d));
    QVERIFY(!footer.StartCheck(d));  // once per start
    // Runs the event loop for up to 15 s until the worker's result arrives on the settings object.
    QVERIFY(done.wait(15000));
    QCOMPARE(wv.FooterNewVersion(),
             QStringLiteral("A new version of VELMARO is available 1.0.3.0 (current version  1.0.2.6)"));
    // The check must leave no override cursor behind; QTRY_VERIFY keeps processing events until
    // this holds or its own timeout passes.
    QTRY_VERIFY(QGuiApplication::overrideCursor() == nullptr);
    QCOMPARE(FilesIn(tmp.path()), QStringList());
}

// Generates main, which creates the application object and runs the slots of TestUpdate.
QTEST_MAIN(TestUpdate)
#include "test_update.moc"
