#include "platform/CommandChannel.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CommandChannel {

namespace {

constexpr qsizetype HeaderBytes = 4;
constexpr char Receipt = '\x06';
constexpr int RetryPauseMs = 50;

QString FolderFile(const QString &name)
{
    const QString folder = RuntimeFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

} // namespace

QString RuntimeFolder()
{
    const QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = base.startsWith(QLatin1Char('/'))
                               ? base + QStringLiteral("/korvanlet")
                               : QStringLiteral("/tmp/korvanlet-%1").arg(::getuid());
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) == 0) {
        // The umask may have taken owner bits away; a fresh folder is ours to set.
        if (::chmod(native.constData(), 0700) != 0)
            return {};
    } else if (errno != EEXIST) {
        return {};
    }
    return IsPrivateFolder(folder) ? folder : QString();
}

bool IsPrivateFolder(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 07777) == 0700;
}

QString ChannelPath(const QString &program)
{
    return FolderFile(program + QLatin1Char('.') + QLatin1String(Topic));
}

QString LockPath(const QString &program)
{
    return FolderFile(program + QStringLiteral(".lock"));
}

std::optional<uid_t> PeerUid(qintptr socket)
{
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

QByteArray Frame(const QString &command)
{
    const QByteArray text = command.toUtf8();
    if (text.size() > MaxMessageBytes)
        return {};
    QByteArray frame(HeaderBytes, '\0');
    qToBigEndian(static_cast<quint32>(text.size()), frame.data());
    return frame + text;
}

bool IsRunning(const QString &program)
{
    const QString path = LockPath(program);
    if (path.isEmpty())
        return false;
    qint64 pid = 0;
    QString host;
    QString application;
    if (!QLockFile(path).getLockInfo(&pid, &host, &application) || pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

void SendCommand(const QString &command, const QString &program)
{
    const QString path = ChannelPath(program);
    const QByteArray frame = Frame(command);
    if (path.isEmpty() || frame.isEmpty())
        return;
    const QDeadlineTimer deadline(SendTimeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(path);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
            break;
        socket.abort();
        if (deadline.hasExpired() || !IsRunning(program))
            return;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(RetryPauseMs, deadline.remainingTime())));
    }
    socket.write(frame);
    // The receipt, or the server closing the connection, ends the wait; either way the command
    // has left this process as far as it can.
    if (socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())) || socket.bytesToWrite() == 0)
        socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    socket.abort();
}

} // namespace CommandChannel

InstanceLock::InstanceLock(QString program) : m_program(std::move(program)) {}

bool InstanceLock::tryLock()
{
    if (isLocked())
        return true;
    m_heldElsewhere = false;
    const QString path = CommandChannel::LockPath(m_program);
    if (path.isEmpty())
        return false;
    m_file = std::make_unique<QLockFile>(path);
    // Age never makes a held lock stale: only a dead holder does.
    m_file->setStaleLockTime(0);
    if (m_file->tryLock(0))
        return true;
    m_heldElsewhere = m_file->error() == QLockFile::LockFailedError;
    m_file.reset();
    return false;
}

bool InstanceLock::isLocked() const
{
    return m_file && m_file->isLocked();
}

CommandServer::CommandServer(QObject *parent) : QObject(parent), m_servedUser(::getuid())
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    // Connections not taken yet hold descriptors too: while the server is full, Qt stops
    // accepting once this many wait, and the rest stay in the socket's queue.
    m_server.setMaxPendingConnections(1);
    connect(&m_server, &QLocalServer::newConnection, this, &CommandServer::acceptConnections);
    m_listenCheck.setInterval(CommandChannel::ListenCheckMs);
    connect(&m_listenCheck, &QTimer::timeout, this, &CommandServer::keepListening);
}

bool CommandServer::listen(const InstanceLock &lock)
{
    if (!lock.isLocked())
        return false;
    if (m_server.isListening())
        return true;
    const QString path = CommandChannel::ChannelPath(lock.program());
    if (path.isEmpty())
        return false;
    m_path = path;
    m_listenCheck.start();
    return keepListening();
}

CommandServer::~CommandServer()
{
    // The connections die with the server below: none of them may call back into this object.
    for (QLocalSocket *socket : m_server.findChildren<QLocalSocket *>())
        disconnect(socket, nullptr, this, nullptr);
}

bool CommandServer::keepListening()
{
    if (m_server.isListening() || m_path.isEmpty())
        return m_server.isListening();
    // The lock is held (listen() checked it), so the socket file is this server's own.
    QLocalServer::removeServer(m_path);
    return m_server.listen(m_path);
}

void CommandServer::acceptConnections()
{
    while (m_connections < CommandChannel::MaxConnections) {
        QLocalSocket *socket = m_server.nextPendingConnection();
        if (socket == nullptr)
            break;
        // Every way a connection ends deletes its socket: its place is given back here only, so
        // no path may take this connection away.
        ++m_connections;
        connect(socket, &QObject::destroyed, this, [this] {
            --m_connections;
            // Taken from the event loop: the socket is still being destroyed here.
            QMetaObject::invokeMethod(this, &CommandServer::acceptConnections, Qt::QueuedConnection);
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (CommandChannel::PeerUid(socket->socketDescriptor()) != m_servedUser) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setReadBufferSize(CommandChannel::HeaderBytes + CommandChannel::MaxMessageBytes + 1);
        auto *timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        timeout->start(m_timeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        readMessage(socket);
    }
}

void CommandServer::readMessage(QLocalSocket *socket)
{
    using CommandChannel::HeaderBytes;
    const qint64 available = socket->bytesAvailable();
    if (available < HeaderBytes)
        return;
    char header[HeaderBytes];
    if (socket->peek(header, HeaderBytes) != HeaderBytes)
        return;
    const qint64 length = qFromBigEndian<quint32>(header);
    const auto drop = [this, socket] {
        disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
        socket->abort();
        socket->deleteLater();
    };
    if (length > CommandChannel::MaxMessageBytes || available > HeaderBytes + length) {
        drop();
        return;
    }
    if (available < HeaderBytes + length)
        return;
    const QByteArray bytes = socket->read(HeaderBytes + length).mid(HeaderBytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString command = decoder.decode(bytes);
    if (decoder.hasError()) {
        drop();
        return;
    }
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->write(&CommandChannel::Receipt, 1);
    socket->disconnectFromServer();
    // The handler may run a nested event loop (a question box): run it after this socket's
    // signal has returned, like any other window event.
    QMetaObject::invokeMethod(this, [this, command] { emit commandReceived(command); }, Qt::QueuedConnection);
}
