#pragma once
// The status bar's new-version link: starts the check at start-up when it is
// enabled, and alternates the last panel between a link phase (120 s, the
// link to the product's site with the check's result) and a hidden phase
// (20 s); the first phase begins 30 s after start-up.
//
// User-interface thread only; the check itself runs on a TNewThread.
#include "TFeedDownloader.h"

#include <QObject>
#include <QTimer>

class QLabel;
class TmdVelmaroWorkValue;

class TNewVersionFooter : public QObject {
    Q_OBJECT
public:
    static constexpr int FirstIntervalMs = 30000;
    static constexpr int HiddenPhaseMs = 20000;
    static constexpr int LinkPhaseMs = 120000;

    // panel: the status bar's last panel; link: the label that lies over it.
    TNewVersionFooter(TmdVelmaroWorkValue& wv, QLabel* panel, QLabel* link, QObject* parent = nullptr);

    // Starts the check when "check_newversion" is "true" and a feed address
    // is set (at most once); returns whether it started.
    bool StartCheck(const TFeedDownloader& downloader = TFeedDownloader());

    // One tick of tmrPanel5.
    void tmrPanel5Timer();
    // Opens the product's site with the desktop's handler.
    void lbCheckNewVersionClick();

    QTimer tmrPanel5;
    bool changeMode = false;

signals:
    // The check's result reached the settings object.
    void CheckFinished();

private:
    void Restart(int intervalMs);

    TmdVelmaroWorkValue& FWorkValue;
    QLabel* FPanel;
    QLabel* FLink;
    bool FStarted = false;
};
