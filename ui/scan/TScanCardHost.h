#pragma once
// What the Scan card and its dialogs need from the main window. The main
// window fills one TScanCardHost with small lambdas over its own members;
// tests fill it with their own. Every member is called on the
// user-interface thread.
#include <QString>

#include <exception>
#include <functional>

class TIEBitmap;
class TmdVelmaroWorkValue;
struct TCleanupReport;
struct TCleanupSettings;

struct TScanCardHost {
    std::function<TmdVelmaroWorkValue&()> WorkValue;
    // Stores one delivered page as a page file and appends it to the page
    // list (the window's StoreAcquiredPage).
    std::function<void(const TIEBitmap& page, int dpiX, int dpiY)> StorePage;
    // After StorePage, for a page cleaned up as it arrived: records what
    // the steps found for the page just stored (its quarter turn as its
    // angle, a blank page marked and unchecked). May be left empty.
    std::function<void(const TCleanupReport& report, const TCleanupSettings& steps)> PageCleaned;
    // Shows the selected page (the window's ShowCurImage).
    std::function<void()> ShowCurImage;
    // While a scan runs the window takes no other page operation.
    std::function<void(bool blocked)> BlockPageOperations;
    // An information box with OK for LocalizeText(key).
    std::function<void(const QString& key)> ShowInformation;
    // An error box with OK: LocalizeText(key) followed by detail.
    std::function<void(const QString& key, const QString& detail)> ShowError;
    // A short note in the status bar (empty text clears it).
    std::function<void(const QString& text)> ShowStatus;
};

// Shows a failed scan or prescan: the program's own words for a scanner's
// status on the first line, the scanner's text below.
void ShowScanFailure(const TScanCardHost& host, std::exception_ptr error);
