/*
 * Reads the product's addresses and the check switch from params.ini through the settings object,
 * falling back to built-in defaults for blank values.
 */
#include "TProductAddresses.h"

#include "TVelmaroWorkValue.h"
#include "TextFile.h"

#include <QUrl>

const QString TProductAddresses::SiteKey = QStringLiteral("url_website");
const QString TProductAddresses::MailKey = QStringLiteral("mail_support");
const QString TProductAddresses::FeedKey = QStringLiteral("url_newsfeed");
const QString TProductAddresses::CheckKey = QStringLiteral("check_newversion");

namespace {
QString ValueOr(const TVelmaroWorkValue& wv, const QString& key, const QString& fallback)
{
    // A value that is empty after TrimBlanks gives the fallback.
    const QString v = TrimBlanks(wv.paramsINI().Values(key));
    return v.isEmpty() ? fallback : v;
}
} // namespace

QString TProductAddresses::Site(const TVelmaroWorkValue& wv)
{
    return ValueOr(wv, SiteKey, QStringLiteral("https://velmaro.org"));
}

QString TProductAddresses::SupportMail(const TVelmaroWorkValue& wv)
{
    return ValueOr(wv, MailKey, QStringLiteral("support@velmaro.org"));
}

QString TProductAddresses::Feed(const TVelmaroWorkValue& wv)
{
    return ValueOr(wv, FeedKey, QString());
}

QString TProductAddresses::SitePageFor(const TVelmaroWorkValue& wv, const QString& language)
{
    QString site = Site(wv);
    // Every trailing slash is removed first, so a site value ending in two slashes with "Russian"
    // still gives one slash before rus.
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site + (language.compare(QLatin1String("russian"), Qt::CaseInsensitive) == 0 ? QStringLiteral("/rus")
                                                                                         : QStringLiteral("/eng/"));
}

QString TProductAddresses::MailtoAddress(const TVelmaroWorkValue& wv)
{
    return QStringLiteral("mailto:") + SupportMail(wv) + QStringLiteral("?subject=%22VELMARO%22");
}

bool TProductAddresses::LinkEnabled(const TVelmaroWorkValue& wv)
{
    // Compared exactly and untrimmed, unlike the address keys, so " true" or "True" turns the link
    // off.
    return wv.paramsINI().Values(CheckKey) == QLatin1String("true");
}

bool TProductAddresses::CheckEnabled(const TVelmaroWorkValue& wv)
{
    // The feed test uses the trimmed value, so a blank url_newsfeed turns the check off even when
    // the switch is on.
    return LinkEnabled(wv) && !Feed(wv).isEmpty();
}
