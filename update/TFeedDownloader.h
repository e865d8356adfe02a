#pragma once
// Downloads one small resource over HTTPS into a device, for the new-version
// check. Blocking: it runs its own event loop, so call it on a worker thread
// (the check's TNewThread); it needs no event loop of the caller.
//
// What it refuses, each with an EVelmaroError naming the address:
//  - any address that is not https, and any redirect to one that is not;
//  - a resource larger than MaxBytes (by its Content-Length, or once more
//    than that has arrived);
//  - a transfer that has not finished after TimeoutMs in all;
//  - TLS errors (certificates are checked against the system's authorities
//    plus those given to AddCaCertificates), HTTP errors and write errors.
#include <QList>
#include <QSslCertificate>
#include <QUrl>

class QIODevice;

class TFeedDownloader {
public:
    static constexpr qint64 DefaultMaxBytes = 1024 * 1024;
    static constexpr int DefaultTimeoutMs = 10000;
    static constexpr int MaxRedirects = 5;

    // Writes the body to `out`; on an error `out` may hold a part of it.
    void Download(const QUrl& url, QIODevice& out) const;

    // More certificate authorities to trust besides the system's.
    void AddCaCertificates(const QList<QSslCertificate>& certificates) { FCaCertificates += certificates; }
    void SetTimeoutMs(int ms) { FTimeoutMs = ms; }
    void SetMaxBytes(qint64 bytes) { FMaxBytes = bytes; }

private:
    QList<QSslCertificate> FCaCertificates;
    int FTimeoutMs = DefaultTimeoutMs;
    qint64 FMaxBytes = DefaultMaxBytes;
};
