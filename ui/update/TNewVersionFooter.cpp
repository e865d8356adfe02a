/*
 * Binds the status bar's panel and link labels to the new-version check. The constructor moves the
 * link into the panel's layout and starts tmrPanel5. StartCheck launches one TNewThread whose
 * signals set the busy cursor and store the result. Each timer tick flips changeMode to alternate
 * a hidden phase and a link phase. The first tick, 30 s after construction, begins a 20 s hidden
 * phase, so the link first appears 50 s in.
 */
#include "TNewVersionFooter.h"

#include "TLocalizer.h"
#include "TNewThread.h"
#include "TNewVersionCheck.h"
#include "TProductAddresses.h"
#include "TmdVelmaroWorkValue.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QUrl>

TNewVersionFooter::TNewVersionFooter(TmdVelmaroWorkValue& wv, QLabel* panel, QLabel* link, QObject* parent)
    : QObject(parent), FWorkValue(wv), FPanel(panel), FLink(link)
{
    // The link lies over the panel, as its only content.
    if (FPanel && FLink && !FPanel->layout()) {
        if (auto* bar = qobject_cast<QStatusBar*>(FLink->parentWidget()))
            bar->removeWidget(FLink);
        auto* l = new QHBoxLayout(FPanel);
        l->setContentsMargins(2, 0, 2, 0);
        l->addWidget(FLink);
    }
    if (FLink) {
        FLink->hide();
        // The label opens nothing itself; activation goes to lbCheckNewVersionClick, which ignores
        // the dummy href and opens the configured site.
        FLink->setOpenExternalLinks(false);
        FLink->setTextFormat(Qt::RichText);
        connect(FLink, &QLabel::linkActivated, this, [this] { lbCheckNewVersionClick(); });
    }
    connect(&tmrPanel5, &QTimer::timeout, this, &TNewVersionFooter::tmrPanel5Timer);
    tmrPanel5.start(FirstIntervalMs);
}

bool TNewVersionFooter::StartCheck(const TFeedDownloader& downloader)
{
    // FStarted is set only once a check really starts, so a call made while the check is disabled
    // may still start one later.
    if (FStarted || !TProductAddresses::CheckEnabled(FWorkValue))
        return false;
    FStarted = true;
    auto* worker = new TNewThread(downloader, TProductAddresses::Feed(FWorkValue), FWorkValue.Path_Tmp());
    // The busy cursor while the worker reads the feed, set and reset here.
    connect(worker, &TNewThread::CheckStarted, this, [] { QGuiApplication::setOverrideCursor(Qt::BusyCursor); },
            Qt::QueuedConnection);
    connect(worker, &TNewThread::CheckEnded, this, [] { QGuiApplication::restoreOverrideCursor(); },
            Qt::QueuedConnection);
    connect(
        worker, &TNewThread::VersionRead, this,
        [this](const QString& version) {
            // Runs on this object's thread while the worker blocks, so only this thread writes the
            // settings and the worker stays alive until this returns.
            TNewVersionCheck::ShowVersionResult(FWorkValue, version, TNewVersionCheck::GetFileVersionText());
            emit CheckFinished();
        },
        Qt::BlockingQueuedConnection);
    worker->StartCheck();
    return true;
}

void TNewVersionFooter::Restart(int intervalMs)
{
    tmrPanel5.stop();
    tmrPanel5.start(intervalMs);
}

void TNewVersionFooter::tmrPanel5Timer()
{
    // changeMode false enters the hidden phase for 20 s; true enters the link phase for 120 s.
    if (!changeMode) {
        if (FLink)
            FLink->hide();
        if (FPanel)
            FPanel->clear();
        Restart(HiddenPhaseMs);
        changeMode = true;
        return;
    }
    if (FLink) {
        FLink->setToolTip(LocalizeText(QStringLiteral("msgNewVersionVELMAROmore")));
        if (TProductAddresses::LinkEnabled(FWorkValue)) {
            if (FPanel)
                FPanel->clear();
            // The text is reread at each link phase, so a result stored later shows at the next
            // one; it is HTML-escaped so it never becomes markup.
            FLink->setText(QStringLiteral("<a href=\"#\">") + FWorkValue.FooterNewVersion().toHtmlEscaped() +
                           QStringLiteral("</a>"));
            FLink->show();
        } else {
            FLink->hide();
        }
    }
    Restart(LinkPhaseMs);
    changeMode = false;
}

void TNewVersionFooter::lbCheckNewVersionClick()
{
    QDesktopServices::openUrl(QUrl(TProductAddresses::Site(FWorkValue)));
}
