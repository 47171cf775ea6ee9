/*
 * An HTTP test server built from loopback connections. Each accepted connection is wrapped in a
 * QSslSocket, which is encrypted only for the TLS kinds or after a CONNECT, and gets a byte buffer
 * in m_pending. onReadable cuts that buffer into requests by the blank line and Content-Length,
 * records each one, emits requestReceived and then hands it to answer. answer picks a behaviour
 * from the route stored for the request's path, or a 404. A socket that is still in m_pending is
 * still being read. The branches that drop or reset a connection take it out of m_pending so the
 * read loop stops.
 */
#include "common/LoopbackHttpServer.h"

#include "common/TestSupport.h"

#include <QHostAddress>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <sys/socket.h>

namespace TestSupport {

namespace {

// The four bytes of this marker are the "+ 4" in onReadable.
constexpr char HeadEnd[] = "\r\n\r\n";

// length < 0: no Content-Length.
QByteArray response(int status, const QByteArray &reason, qint64 length,
                    const QList<QPair<QByteArray, QByteArray>> &headers)
{
    // For example, response(404, "Not Found", 12, {}) gives "HTTP/1.1 404 Not
    // Found\r\nContent-Length: 12\r\n\r\n". The body is written by the caller.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    if (length >= 0)
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    for (const auto &[name, value] : headers)
        head += name + ": " + value + "\r\n";
    return head + "\r\n";
}

} // namespace

QByteArray LoopbackHttpServer::Request::header(const QByteArray &name) const
{
    const QList<QByteArray> lines = head.split('\n');
    // Index 0 is the request line and is skipped. Trimming removes the "\r" left by splitting on
    // "\n", and the first matching header wins.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

QByteArray LoopbackHttpServer::Request::path() const
{
    QByteArray path = target;
    if (path.startsWith("http://") || path.startsWith("https://"))
        path = QUrl::fromEncoded(path).path(QUrl::FullyEncoded).toLatin1();
    const qsizetype query = path.indexOf('?');
    return query < 0 ? path : path.left(query);
}

LoopbackHttpServer::LoopbackHttpServer(Kind kind, QObject *parent) : QTcpServer(parent), m_kind(kind)
{
    const QString name = kind == Kind::SelfSignedTls ? QStringLiteral("selfsigned") : QStringLiteral("server");
    // The Plain kind also loads the server certificate, although only CONNECT tunnels use one
    // there.
    m_certificate = QSslCertificate(readAll(dataPath(QStringLiteral("tls/%1.pem").arg(name))));
    m_key = QSslKey(readAll(dataPath(QStringLiteral("tls/%1.key").arg(name))), QSsl::Rsa);
}

bool LoopbackHttpServer::start()
{
    // Port 0 lets the system choose a free port, which serverPort then reports.
    return listen(QHostAddress::LocalHost, 0);
}

QUrl LoopbackHttpServer::url(const QString &path) const
{
    const QString scheme = m_kind == Kind::Plain ? QStringLiteral("http") : QStringLiteral("https");
    // The path is appended as given, so it must start with "/".
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(serverPort()).arg(path));
}

void LoopbackHttpServer::setRoute(const QByteArray &path, const Route &route)
{
    // A later route for the same path replaces the earlier one. Keys are compared with
    // Request::path(), so they carry no query.
    m_routes.insert(path, route);
}

void LoopbackHttpServer::requireProxyLogin(const QByteArray &user, const QByteArray &password)
{
    // The header is compared byte for byte, so the client must send exactly this Basic value.
    m_proxyAuthorization = "Basic " + (user + ':' + password).toBase64();
}

QList<QByteArray> LoopbackHttpServer::paths() const
{
    QList<QByteArray> result;
    for (const Request &request : requests) {
        if (request.method != "CONNECT")
            result.append(request.path());
    }
    return result;
}

void LoopbackHttpServer::trustTestAuthority()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // CAs are added to the process default, so system CAs stay trusted, and each call adds the
    // file again.
    configuration.addCaCertificates(QSslCertificate::fromPath(dataPath(QStringLiteral("tls/ca.pem"))));
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void LoopbackHttpServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        socket->deleteLater();
        return;
    }
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    // No client certificate is asked for.
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    m_pending.insert(socket, {});
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { onReadable(socket); });
    connect(socket, &QSslSocket::disconnected, this, [this, socket] {
        m_pending.remove(socket);
        socket->deleteLater();
    });
    // Plain connections stay unencrypted until a CONNECT switches them.
    if (m_kind != Kind::Plain)
        socket->startServerEncryption();
}

void LoopbackHttpServer::onReadable(QSslSocket *socket)
{
    // Several pipelined requests can sit in one buffer, so the loop answers them in turn.
    QByteArray &buffer = m_pending[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype end = buffer.indexOf(HeadEnd);
        if (end < 0)
            return;
        Request request;
        request.head = buffer.left(end + 4);
        const QList<QByteArray> words = request.head.left(request.head.indexOf("\r\n")).split(' ');
        request.method = words.value(0);
        request.target = words.value(1);
        // A missing or unreadable Content-Length gives 0, meaning the request has no body.
        const qsizetype length = request.header("Content-Length").toLongLong();
        // This route answers as soon as the head arrives, before the body is complete.
        if (m_routes.value(request.path()).answerThenReset) {
            buffer.clear();
            requests.append(request);
            emit requestReceived(request);
            answerThenReset(socket, request);
            return;
        }
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        request.tunnelled = socket->property("tunnelled").toBool();
        buffer.remove(0, end + 4 + length);
        requests.append(request);
        emit requestReceived(request);
        answer(socket, request);
        // Once a dropped socket is removed, `buffer` refers to a removed hash entry and must not
        // be read again.
        if (!m_pending.contains(socket))
            return;
    }
}

bool LoopbackHttpServer::proxyLoginMissing(const Request &request) const
{
    // Only CONNECT and absolute http targets count as proxied; an absolute https target does not.
    const bool proxied = request.method == "CONNECT" || request.target.startsWith("http://");
    return proxied && !m_proxyAuthorization.isEmpty() && request.header("Proxy-Authorization") != m_proxyAuthorization;
}

void LoopbackHttpServer::answer(QSslSocket *socket, const Request &request)
{
    if (proxyLoginMissing(request)) {
        socket->write(response(407, "Proxy Authentication Required", 0,
                               {{"Proxy-Authenticate", "Basic realm=\"t\""}}));
        return;
    }
    if (request.method == "CONNECT") {
        // The tunnel ends here: TLS with the test certificate, then requests as usual.
        socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
        socket->setProperty("tunnelled", true);
        // The tunnel always uses the server certificate, whatever the server's kind. Later
        // requests on this socket arrive decrypted and are marked tunnelled.
        socket->setLocalCertificate(QSslCertificate(readAll(dataPath(QStringLiteral("tls/server.pem")))));
        socket->setPrivateKey(QSslKey(readAll(dataPath(QStringLiteral("tls/server.key"))), QSsl::Rsa));
        socket->startServerEncryption();
        return;
    }
    Route missing;
    missing.status = 404;
    missing.reason = "Not Found";
    missing.body = "no such page";
    const Route route = m_routes.value(request.path(), missing);
    if (route.drop) {
        // Removing the socket first makes the onReadable loop stop.
        m_pending.remove(socket);
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Nothing is written, and the socket stays in m_pending.
    if (route.silent)
        return;
    if (!route.raw.isEmpty()) {
        socket->write(route.raw);
        if (route.closeAfterBody)
            socket->disconnectFromHost();
        return;
    }
    if (route.endlessHeaders) {
        socket->write("HTTP/1.1 " + QByteArray::number(route.status) + ' ' + route.reason + "\r\n");
        // Each bytesWritten signal tops the queue up again, and the blank line that would end the
        // head never comes.
        connect(socket, &QSslSocket::bytesWritten, this, [this, socket] { writeHeaderLines(socket); });
        writeHeaderLines(socket);
        return;
    }
    socket->write(response(route.status, route.reason,
                           route.declaredLength == -1 ? route.body.size() : route.declaredLength, route.headers));
    const bool close = route.closeAfterBody;
    if (route.chunkSize <= 0) {
        socket->write(route.body);
        if (close)
            socket->disconnectFromHost();
        return;
    }
    // Timers are all set up front, n × delay apart. A 10-byte body in chunks of 4 with a 50 ms
    // delay goes out as 4, 4 and 2 bytes at 0, 50 and 100 ms. QPointer skips any chunk whose
    // socket is already gone.
    QPointer<QSslSocket> guarded(socket);
    for (qsizetype at = 0, n = 0; at < route.body.size(); at += route.chunkSize, ++n) {
        const QByteArray chunk = route.body.mid(at, route.chunkSize);
        const bool last = at + route.chunkSize >= route.body.size();
        QTimer::singleShot(int(n) * route.chunkDelayMs, this, [guarded, chunk, last, close] {
            if (!guarded)
                return;
            guarded->write(chunk);
            if (last && close)
                guarded->disconnectFromHost();
        });
    }
}

void LoopbackHttpServer::answerThenReset(QSslSocket *socket, const Request &request)
{
    const Route route = m_routes.value(request.path());
    // Nothing more is read from this connection, also not while the answer is flushed.
    socket->disconnect(this);
    m_pending.remove(socket);
    socket->write(response(route.status, route.reason, route.body.size(), route.headers) + route.body);
    // Everything written reaches the kernel before the reset; a linger of zero makes the close a reset.
    socket->flush();
    const linger reset{1, 0};
    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    // With a linger of zero, abort closes the descriptor with a reset.
    socket->abort();
    socket->deleteLater();
}

void LoopbackHttpServer::writeHeaderLines(QSslSocket *socket)
{
    // Only a little is kept waiting in the socket: what is written is what the client takes.
    static const QByteArray line = "X-Filler: " + QByteArray(100, 'f') + "\r\n";
    // Each line is 112 bytes ("X-Filler: ", 100 fillers, CRLF), and the queue is refilled until 64
    // KiB are waiting.
    while (socket->bytesToWrite() < 64 * 1024) {
        socket->write(line);
        endlessHeaderBytes += line.size();
    }
}

} // namespace TestSupport
