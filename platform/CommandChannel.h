#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <sys/types.h>

class QLocalSocket;

// Local command channel between the program's own processes. Each program serves one Unix
// socket, "<program>.SendCmd", in a private per-user folder; a sender connects, writes one framed
// text (4-byte big-endian length, then UTF-8), waits for a one-byte receipt and disconnects.
// Only peers of the same user are served.
namespace CommandChannel {

// The two programs that serve a channel, each under its own name.
inline constexpr char MainProgram[] = "Korvanlet";
inline constexpr char StarterProgram[] = "KorvanletStarter";

// Topic that joins a program's name to form its channel name.
inline constexpr char Topic[] = "SendCmd";

// Largest command text a server takes, in UTF-8 bytes.
inline constexpr qsizetype MaxMessageBytes = 64 * 1024;

// Time a server gives one connection to deliver its message.
inline constexpr int ServerTimeoutMs = 2000;

// Connections a server serves at once; further ones wait in the socket's queue until one ends.
// Far below any descriptor limit, so peers holding connections open cannot exhaust the process.
inline constexpr int MaxConnections = 32;

// Interval at which a server checks that it still listens and listens again when it does not.
inline constexpr int ListenCheckMs = 1000;

// Time a sender spends at most on one command, connection retries included.
inline constexpr int SendTimeoutMs = 2000;

// The private folder of sockets and locks: $XDG_RUNTIME_DIR/korvanlet, or /tmp/korvanlet-<uid>
// when that variable is unset or not absolute. Created 0700 when missing; empty when it cannot
// be created or fails IsPrivateFolder, so nothing is served or locked in a folder others reach.
[[nodiscard]] QString RuntimeFolder();

// True when path is a directory (not a symbolic link), owned by the current user, mode 0700.
[[nodiscard]] bool IsPrivateFolder(const QString &path);

// Socket path of a program's channel; empty without a private folder.
[[nodiscard]] QString ChannelPath(const QString &program);

// Lock file path of a program's single instance; empty without a private folder.
[[nodiscard]] QString LockPath(const QString &program);

// User id of the process at the other end of a connected Unix socket.
[[nodiscard]] std::optional<uid_t> PeerUid(qintptr socket);

// The bytes a sender writes for one command; empty when the text exceeds MaxMessageBytes.
[[nodiscard]] QByteArray Frame(const QString &command);

// True while a live process holds the program's single-instance lock.
[[nodiscard]] bool IsRunning(const QString &program);

// Sends one command to a program's channel within SendTimeoutMs. While the program runs but does
// not serve yet (it is starting), the connection is retried; when it does not run, this returns
// at once. Reports nothing: every sender goes on the same whether the command arrived or not.
void SendCommand(const QString &command, const QString &program);

} // namespace CommandChannel

// One running copy of a program per user: a lock file in the private folder. A lock left by a
// process that died is taken over; a live holder's lock never goes stale by age.
class InstanceLock {
public:
    explicit InstanceLock(QString program);

    [[nodiscard]] const QString &program() const { return m_program; }

    // Takes the lock unless another live process holds it. True while held.
    [[nodiscard]] bool tryLock();
    [[nodiscard]] bool isLocked() const;

    // After a failed tryLock: true when another live process holds the lock, false when the lock
    // could not be taken for another reason (no private folder, file errors).
    [[nodiscard]] bool heldElsewhere() const { return m_heldElsewhere; }

private:
    QString m_program;
    std::unique_ptr<QLockFile> m_file;
    bool m_heldElsewhere = false;
};

// Serves a program's channel on the UI thread. Each connection from a peer of the same user
// carries one command; other peers, oversize, malformed or late messages are dropped unanswered.
// At most MaxConnections are served at once; a server that closed (an accept failed when the
// process ran out of descriptors) listens again, so the channel outlives a flood of peers.
class CommandServer : public QObject {
    Q_OBJECT
public:
    explicit CommandServer(QObject *parent = nullptr);
    ~CommandServer() override;

    // Starts serving the lock's program. The lock must be held, so that the socket of a live
    // server is never removed: a socket file left by a dead holder is cleared first.
    [[nodiscard]] bool listen(const InstanceLock &lock);
    [[nodiscard]] bool isListening() const { return m_server.isListening(); }

    // Connections being served now.
    [[nodiscard]] int connectionCount() const { return m_connections; }

    // Time a connection has to deliver its message; ServerTimeoutMs unless set.
    void setTimeout(int ms) { m_timeoutMs = ms; }

    // The user whose peers are served; the current user unless set.
    void setServedUser(uid_t user) { m_servedUser = user; }

    // Listens again on the channel of the last listen() when the server has closed. Runs every
    // ListenCheckMs; true while listening.
    bool keepListening();

signals:
    // One command, delivered from the event loop after its sender has been answered.
    void commandReceived(const QString &command);

private:
    void acceptConnections();
    void readMessage(QLocalSocket *socket);

    QLocalServer m_server;
    QString m_path;
    QTimer m_listenCheck;
    int m_connections = 0;
    int m_timeoutMs = CommandChannel::ServerTimeoutMs;
    uid_t m_servedUser;
};
