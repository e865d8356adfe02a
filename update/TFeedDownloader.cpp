/*
 * Fetches one URL into a QIODevice by running a local QEventLoop until the reply finishes.
 * Handlers on the reply check each redirect, the announced length and every chunk. On any breach
 * they record the first reason in failure and abort the reply, which ends the loop; a single-shot
 * timer does the same when the whole transfer overruns. After the loop come the recorded reason,
 * then the network error, the HTTP status and the final address, in that order, each throwing
 * EVelmaroError with the address.
 */
#include "TFeedDownloader.h"

#include "VelmaroError.h"

#include <QEventLoop>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

#include <memory>

namespace {
bool IsHttps(const QUrl& url)
{
    // The scheme comparison ignores case, so an upper-case scheme passes, while an invalid URL
    // never does.
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}
} // namespace

void TFeedDownloader::Download(const QUrl& url, QIODevice& out) const
{
    const std::string where = url.toDisplayString().toStdString();
    if (!IsHttps(url))
        throw EVelmaroError("only https addresses are fetched", where);

    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    // Every redirect is looked at, so none leads to plain HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    request.setTransferTimeout(FTimeoutMs);
    if (!FCaCertificates.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(FCaCertificates);
        request.setSslConfiguration(ssl);
    }

    // nam is declared before reply, so the reply is destroyed first, while its manager still
    // exists.
    std::unique_ptr<QNetworkReply> reply(nam.get(request));
    QString failure;
    qint64 received = 0;
    auto fail = [&](const QString& why) {
        // Only the first reason is kept, so a deadline firing after a size failure does not
        // replace the cause.
        if (failure.isEmpty())
            failure = why;
        reply->abort();
    };
    QObject::connect(reply.get(), &QNetworkReply::redirected, [&](const QUrl& to) {
        if (IsHttps(to))
            emit reply->redirectAllowed();
        else
            fail(QStringLiteral("redirected to an address that is not https: ") + to.toDisplayString());
    });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, [&] {
        bool ok = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        // A Content-Length above the limit aborts before any body is taken; a missing or
        // unparsable header leaves the limit to take.
        if (ok && length > FMaxBytes)
            fail(QStringLiteral("the resource is larger than %1 bytes").arg(FMaxBytes));
    });
    auto take = [&] {
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty() || !failure.isEmpty())
            return;
        received += chunk.size();
        // The count covers all chunks: with the default 1048576, chunks adding up to 1048577 fail,
        // and the failing chunk is not written.
        if (received > FMaxBytes)
            fail(QStringLiteral("the resource is larger than %1 bytes").arg(FMaxBytes));
        else if (out.write(chunk) != chunk.size())
            fail(QStringLiteral("cannot write the download: ") + out.errorString());
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, take);

    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer timeout above counts from the last data; this one bounds the whole.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&] { fail(QStringLiteral("no answer within %1 ms").arg(FTimeoutMs)); });
    deadline.start(FTimeoutMs);
    // A reply already finished has emitted finished before the connection, so exec is skipped for
    // it.
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();
    // Drains bytes left after the last readyRead, unless a failure already stopped the transfer.
    if (failure.isEmpty())
        take();

    // The recorded reason goes first, because an aborted reply also reports an error that would
    // hide why it was aborted.
    if (!failure.isEmpty())
        throw EVelmaroError(failure.toStdString(), where);
    if (reply->error() != QNetworkReply::NoError)
        throw EVelmaroError(reply->errorString().toStdString(), where);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200)
        throw EVelmaroError("HTTP status " + std::to_string(status), where);
    // Checked on the address the reply ended at, after any redirects.
    if (!IsHttps(reply->url()))
        throw EVelmaroError("answered from an address that is not https", where);
}
