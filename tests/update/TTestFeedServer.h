#pragma once
// A small HTTPS server on 127.0.0.1 for the feed tests: a self-signed
// certificate for 127.0.0.1 made with the openssl command, and fixed answers
// by path. It runs on the test's thread; the blocking download's own event
// loop serves it.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QTemporaryDir>

struct TTestAnswer {
    QByteArray Head;   // status line and headers, without the blank line
    QByteArray Body;
    bool Silent = false;  // never answers
};

class TTestFeedServer : public QObject {
public:
    // Makes the certificate and listens; Error() says why when it could not.
    TTestFeedServer();
    QString Error() const { return FError; }
    QList<QSslCertificate> Certificates() const { return {FCert}; }
    quint16 Port() const { return FServer.serverPort(); }
    QString Https(const QString& path) const;
    // The same answers in plain HTTP, from a second port.
    QString Http(const QString& path) const;

    void Serve(const QString& path, TTestAnswer answer) { FAnswers.insert(path, std::move(answer)); }
    // A 200 answer with Content-Length, or without it (the end of the body
    // is the end of the connection).
    void ServeOk(const QString& path, const QByteArray& body, bool withLength = true);
    void ServeRedirect(const QString& path, const QString& location);
    int Requests() const { return FRequests; }

private:
    void OnConnection();
    void Answer(QTcpSocket* socket);

    QTemporaryDir FDir;
    QSslServer FServer;
    QTcpServer FPlain;
    QSslCertificate FCert;
    QSslKey FKey;
    QHash<QString, TTestAnswer> FAnswers;
    QString FError;
    int FRequests = 0;
};
