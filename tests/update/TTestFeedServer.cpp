#include "TTestFeedServer.h"

#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QStandardPaths>

TTestFeedServer::TTestFeedServer()
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        FError = QStringLiteral("the openssl command is not installed");
        return;
    }
    const QString key = FDir.filePath(QStringLiteral("key.pem"));
    const QString cert = FDir.filePath(QStringLiteral("cert.pem"));
    QProcess p;
    p.start(openssl, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                      "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                      key, "-out", cert});
    // A run that has not finished within 30 s, or one that exits non-zero, is reported with
    // openssl's error output.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        FError = QStringLiteral("openssl req failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return;
    }
    QFile kf(key), cf(cert);
    if (!kf.open(QIODevice::ReadOnly) || !cf.open(QIODevice::ReadOnly)) {
        FError = QStringLiteral("cannot read the certificate");
        return;
    }
    FKey = QSslKey(kf.readAll(), QSsl::Ec);
    FCert = QSslCertificate(cf.readAll());
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(FCert);
    conf.setPrivateKey(FKey);
    // Clients are not asked for certificates.
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    FServer.setSslConfiguration(conf);
    connect(&FServer, &QTcpServer::pendingConnectionAvailable, this, &TTestFeedServer::OnConnection);
    // The plain server drains its queue the same way OnConnection does for the TLS one, so both
    // share Answer.
    connect(&FPlain, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* s = FPlain.nextPendingConnection())
            Answer(s);
    });
    // If the TLS listen fails, the plain one is not attempted; both error strings are appended
    // either way.
    if (!FServer.listen(QHostAddress::LocalHost) || !FPlain.listen(QHostAddress::LocalHost))
        FError = QStringLiteral("cannot listen: ") + FServer.errorString() + FPlain.errorString();
}

QString TTestFeedServer::Https(const QString& path) const
{
    // The host is the literal IP the certificate names in its CN and subjectAltName.
    return QStringLiteral("https://127.0.0.1:%1%2").arg(Port()).arg(path);
}

QString TTestFeedServer::Http(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(FPlain.serverPort()).arg(path);
}

void TTestFeedServer::ServeOk(const QString& path, const QByteArray& body, bool withLength)
{
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nConnection: close";
    // Without a length the client can only find the body's end when the connection closes.
    if (withLength)
        head += "\r\nContent-Length: " + QByteArray::number(body.size());
    Serve(path, {head, body});
}

void TTestFeedServer::ServeRedirect(const QString& path, const QString& location)
{
    // Location is the last header line; Answer adds the blank line that ends the headers.
    Serve(path, {"HTTP/1.1 302 Found\r\nContent-Length: 0\r\nConnection: close\r\nLocation: " + location.toUtf8(), {}});
}

void TTestFeedServer::OnConnection()
{
    while (QTcpSocket* s = FServer.nextPendingConnection())
        Answer(s);
}

void TTestFeedServer::Answer(QTcpSocket* socket)
{
    {
        // Shared so the one buffer persists across readyRead calls for this socket.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // Only the header end is awaited; any request body is never read.
            if (!buffer->contains("\r\n\r\n"))
                return;
            ++FRequests;
            // The path is the second token of the request line: "GET /feed HTTP/1.1" gives
            // "/feed", with any query kept as is; a line with one token gives an empty path.
            const QList<QByteArray> request = buffer->left(buffer->indexOf("\r\n")).split(' ');
            const QString path = request.size() > 1 ? QString::fromLatin1(request[1]) : QString();
            buffer->clear();
            const auto it = FAnswers.constFind(path);
            if (it == FAnswers.cend()) {
                socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            } else if (it->Silent) {
                // Nothing is written and the socket stays open, so the client must give up on its
                // own.
                return;
            } else {
                socket->write(it->Head + "\r\n\r\n");
                socket->write(it->Body);
            }
            // Every reply closes the connection, and the disconnected signal then deletes the
            // socket.
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}
