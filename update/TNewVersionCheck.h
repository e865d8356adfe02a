#pragma once
// The new-version check: fetch the feed, read the first item's version and
// turn it into the status bar's link text.
#include "TFeedDownloader.h"

#include <QString>

class TLocalizer;
class TVelmaroWorkValue;

class TNewVersionCheck {
public:
    // Name of the download in the tmp folder; a random part is put before ".xml".
    static const QString FeedFileName;  // "temp.adpheadlines.xml"

    // Downloads the feed into a file created exclusively in `tmpFolder`,
    // reads the first item's version and deletes the file again, whatever
    // happened. Throws EVelmaroError on every failure. Blocking; run it on a
    // worker thread.
    static QString CheckNewVersion(const TFeedDownloader& downloader, const QString& feedUrl, const QString& tmpFolder);

    // The program's own version, "1.0.2.6".
    static QString GetFileVersionText();

    // The link text for a feed version and the running one:
    //   newer  "A new version of VELMARO is available 1.0.3.0 (current version  1.0.2.6)"
    //   else   "You are using the latest version of VELMARO"
    // from the texts of `table`. Throws EVelmaroError when either version is
    // not dotted numbers.
    static QString VersionResultText(const QString& feedVersion, const QString& current, const TLocalizer& table);

    // Stores the result of a check in the settings object (user-interface
    // thread): an empty version clears FooterNewVersion and
    // FooterNewVersionVisible; a version that is not dotted numbers leaves
    // FooterNewVersion as it was; otherwise FooterNewVersion becomes
    // VersionResultText with the program's table.
    static void ShowVersionResult(TVelmaroWorkValue& wv, const QString& feedVersion, const QString& current);
};
