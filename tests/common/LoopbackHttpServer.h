#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QUrl>

class QSslSocket;

namespace TestSupport {

// A small HTTP/1.1 server on 127.0.0.1 for network tests: it answers from a table of routes and
// records every request it receives, raw. It speaks plain HTTP or HTTPS (with the test
// certificate of tests/data/tls, or a self-signed one) and can stand in for an HTTP proxy:
// requests in absolute form are answered from the same routes, CONNECT opens a TLS tunnel to
// itself, and a proxy login can be required.
class LoopbackHttpServer : public QTcpServer {
    Q_OBJECT

public:
    enum class Kind { Plain, Tls, SelfSignedTls };

    struct Route {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // The body goes out in chunks of this many bytes, this far apart; 0: all at once.
        int chunkSize = 0;
        int chunkDelayMs = 0;
        // The connection is closed without an answer.
        bool drop = false;
        // The request is taken and never answered; the connection stays open.
        bool silent = false;
        // After the status line, header lines follow for ever, as fast as the client takes them.
        bool endlessHeaders = false;
        // The Content-Length sent in place of the body's own (-1: the body's; -2: none, the answer
        // ends with the connection), and whether the connection is closed once the body is out:
        // with a larger length, an answer cut off.
        qint64 declaredLength = -1;
        bool closeAfterBody = false;
        // Written as it is in place of the answer (then closed with closeAfterBody); empty: unused.
        QByteArray raw{};
        // The answer goes out as soon as the request's head is in, and the connection is then
        // reset (RST) with the request's body unread, as a server that refuses an upload early.
        bool answerThenReset = false;
    };

    struct Request {
        QByteArray method;
        QByteArray target; // as sent: a path, an absolute address, or host:port for CONNECT
        QByteArray head;   // request line and headers, up to and including the empty line
        QByteArray body;
        bool tunnelled = false; // came through a CONNECT tunnel
        // The value of a header (name compared without regard to case); empty when absent.
        [[nodiscard]] QByteArray header(const QByteArray &name) const;
        // The path of the target, also for an absolute address.
        [[nodiscard]] QByteArray path() const;
    };

    explicit LoopbackHttpServer(Kind kind = Kind::Plain, QObject *parent = nullptr);

    // Listens on 127.0.0.1 at a free port.
    [[nodiscard]] bool start();
    // The address of a path on this server ("http://127.0.0.1:P/path", or https with "localhost",
    // the name the test certificate carries).
    [[nodiscard]] QUrl url(const QString &path) const;

    void setRoute(const QByteArray &path, const Route &route);
    // Answers with 407 unless a request carries this proxy login (Basic).
    void requireProxyLogin(const QByteArray &user, const QByteArray &password);

    QList<Request> requests;
    // The bytes of endless header lines written so far, over every connection.
    qint64 endlessHeaderBytes = 0;
    // The paths that were asked for, in order (CONNECT requests not counted).
    [[nodiscard]] QList<QByteArray> paths() const;

    // Makes the test CA of tests/data/tls trusted by every request the process makes from now on.
    static void trustTestAuthority();

signals:
    // A request has arrived and is recorded in `requests`; it is answered once this returns.
    void requestReceived(const TestSupport::LoopbackHttpServer::Request &request);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void onReadable(QSslSocket *socket);
    void answer(QSslSocket *socket, const Request &request);
    void writeHeaderLines(QSslSocket *socket);
    void answerThenReset(QSslSocket *socket, const Request &request);
    [[nodiscard]] bool proxyLoginMissing(const Request &request) const;

    Kind m_kind;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QHash<QByteArray, Route> m_routes;
    QByteArray m_proxyAuthorization;
    QHash<QSslSocket *, QByteArray> m_pending;
};

} // namespace TestSupport
