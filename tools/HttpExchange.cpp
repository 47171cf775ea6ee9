#include "tools/HttpExchange.h"

#include <QAuthenticator>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QSslError>
#include <QSslSocket>
#include <QStringList>

#include <algorithm>

#include <poll.h>

namespace {

// What the connection keeps of the answer before it is read, and what is queued of the body at a time.
constexpr qint64 BufferBytes = 64 * 1024;
// A chunk-size line holds a few hex digits and perhaps an extension: this many bytes before its LF.
constexpr qsizetype MaxChunkLine = 4096;

const QString ClosedBeforeAnswer = QStringLiteral("The connection closed before the server answered");
const QString ClosedBeforeEnd = QStringLiteral("The connection closed before the answer was complete");
const QString Malformed = QStringLiteral("The server's answer is malformed");

QByteArray withoutCr(QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

const QString &HttpExchange::tooLargeText()
{
    static const QString text = QStringLiteral("The answer is too large");
    return text;
}

QByteArray HttpExchange::Head::field(const QByteArray &name) const
{
    for (qsizetype i = fields.size() - 1; i >= 0; --i) {
        if (fields.at(i).first.compare(name, Qt::CaseInsensitive) == 0)
            return fields.at(i).second;
    }
    return {};
}

HttpExchange::HttpExchange(QObject *parent) : QObject(parent) {}

HttpExchange::~HttpExchange()
{
    abort();
}

void HttpExchange::start(const QByteArray &method, const QUrl &url, const Fields &fields, const QByteArray &body,
                         const QNetworkProxy &proxy, qint64 maxHeadBytes)
{
    m_state = State::Connecting;
    m_maxHead = maxHeadBytes;
    m_body = body;
    const QString scheme = url.scheme().toLower();
    const bool secure = scheme == QLatin1String("https");
    if ((!secure && scheme != QLatin1String("http")) || url.host().isEmpty()) {
        const QString reason = url.host().isEmpty() ? QStringLiteral("The address names no server: %1").arg(url.toString())
                                                    : QStringLiteral("Protocol \"%1\" is unknown").arg(scheme);
        QMetaObject::invokeMethod(this, [this, reason] { fail(reason); }, Qt::QueuedConnection);
        return;
    }

    // An HTTP proxy forwards a plain request itself and tunnels an encrypted one.
    bool forward = false;
    QNetworkProxy socketProxy(QNetworkProxy::NoProxy);
    if (proxy.type() == QNetworkProxy::HttpProxy || proxy.type() == QNetworkProxy::HttpCachingProxy) {
        if (secure) {
            socketProxy = proxy;
            socketProxy.setType(QNetworkProxy::HttpProxy);
        } else {
            forward = true;
        }
    } else if (proxy.type() == QNetworkProxy::Socks5Proxy) {
        socketProxy = proxy;
    }

    QUrl target = url.adjusted(QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    if (target.path().isEmpty())
        target.setPath(QStringLiteral("/"));
    m_request = method + ' '
                + (forward ? target.toEncoded() : target.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority))
                + " HTTP/1.1\r\nHost: " + target.authority(QUrl::FullyEncoded).toLatin1() + "\r\n";
    for (const auto &[name, value] : fields)
        m_request += name + ": " + value + "\r\n";
    if (!body.isEmpty() || method == "POST")
        m_request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (forward && (!proxy.user().isEmpty() || !proxy.password().isEmpty()))
        m_request += "Proxy-Authorization: Basic " + (proxy.user() + u':' + proxy.password()).toUtf8().toBase64() + "\r\n";
    m_request += "Connection: close\r\n\r\n";

    m_socket = new QSslSocket(this);
    m_socket->setReadBufferSize(BufferBytes);
    m_socket->setProxy(socketProxy);
    connect(m_socket, secure ? &QSslSocket::encrypted : &QSslSocket::connected, this, &HttpExchange::onConnected);
    connect(m_socket, &QSslSocket::bytesWritten, this, [this] {
        emit activity();
        writeMore();
    });
    // Over TLS, bytesWritten tells what was encrypted; this tells what then reached the connection.
    connect(m_socket, &QSslSocket::encryptedBytesWritten, this, [this] {
        emit activity();
        writeMore();
    });
    connect(m_socket, &QSslSocket::readyRead, this, &HttpExchange::onReadyRead);
    connect(m_socket, &QSslSocket::disconnected, this, &HttpExchange::onDisconnected);
    connect(m_socket, &QSslSocket::errorOccurred, this, &HttpExchange::onSocketError);
    connect(m_socket, &QSslSocket::proxyAuthenticationRequired, this, &HttpExchange::proxyAuthenticationRequired);
    // Nothing is ignored: any error of the certificate ends the handshake.
    connect(m_socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &errors) {
        QStringList texts;
        for (const QSslError &error : errors)
            texts.append(error.errorString());
        m_sslFailure = QStringLiteral("SSL handshake failed: %1").arg(texts.join(QStringLiteral("; ")));
    });
    const QString host = forward ? proxy.hostName() : url.host();
    const quint16 port = forward ? proxy.port() : quint16(url.port(secure ? 443 : 80));
    QMetaObject::invokeMethod(
        this,
        [this, secure, host, port] {
            if (m_state != State::Connecting)
                return;
            if (secure)
                m_socket->connectToHostEncrypted(host, port);
            else
                m_socket->connectToHost(host, port);
        },
        Qt::QueuedConnection);
}

void HttpExchange::abort()
{
    m_state = State::Done;
    if (m_socket == nullptr)
        return;
    m_socket->disconnect(this);
    m_socket->abort();
}

void HttpExchange::onConnected()
{
    if (m_state != State::Connecting)
        return;
    m_state = State::Head;
    emit activity();
    readAheadOfWrites();
    m_socket->write(m_request);
    m_request.clear();
    writeMore();
}

void HttpExchange::readAheadOfWrites()
{
    // A server may answer before it has taken the whole request (an upload refused or redirected
    // early) and then reset the connection. A write that meets the reset makes the socket drop
    // what it has not read yet, and Qt may make that write before it reads: over TLS it always
    // does. So whatever has arrived is read before each write the connection makes, which comes
    // from a write notifier of the socket or, for TLS, from a flush queued on the socket.
    m_socket->installEventFilter(this);
    for (QSocketNotifier *notifier : m_socket->findChildren<QSocketNotifier *>()) {
        if (notifier->type() == QSocketNotifier::Write)
            notifier->installEventFilter(this);
    }
}

bool HttpExchange::eventFilter(QObject *watched, QEvent *event)
{
    const bool mayWrite = watched == m_socket ? event->type() == QEvent::MetaCall : event->type() == QEvent::SockAct;
    if (!mayWrite || m_state == State::Done || m_state == State::Connecting)
        return QObject::eventFilter(watched, event);
    pollfd waiting{int(m_socket->socketDescriptor()), POLLIN, 0};
    if (waiting.fd < 0 || ::poll(&waiting, 1, 0) <= 0)
        return QObject::eventFilter(watched, event);
    const QPointer<QObject> receiver(watched);
    m_socket->waitForReadyRead(0);
    // Once the exchange has ended on what was read, or the socket has let go of the notifier, the
    // write is not made.
    return receiver.isNull() || m_state == State::Done || QObject::eventFilter(watched, event);
}

qint64 HttpExchange::waitingToGo() const
{
    return m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite();
}

void HttpExchange::writeMore()
{
    if (m_state == State::Done || m_state == State::Connecting)
        return;
    // The body goes out a piece at a time as the connection takes it: never a second copy of it
    // whole. Over TLS, what waits is both the plain text and what has been encrypted of it.
    while (m_bodyAt < m_body.size() && waitingToGo() < BufferBytes) {
        const qint64 count = std::min<qint64>(BufferBytes, m_body.size() - m_bodyAt);
        m_socket->write(m_body.constData() + m_bodyAt, count);
        m_bodyAt += count;
    }
    if (m_bodyAt == m_body.size() && waitingToGo() == 0 && !m_sentReported) {
        m_sentReported = true;
        m_body.clear();
        emit requestSent();
    }
}

void HttpExchange::onReadyRead()
{
    if (m_state == State::Done || m_state == State::Connecting)
        return;
    const QByteArray bytes = m_socket->readAll();
    if (bytes.isEmpty())
        return;
    m_answerBegun = true;
    m_in += bytes;
    emit activity();
    if (m_state != State::Done)
        process();
}

void HttpExchange::onDisconnected()
{
    if (m_state == State::Done)
        return;
    // What arrived before the end is still part of the answer.
    if (m_state != State::Connecting) {
        const QByteArray rest = m_socket->readAll();
        if (!rest.isEmpty()) {
            m_answerBegun = true;
            m_in += rest;
            if (!process())
                return;
        }
    }
    if (m_state == State::CloseBody) {
        complete();
        return;
    }
    fail(m_answerBegun ? ClosedBeforeEnd : ClosedBeforeAnswer);
}

void HttpExchange::onSocketError()
{
    if (m_state == State::Done)
        return;
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError) {
        onDisconnected();
        return;
    }
    fail(m_socket->error() == QAbstractSocket::SslHandshakeFailedError && !m_sslFailure.isEmpty()
             ? m_sslFailure
             : m_socket->errorString());
}

bool HttpExchange::takeHeadLine(QByteArray &line)
{
    const qsizetype end = m_in.indexOf('\n');
    const qint64 length = end < 0 ? m_in.size() : end + 1;
    if (m_head.size + length > m_maxHead) {
        fail(tooLargeText());
        return false;
    }
    if (end < 0)
        return false;
    line = withoutCr(m_in.left(end));
    m_in.remove(0, end + 1);
    m_head.size += length;
    return true;
}

bool HttpExchange::readHead()
{
    // The head so far stays in m_in until it is whole, within the bound.
    qsizetype at = 0;
    qsizetype end = -1;
    while (at < m_in.size()) {
        const qsizetype newline = m_in.indexOf('\n', at);
        if (newline < 0)
            break;
        if (newline == at || (newline == at + 1 && m_in.at(at) == '\r')) {
            if (at > 0) {
                end = newline + 1;
                break;
            }
            // An empty line before the status line is passed over.
            m_in.remove(0, newline + 1);
            m_head.size += newline + 1;
            continue;
        }
        at = newline + 1;
    }
    if (m_head.size + (end < 0 ? m_in.size() : end) > m_maxHead) {
        fail(tooLargeText());
        return false;
    }
    if (end < 0)
        return false;
    const QList<QByteArray> lines = m_in.left(end).split('\n');
    m_in.remove(0, end);
    m_head.size += end;

    const QByteArray statusLine = withoutCr(lines.first());
    const QList<QByteArray> words = statusLine.split(' ');
    bool numeric = false;
    const int status = words.value(1).toInt(&numeric);
    if (!statusLine.startsWith("HTTP/1.") || !numeric || words.value(1).size() != 3 || status < 100 || status > 599) {
        fail(Malformed);
        return false;
    }
    m_head.status = status;
    m_head.reason = statusLine.mid(statusLine.indexOf(' ', statusLine.indexOf(' ') + 1) + 1);
    if (words.size() < 3)
        m_head.reason.clear();
    m_head.fields.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = withoutCr(lines.at(i));
        if (line.isEmpty())
            continue;
        if ((line.startsWith(' ') || line.startsWith('\t')) && !m_head.fields.isEmpty()) {
            // A continuation of the line before.
            m_head.fields.last().second += ' ' + line.trimmed();
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            fail(Malformed);
            return false;
        }
        m_head.fields.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return true;
}

bool HttpExchange::process()
{
    for (;;) {
        Step step = Step::Ended;
        switch (m_state) {
        case State::Head:
            step = takeHead();
            break;
        case State::LengthBody:
        case State::ChunkData:
            step = takeCountedBody();
            break;
        case State::CloseBody:
            step = takeBodyToClose();
            break;
        case State::ChunkSize:
            step = takeChunkSize();
            break;
        case State::ChunkEnd:
            step = takeChunkEnd();
            break;
        case State::Trailer:
            step = takeTrailerLine();
            break;
        case State::Idle:
        case State::Connecting:
        case State::Done:
            break;
        }
        if (step != Step::Next)
            return step == Step::Wait;
    }
}

HttpExchange::Step HttpExchange::waitUnlessEnded() const
{
    return m_state == State::Done ? Step::Ended : Step::Wait;
}

HttpExchange::Step HttpExchange::takeHead()
{
    if (!readHead())
        return waitUnlessEnded();
    if (m_head.status < 200) {
        // An interim answer: the real one follows, within the same bound.
        if (m_head.status == 101) {
            fail(Malformed);
            return Step::Ended;
        }
        return Step::Next;
    }
    if (!chooseFraming())
        return Step::Ended;
    emit headReceived();
    return m_state == State::Done ? Step::Ended : Step::Next;
}

bool HttpExchange::chooseFraming()
{
    const QByteArray coding = m_head.field("Transfer-Encoding").split(',').last().trimmed().toLower();
    const QByteArray length = m_head.field("Content-Length");
    m_remaining = 0;
    if (m_head.status == 204 || m_head.status == 304) {
        m_state = State::LengthBody;
    } else if (!m_head.field("Transfer-Encoding").isEmpty()) {
        m_state = coding == "chunked" ? State::ChunkSize : State::CloseBody;
    } else if (!length.isEmpty()) {
        bool valid = false;
        m_remaining = length.toLongLong(&valid);
        const bool digits = std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!valid || !digits) {
            fail(Malformed);
            return false;
        }
        m_state = State::LengthBody;
    } else {
        m_state = State::CloseBody;
    }
    return true;
}

HttpExchange::Step HttpExchange::takeCountedBody()
{
    // A body of a declared length, or the data of one chunk.
    if (m_remaining > 0) {
        if (m_in.isEmpty())
            return Step::Wait;
        deliver(std::min<qint64>(m_remaining, m_in.size()));
        if (m_state == State::Done)
            return Step::Ended;
        if (m_remaining > 0)
            return Step::Next;
    }
    if (m_state == State::ChunkData) {
        m_state = State::ChunkEnd;
        return Step::Next;
    }
    complete();
    return Step::Ended;
}

HttpExchange::Step HttpExchange::takeBodyToClose()
{
    if (m_in.isEmpty())
        return Step::Wait;
    deliver(m_in.size());
    return m_state == State::Done ? Step::Ended : Step::Next;
}

HttpExchange::Step HttpExchange::takeChunkSize()
{
    // The line's bound holds whether or not its LF has arrived, so that the outcome does not
    // depend on how the answer was split.
    const qsizetype end = m_in.indexOf('\n');
    if ((end < 0 ? m_in.size() : end) > MaxChunkLine) {
        fail(Malformed);
        return Step::Ended;
    }
    if (end < 0)
        return Step::Wait;
    QByteArray line = withoutCr(m_in.left(end));
    m_in.remove(0, end + 1);
    const qsizetype extension = line.indexOf(';');
    if (extension >= 0)
        line.truncate(extension);
    bool valid = false;
    m_remaining = line.trimmed().toLongLong(&valid, 16);
    if (!valid || m_remaining < 0) {
        fail(Malformed);
        return Step::Ended;
    }
    m_state = m_remaining == 0 ? State::Trailer : State::ChunkData;
    return Step::Next;
}

HttpExchange::Step HttpExchange::takeChunkEnd()
{
    if (m_in.startsWith("\r\n") || m_in.startsWith('\n')) {
        m_in.remove(0, m_in.startsWith('\n') ? 1 : 2);
        m_state = State::ChunkSize;
        return Step::Next;
    }
    if (m_in.isEmpty() || m_in == "\r")
        return Step::Wait;
    fail(Malformed);
    return Step::Ended;
}

HttpExchange::Step HttpExchange::takeTrailerLine()
{
    // Trailer lines count towards the head's bound.
    QByteArray line;
    if (!takeHeadLine(line))
        return waitUnlessEnded();
    if (line.isEmpty()) {
        complete();
        return Step::Ended;
    }
    return Step::Next;
}

void HttpExchange::deliver(qint64 count)
{
    const QByteArray chunk = m_in.left(count);
    m_in.remove(0, count);
    m_remaining -= count;
    emit bodyReceived(chunk);
}

void HttpExchange::complete()
{
    abort();
    emit finished();
}

void HttpExchange::fail(const QString &description)
{
    if (m_state == State::Done)
        return;
    abort();
    emit failed(description);
}
