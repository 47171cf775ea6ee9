#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

class QAuthenticator;
class QSslSocket;

// One HTTP/1.1 request and its answer over a connection of its own, closed afterwards. The
// answer's head is read within a bound (status line, header lines and any interim answers
// together), so that a server sending header lines for ever cannot grow the program; the body is
// handed on as it arrives, delimited by Content-Length, chunks or the end of the connection.
// https is verified against the default TLS configuration, exactly as a QSslSocket verifies.
// Everything is reported from the event loop, never inside start().
class HttpExchange : public QObject {
    Q_OBJECT

public:
    using Fields = QList<QPair<QByteArray, QByteArray>>;

    struct Head {
        int status = 0;
        QByteArray reason;
        Fields fields;
        // Bytes of every head read, interim ones included.
        qint64 size = 0;
        // The value of the last field of that name (compared without regard to case); empty when absent.
        [[nodiscard]] QByteArray field(const QByteArray &name) const;
    };

    // What a failure says when the head passes its bound.
    [[nodiscard]] static const QString &tooLargeText();

    explicit HttpExchange(QObject *parent = nullptr);
    ~HttpExchange() override;

    // Sends method to url with the given header fields and body (Content-Length is added for a
    // body). proxy is used as follows: an HTTP proxy gets a plain http request in absolute form
    // (with its login as Basic credentials) and tunnels https with CONNECT; a SOCKS 5 proxy
    // carries the connection; anything else means a direct connection. A head of more than
    // maxHeadBytes fails the exchange as too large.
    void start(const QByteArray &method, const QUrl &url, const Fields &fields, const QByteArray &body,
               const QNetworkProxy &proxy, qint64 maxHeadBytes);
    // Closes the connection; nothing more is reported.
    void abort();

    [[nodiscard]] const Head &head() const { return m_head; }

signals:
    // Any sign of the transfer going on: connected, bytes sent or received.
    void activity();
    // The whole request, body included, has been handed to the connection.
    void requestSent();
    // The answer's final head has arrived (interim 1xx answers are skipped).
    void headReceived();
    void bodyReceived(const QByteArray &chunk);
    // The answer is complete.
    void finished();
    // No complete answer: description says what happened.
    void failed(const QString &description);
    // A proxy tunnel asks for a login (emitted synchronously: fill in the authenticator).
    void proxyAuthenticationRequired(const QNetworkProxy &proxy, QAuthenticator *authenticator);

private:
    enum class State { Idle, Connecting, Head, LengthBody, ChunkSize, ChunkData, ChunkEnd, Trailer, CloseBody, Done };

    void onConnected();
    void readAheadOfWrites();
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Bytes handed to the connection that have not reached it yet.
    [[nodiscard]] qint64 waitingToGo() const;
    void writeMore();
    void onReadyRead();
    void onDisconnected();
    void onSocketError();
    // What a step of reading the answer leaves: another step to take, more bytes to wait for, or
    // an exchange that has ended.
    enum class Step { Next, Wait, Ended };

    // Works through the bytes received; false once the exchange has ended.
    bool process();
    [[nodiscard]] Step waitUnlessEnded() const;
    // The status line and fields; then, for a final answer, how its body is delimited.
    Step takeHead();
    bool readHead();
    bool chooseFraming();
    Step takeCountedBody();
    Step takeBodyToClose();
    Step takeChunkSize();
    Step takeChunkEnd();
    Step takeTrailerLine();
    void deliver(qint64 count);
    void complete();
    void fail(const QString &description);
    [[nodiscard]] bool takeHeadLine(QByteArray &line);

    QSslSocket *m_socket = nullptr;
    State m_state = State::Idle;
    QByteArray m_request;
    QByteArray m_body;
    qint64 m_bodyAt = 0;
    bool m_sentReported = false;
    qint64 m_maxHead = 0;
    QByteArray m_in;
    Head m_head;
    qint64 m_remaining = 0;
    bool m_answerBegun = false;
    QString m_sslFailure;
};
