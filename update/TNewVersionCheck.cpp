#include "TNewVersionCheck.h"

#include "TFeedVersionReader.h"
#include "TLocalizer.h"
#include "TVelmaroWorkValue.h"
#include "VelmaroError.h"
#include "VersionCompare.h"

#include <QDir>
#include <QTemporaryFile>

const QString TNewVersionCheck::FeedFileName = QStringLiteral("temp.adpheadlines.xml");

QString TNewVersionCheck::CheckNewVersion(const TFeedDownloader& downloader, const QString& feedUrl,
                                          const QString& tmpFolder)
{
    // QTemporaryFile creates the file with O_EXCL under a fresh name, so a
    // planted file or link in the tmp folder is never written through, and
    // removes it when it goes out of scope, after an error too.
    QTemporaryFile file(QDir(tmpFolder).filePath(QStringLiteral("temp.adpheadlines.XXXXXX.xml")));
    if (!file.open())
        throw EVelmaroError("cannot create the feed file: " + file.errorString().toStdString(), tmpFolder.toStdString());
    downloader.Download(QUrl(feedUrl), file);
    if (!file.flush() || !file.seek(0))
        throw EVelmaroError(file.errorString().toStdString(), file.fileName().toStdString());
    return TFeedVersionReader::FirstVersion(file);
}

QString TNewVersionCheck::GetFileVersionText()
{
    return QStringLiteral(VELMARO_VERSION);
}

QString TNewVersionCheck::VersionResultText(const QString& feedVersion, const QString& current,
                                            const TLocalizer& table)
{
    if (CompareVersions(current, feedVersion) < 0)
        return table.LocalizeText(QStringLiteral("msgNewVersionVELMARO")) + QLatin1Char(' ') + feedVersion +
               QStringLiteral(" (") + table.LocalizeText(QStringLiteral("msgCurVersionVELMARO")) + QLatin1Char(' ') +
               current + QLatin1Char(')');
    return table.LocalizeText(QStringLiteral("msgUseNewVersionVELMARO"));
}

void TNewVersionCheck::ShowVersionResult(TVelmaroWorkValue& wv, const QString& feedVersion, const QString& current)
{
    if (feedVersion.isEmpty()) {
        wv.SetFooterNewVersion(QString());
        wv.SetFooterNewVersionVisible(false);
        return;
    }
    wv.SetFooterNewVersionVisible(true);
    try {
        wv.SetFooterNewVersion(VersionResultText(feedVersion, current, Localizer()));
    } catch (const EVelmaroError&) {
        // A feed version that is not a number ends the check without a word.
    }
}
