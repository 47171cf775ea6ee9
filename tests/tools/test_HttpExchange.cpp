#include "tools/HttpExchange.h"

#include "common/LoopbackHttpServer.h"
#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

// What one exchange reported, the body joined whatever pieces it came in.
struct Outcome {
    bool finished = false;
    QString failure;
    int status = 0;
    QByteArray body;
    bool operator==(const Outcome &) const = default;
};

void PrintTo(const Outcome &outcome, std::ostream *out)
{
    *out << (outcome.finished ? "finished" : "failed: " + outcome.failure.toStdString()) << ", status "
         << outcome.status << ", body of " << outcome.body.size() << " bytes \"" << outcome.body.left(40).toStdString()
         << "\"";
}

Outcome finishedWith(int status, const QByteArray &body)
{
    return {true, {}, status, body};
}

Outcome failedWith(const QString &failure)
{
    return {false, failure, 0, {}};
}

// Runs the event loop without sleeping until condition holds; false after limitMs.
bool spinUntil(const std::function<bool()> &condition, int limitMs = 5000)
{
    const QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

constexpr qint64 MaxHead = 2048;

// Serves answer over a real loopback connection in pieces of the given sizes, each written only
// once the exchange has read the one before, so that the exchange reads exactly these pieces;
// then closes the connection. What the exchange reported is the outcome.
Outcome exchangeInPieces(const QByteArray &answer, const QList<qsizetype> &pieces)
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return failedWith(QStringLiteral("no listening socket"));
    HttpExchange exchange;
    Outcome outcome;
    bool ended = false;
    int reads = 0;
    QObject::connect(&exchange, &HttpExchange::activity, [&] { ++reads; });
    QObject::connect(&exchange, &HttpExchange::bodyReceived, [&](const QByteArray &chunk) { outcome.body += chunk; });
    QObject::connect(&exchange, &HttpExchange::finished, [&] {
        outcome.finished = true;
        outcome.status = exchange.head().status;
        ended = true;
    });
    QObject::connect(&exchange, &HttpExchange::failed, [&](const QString &description) {
        outcome.failure = description;
        outcome.body.clear();
        ended = true;
    });
    exchange.start("GET", QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort())), {}, {},
                   QNetworkProxy(QNetworkProxy::NoProxy), MaxHead);
    if (!spinUntil([&] { return server.hasPendingConnections(); }))
        return failedWith(QStringLiteral("no connection"));
    QTcpSocket *peer = server.nextPendingConnection();
    QByteArray request;
    if (!spinUntil([&] {
            request += peer->readAll();
            return request.endsWith("\r\n\r\n");
        }))
        return failedWith(QStringLiteral("no request"));
    // The request is written (and reported) before the server can read it: from here on each
    // sign of activity is a read.
    qsizetype at = 0;
    for (const qsizetype size : pieces) {
        if (ended)
            break;
        const int readsBefore = reads;
        peer->write(answer.mid(at, size));
        peer->flush();
        at += size;
        if (!spinUntil([&] { return ended || reads > readsBefore; }))
            return failedWith(QStringLiteral("a piece was never read"));
    }
    peer->disconnectFromHost();
    if (!spinUntil([&] { return ended; }))
        return failedWith(QStringLiteral("no end"));
    return outcome;
}

QList<qsizetype> whole(const QByteArray &answer)
{
    return answer.isEmpty() ? QList<qsizetype>{} : QList<qsizetype>{answer.size()};
}

QList<qsizetype> byteByByte(const QByteArray &answer)
{
    return QList<qsizetype>(answer.size(), 1);
}

// Up to 40 pieces of random sizes.
QList<qsizetype> randomSplit(const QByteArray &answer, QRandomGenerator &random)
{
    QList<qsizetype> pieces;
    qsizetype left = answer.size();
    const qsizetype cuts = std::min<qsizetype>(left, 1 + random.bounded(40));
    for (qsizetype i = 1; i < cuts && left > 1; ++i) {
        const qsizetype size = 1 + random.bounded(std::max<qsizetype>(1, 2 * answer.size() / cuts));
        if (size >= left)
            break;
        pieces.append(size);
        left -= size;
    }
    if (left > 0)
        pieces.append(left);
    return pieces;
}

// A head of exactly size bytes: a status line, one filler field and the empty line.
QByteArray headOf(qsizetype size, const QByteArray &fields)
{
    const QByteArray start = "HTTP/1.1 200 OK\r\n" + fields;
    const QByteArray filler = "X-Filler: ";
    return start + filler + QByteArray(size - start.size() - filler.size() - 4, 'f') + "\r\n\r\n";
}

// A chunked body "ok" whose size line, the CR included, is length bytes before its LF.
QByteArray chunkLineOf(qsizetype length)
{
    return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2;e=" + QByteArray(length - 5, 'x')
           + "\r\nok\r\n0\r\n\r\n";
}

// A chunked body whose trailer brings the head and the trailer together to exactly total bytes.
QByteArray trailerTo(qsizetype total)
{
    const QByteArray head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const QByteArray filler = "X-T: ";
    return head + "2\r\nok\r\n0\r\n" + filler + QByteArray(total - head.size() - filler.size() - 4, 't') + "\r\n\r\n";
}

// How TCP splits an answer never changes what the exchange makes of it: every answer of the table
// is read the same whole, byte by byte and at random splits, and that is the outcome due.
TEST(HttpExchange, AnswersReadTheSameHoweverTheyAreSplit)
{
    const QString malformed = QStringLiteral("The server's answer is malformed");
    const QString tooLarge = HttpExchange::tooLargeText();
    const QString cut = QStringLiteral("The connection closed before the answer was complete");
    const QString silent = QStringLiteral("The connection closed before the server answered");
    const struct {
        const char *name;
        QByteArray answer;
        Outcome due;
    } answers[] = {
        {"a body of a declared length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
         finishedWith(200, "hello")},
        {"bytes past the declared length are not read",
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokEXTRA", finishedWith(200, "ok")},
        {"chunks with an extension and a trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6;x=1\r\n world\r\n0\r\nX-T: 1\r\n\r\n",
         finishedWith(200, "hello world")},
        {"chunk lines ended by LF alone",
         "HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n3\nabc\n0\n\n", finishedWith(200, "abc")},
        {"an interim answer before the real one",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", finishedWith(200, "ok")},
        {"empty lines before the status line", "\r\n\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n!",
         finishedWith(200, "!")},
        {"a field continued on the next line",
         "HTTP/1.1 200 OK\r\nX-Long: a\r\n b\r\nContent-Length: 1\r\n\r\n.", finishedWith(200, ".")},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", finishedWith(204, "")},
        {"a body ended by the connection", "HTTP/1.1 200 OK\r\n\r\nto the end", finishedWith(200, "to the end")},
        {"an error status with its text", "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone",
         finishedWith(404, "gone")},
        {"a chunk-size line of the longest size", chunkLineOf(4096), finishedWith(200, "ok")},
        {"a chunk-size line one byte too long", chunkLineOf(4097), failedWith(malformed)},
        {"a head of the largest size", headOf(MaxHead, "Content-Length: 0\r\n"), finishedWith(200, "")},
        {"a head one byte too large", headOf(MaxHead + 1, "Content-Length: 0\r\n"), failedWith(tooLarge)},
        {"a head and trailer of the largest size", trailerTo(MaxHead), finishedWith(200, "ok")},
        {"a head and trailer one byte too large", trailerTo(MaxHead + 1), failedWith(tooLarge)},
        {"a status that is no status", "HTTP/1.1 2000 OK\r\nContent-Length: 0\r\n\r\n", failedWith(malformed)},
        {"not HTTP at all", "SSH-2.0-OpenSSH\r\n\r\n", failedWith(malformed)},
        {"a protocol switch", "HTTP/1.1 101 Switching Protocols\r\n\r\n", failedWith(malformed)},
        {"a field without a name", "HTTP/1.1 200 OK\r\n: x\r\n\r\n", failedWith(malformed)},
        {"a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: 2x\r\n\r\nok", failedWith(malformed)},
        {"a chunk size that is no number", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
         failedWith(malformed)},
        {"a chunk not ended by its line break",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nokX\r\n0\r\n\r\n", failedWith(malformed)},
        {"chunks cut off", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\ncut", failedWith(cut)},
        {"a declared length cut off", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\ncut", failedWith(cut)},
        {"a head cut off", "HTTP/1.1 200 OK\r\nContent-Le", failedWith(cut)},
        {"nothing at all", "", failedWith(silent)},
    };
    QRandomGenerator random(20261214);
    for (const auto &c : answers) {
        SCOPED_TRACE(c.name);
        QList<std::pair<std::string, QList<qsizetype>>> splits{{"whole", whole(c.answer)},
                                                               {"byte by byte", byteByByte(c.answer)}};
        for (int i = 0; i < 12; ++i)
            splits.append({"random split " + std::to_string(i), randomSplit(c.answer, random)});
        for (const auto &[name, pieces] : splits) {
            SCOPED_TRACE(name);
            EXPECT_EQ(exchangeInPieces(c.answer, pieces), c.due);
        }
    }
}

// The body goes out as the connection takes it, over TLS as over plain HTTP: while the server
// takes nothing, little of it waits in the program and the request is not reported sent (from
// then on the answer has only a download's time).
TEST(HttpExchange, ABodyWaitsForTheConnectionOverTls)
{
    // A TLS server that takes no more than a little: what it does not read stays in the connection.
    class SlowReader : public QTcpServer {
    public:
        QSslSocket *peer = nullptr;

    protected:
        void incomingConnection(qintptr descriptor) override
        {
            peer = new QSslSocket(this);
            peer->setSocketDescriptor(descriptor);
            peer->setReadBufferSize(16 * 1024);
            peer->setLocalCertificate(
                QSslCertificate(TestSupport::readAll(TestSupport::dataPath(QStringLiteral("tls/server.pem")))));
            peer->setPrivateKey(
                QSslKey(TestSupport::readAll(TestSupport::dataPath(QStringLiteral("tls/server.key"))), QSsl::Rsa));
            peer->startServerEncryption();
        }
    };
    TestSupport::LoopbackHttpServer::trustTestAuthority();
    SlowReader server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    HttpExchange exchange;
    bool sent = false;
    QString failure;
    QObject::connect(&exchange, &HttpExchange::requestSent, [&] { sent = true; });
    QObject::connect(&exchange, &HttpExchange::failed, [&](const QString &description) { failure = description; });
    exchange.start("POST", QUrl(QStringLiteral("https://127.0.0.1:%1/upload.php").arg(server.serverPort())), {},
                   QByteArray(32 * 1024 * 1024, 'e'), QNetworkProxy(QNetworkProxy::NoProxy), MaxHead);
    ASSERT_TRUE(spinUntil([&] { return server.peer != nullptr && server.peer->isEncrypted(); }))
        << failure.toStdString();
    TestSupport::waitUntil([] { return false; }, 1500);
    EXPECT_FALSE(sent) << "reported sent while the server had taken " << server.peer->bytesAvailable() << " bytes";
    // Once the server reads, the rest goes and the request is reported sent.
    server.peer->setReadBufferSize(0);
    qint64 taken = 0;
    QObject::connect(server.peer, &QSslSocket::readyRead, [&] { taken += server.peer->readAll().size(); });
    taken += server.peer->readAll().size();
    EXPECT_TRUE(spinUntil([&] { return sent; }, 60000));
    EXPECT_TRUE(spinUntil([&] { return taken > 32 * 1024 * 1024; })) << taken;
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}

} // namespace
