#pragma once
// The product's web site, support mail address and news feed, as settings of
// params.ini so that a distributor can point them elsewhere:
//   url_website   default https://velmaro.org
//   mail_support  default support@velmaro.org
//   url_newsfeed  default empty: no feed, so no new-version check
// A key that is absent (or blank) gives its default.
#include <QString>

class TVelmaroWorkValue;

class TProductAddresses {
public:
    static const QString SiteKey;
    static const QString MailKey;
    static const QString FeedKey;
    static const QString CheckKey;  // "check_newversion"

    static QString Site(const TVelmaroWorkValue& wv);
    static QString SupportMail(const TVelmaroWorkValue& wv);
    static QString Feed(const TVelmaroWorkValue& wv);

    // The site's page for a language: "/rus" for Russian (any letter case),
    // "/eng/" for every other.
    static QString SitePageFor(const TVelmaroWorkValue& wv, const QString& language);
    // mailto: address with the subject "VELMARO" in double quotes.
    static QString MailtoAddress(const TVelmaroWorkValue& wv);

    // True when "check_newversion" is exactly "true" (the options dialog's
    // "TRUE" runs nothing) and a feed address is set.
    static bool CheckEnabled(const TVelmaroWorkValue& wv);
    // True when "check_newversion" is exactly "true": the status bar's link
    // phase shows the link.
    static bool LinkEnabled(const TVelmaroWorkValue& wv);
};
