/*
 * Tests the local command channel: the private runtime folder, the one-instance lock, and the
 * framing of a command as a 4-byte big-endian length followed by UTF-8 text. It also tests the
 * server that reads those frames and answers with a single byte. Each test gets its own
 * XDG_RUNTIME_DIR, and ServingChannelTest takes the lock and listens before each test. Clients run
 * on other threads, in std::async tasks with raw sockets, or in forked children that drop to uid
 * 65534. Meanwhile the test thread runs events through waitUntil so the server can serve.
 * Descriptor exhaustion is produced by lowering RLIMIT_NOFILE.
 */
#include "platform/CommandChannel.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <future>
#include <grp.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The uid and gid that forked children take, and the owner given to a folder in the ownership
// case.
constexpr uid_t Nobody = 65534;
// RuntimeFolderIsCreatedPrivate shows that the channel and lock paths are built from this name as
// ChannelTest.SendCmd and ChannelTest.lock.
const QString Program = QStringLiteral("ChannelTest");

// A private XDG_RUNTIME_DIR for each test.
class ChannelTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_runtime.isValid()); }
    // RuntimeFolder() is expected to return exactly this subfolder of the private runtime folder.
    QString folder() const { return m_runtime.path() + QStringLiteral("/korvanlet"); }

    TestSupport::PrivateRuntimeFolder m_runtime;
};

// The program's instance lock taken and its server listening on the channel.
class ServingChannelTest : public ChannelTest {
protected:
    void SetUp() override
    {
        ChannelTest::SetUp();
        ASSERT_TRUE(m_lock.tryLock());
        ASSERT_TRUE(m_server.listen(m_lock));
    }
    static QString channelPath() { return CommandChannel::ChannelPath(Program); }

    // m_lock is declared before m_server, so it is built first and destroyed after the server.
    InstanceLock m_lock{Program};
    CommandServer m_server;
};

// Sends a command from another thread, as another process would, while this thread serves.
std::unique_ptr<QThread> SendInBackground(const QString &command, const QString &program = Program)
{
    // SendCommand runs on the new thread. Callers wait() on it before the pointer is destroyed,
    // because Qt does not allow a running QThread to be destroyed.
    std::unique_ptr<QThread> thread(QThread::create([command, program] { CommandChannel::SendCommand(command, program); }));
    thread->start();
    return thread;
}

struct RawReply {
    bool connected = false;
    QByteArray reply; // bytes the server wrote before closing
    bool ended = false; // the server closed the connection (rather than leaving it unanswered)
};

// Connects to a Unix socket path, or returns -1 after closing any socket it made. The path is cut
// to one byte less than sun_path, which leaves the zeroed terminator of the value-initialized
// address in place.
int ConnectUnix(const QByteArray &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::copy_n(path.constData(), std::min<size_t>(path.size(), sizeof address.sun_path - 1), address.sun_path);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Longest a hand-made client waits for the server to answer or close.
constexpr int ClientPatienceSeconds = 5;

// A hand-made client: writes bytes and reads what the server answers until it closes; gives up
// after ClientPatienceSeconds of silence.
std::future<RawReply> RawClient(const QString &path, QByteArray bytes)
{
    // The lambda captures the encoded path and the bytes by value, so the task does not depend on
    // the caller's frame.
    return std::async(std::launch::async, [native = QFile::encodeName(path), bytes] {
        RawReply result;
        const int fd = ConnectUnix(native);
        if (fd < 0)
            return result;
        result.connected = true;
        // A read that gets nothing for this long returns -1, so a connection the server leaves
        // open ends with ended false.
        const timeval patience {ClientPatienceSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        // MSG_NOSIGNAL makes a send to a server that has already closed fail with EPIPE instead of
        // raising SIGPIPE. A short send skips the reading, which leaves the reply empty and ended
        // false.
        if (::send(fd, bytes.constData(), bytes.size(), MSG_NOSIGNAL) == bytes.size()) {
            char buffer[64];
            ssize_t n = 0;
            while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
                result.reply.append(buffer, n);
            // A read of 0 is an orderly close. A reset also counts as a close, because a server
            // that closes with unread input left can make the connection end that way.
            result.ended = n == 0 || errno == ECONNRESET;
        }
        ::close(fd);
        return result;
    });
}

// The header of a message one byte longer than a server takes.
QByteArray OversizeMessage()
{
    // Only the 4-byte header is built, holding MaxMessageBytes + 1 in big-endian order. Callers
    // add whatever body bytes they need.
    QByteArray header(4, '\0');
    qToBigEndian(static_cast<quint32>(CommandChannel::MaxMessageBytes + 1), header.data());
    return header;
}

// A complete message whose text is not UTF-8.
QByteArray NotUtf8Message()
{
    QByteArray message(4, '\0');
    // The length 3 matches the three bytes that follow, so the frame is complete, but the byte
    // 0xff cannot occur in UTF-8 text.
    qToBigEndian(quint32(3), message.data());
    return message + "\xff\xfe\x31";
}

template <typename T>
bool Ready(const std::future<T> &future)
{
    // Waiting zero seconds only polls, so waitUntil can keep running events between checks.
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// These are the exit codes of the forked children. NoOtherUser means the process could not change
// its user, and the tests that see it skip.
enum ForeignResult { Refused = 0, Answered = 1, NoConnection = 2, NoOtherUser = 77 };

// Runs in a child process as uid and gid 65534, keeping only the right to pass folder
// permissions, so that it reaches a socket inside a root-owned 0700 folder the way a foreign
// process would through a hole in that protection. Connects, writes bytes, and exits with
// Answered when the server wrote anything back, Refused when it closed without a word.
pid_t ConnectAsNobody(const QString &path, const QByteArray &bytes)
{
    const QByteArray native = QFile::encodeName(path);
    // The parent gets the child's pid back and returns. Only the child, which sees 0, goes on.
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    // PR_SET_KEEPCAPS keeps the permitted capabilities across the uid change so that capset below
    // can still grant CAP_DAC_OVERRIDE. Groups are cleared and the gid is set while the process
    // still has root rights, before setresuid gives them up.
    if (::prctl(PR_SET_KEEPCAPS, 1) != 0 || ::setgroups(0, nullptr) != 0
        || ::setresgid(Nobody, Nobody, Nobody) != 0 || ::setresuid(Nobody, Nobody, Nobody) != 0)
        ::_exit(NoOtherUser);
    // The version 3 header with pid 0 applies to this process. Only CAP_DAC_OVERRIDE remains, both
    // effective and permitted, and every other capability is zero.
    __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2] {};
    caps[0].effective = caps[0].permitted = 1u << CAP_DAC_OVERRIDE;
    if (::syscall(SYS_capset, &header, caps) != 0)
        ::_exit(NoOtherUser);
    const int fd = ConnectUnix(native);
    if (fd < 0)
        ::_exit(NoConnection);
    if (::write(fd, bytes.constData(), bytes.size()) != bytes.size())
        ::_exit(Refused);
    char answer = 0;
    ::_exit(::read(fd, &answer, 1) == 1 ? Answered : Refused);
}

// Waits for the child while this thread keeps serving; -1 when it did not end in time.
int WaitForChild(pid_t pid)
{
    // waitpid with WNOHANG is polled inside waitUntil so the server keeps running. On timeout the
    // child is killed and reaped so no zombie remains, and a child ended by a signal also yields
    // -1.
    int status = 0;
    if (!TestSupport::waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; })) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ChannelTest, RuntimeFolderIsCreatedPrivate)
{
    const QString path = CommandChannel::RuntimeFolder();
    ASSERT_EQ(path, folder());
    struct stat info {};
    // lstat does not follow a symbolic link, so the mode and owner checked are those of the folder
    // entry itself.
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(info.st_uid, ::getuid());
    EXPECT_EQ(CommandChannel::ChannelPath(Program), path + QStringLiteral("/ChannelTest.SendCmd"));
    EXPECT_EQ(CommandChannel::LockPath(Program), path + QStringLiteral("/ChannelTest.lock"));
}

// Each case prepares the folder path in a way that others could reach or that is not a plain
// private directory. In every case the folder and channel paths come back empty, the lock is
// neither taken nor reported as held elsewhere, and the server does not listen.
TEST_F(ChannelTest, FolderOthersCouldReachIsRefused)
{
    const QByteArray native = QFile::encodeName(folder());
    const QByteArray target = QFile::encodeName(m_runtime.path() + QStringLiteral("/elsewhere"));
    const struct {
        const char *name;
        std::function<bool()> make;
    } cases[] = {
        {"open mode", [&] { return ::mkdir(native.constData(), 0755) == 0 && ::chmod(native.constData(), 0755) == 0; }},
        {"group bit", [&] { return ::mkdir(native.constData(), 0700) == 0 && ::chmod(native.constData(), 0710) == 0; }},
        {"symbolic link to a private folder",
         [&] { return ::mkdir(target.constData(), 0700) == 0 && ::symlink(target.constData(), native.constData()) == 0; }},
        {"plain file", [&] { return TestSupport::writeAll(folder(), "x"); }},
        {"other owner", [&] { return ::mkdir(native.constData(), 0700) == 0 && ::chown(native.constData(), Nobody, Nobody) == 0; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // When a setup cannot be made, as happens when a non-root user chowns to 65534, the case
        // checks only that the test is not running as root.
        if (c.make()) {
            EXPECT_TRUE(CommandChannel::RuntimeFolder().isEmpty());
            EXPECT_TRUE(CommandChannel::ChannelPath(Program).isEmpty());
            InstanceLock lock(Program);
            EXPECT_FALSE(lock.tryLock());
            EXPECT_FALSE(lock.heldElsewhere());
            CommandServer server;
            EXPECT_FALSE(server.listen(lock));
        } else {
            // Only root may give a folder away.
            EXPECT_NE(::getuid(), 0u);
        }
        // Cleaning up covers a file, a folder, a symbolic link and its target, so each case starts
        // from an empty runtime folder.
        QFile::remove(folder());
        QDir(folder()).removeRecursively();
        ::rmdir(native.constData());
        ::rmdir(target.constData());
    }
}

TEST_F(ChannelTest, WithoutAbsoluteRuntimeVariableTheTmpFallbackIsUsed)
{
    // An empty or relative XDG_RUNTIME_DIR is ignored, and so is an unset one. The folder then
    // becomes /tmp/korvanlet- followed by the uid.
    const QString fallback = QStringLiteral("/tmp/korvanlet-%1").arg(::getuid());
    for (const char *value : {"", "relative/run"}) {
        qputenv("XDG_RUNTIME_DIR", value);
        EXPECT_EQ(CommandChannel::RuntimeFolder(), fallback) << value;
    }
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(CommandChannel::RuntimeFolder(), fallback);
    // RuntimeFolder created the fallback, and the fallback must pass the same private-folder check
    // as any other folder.
    EXPECT_TRUE(CommandChannel::IsPrivateFolder(fallback));
}

TEST_F(ChannelTest, PeerUidOfSameAndOtherUser)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // A socketpair's peer is this same process, so its uid is our own. An invalid descriptor
    // yields no value.
    EXPECT_EQ(CommandChannel::PeerUid(pair[0]), ::getuid());
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_FALSE(CommandChannel::PeerUid(-1).has_value());

    const QString path = CommandChannel::RuntimeFolder() + QStringLiteral("/peer.sock");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::copy_n(native.constData(), native.size(), address.sun_path);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    const pid_t child = ConnectAsNobody(path, "x");
    pollfd wait {listener, POLLIN, 0};
    // The test waits up to ten seconds for the child's connection. A child that could not change
    // its user never connects, which leaves peer at -1.
    const bool incoming = ::poll(&wait, 1, 10000) == 1;
    const int peer = incoming ? ::accept(listener, nullptr, nullptr) : -1;
    if (peer >= 0) {
        EXPECT_EQ(CommandChannel::PeerUid(peer), Nobody);
        ::close(peer);
    }
    const int result = WaitForChild(child);
    ::close(listener);
    // The skip comes only after the child has been reaped and the listener closed, so nothing is
    // left over in either case.
    if (result == NoOtherUser)
        GTEST_SKIP() << "this machine does not let a test process change its user";
    EXPECT_GE(peer, 0);
}

TEST_F(ServingChannelTest, CommandsReachTheHandlerOnTheUiThread)
{
    QStringList received;
    QList<QThread *> threads;
    QObject::connect(&m_server, &CommandServer::commandReceived, [&](const QString &command) {
        received << command;
        threads << QThread::currentThread();
    });
    // A 16000-character command with a non-ASCII path and a newline, plus an empty command, must
    // each arrive unchanged and in the order sent.
    const QString longText = QString(16000, QLatin1Char('A')) + QStringLiteral("|/media/ü/notes|x.db\n");
    const QStringList commands = {QStringLiteral("1"), longText, QString()};
    for (const QString &command : commands) {
        auto sender = SendInBackground(command);
        // The wait runs events on this thread, and the server on this thread must serve for the
        // sender to finish.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return sender->isFinished(); }));
        sender->wait();
    }
    EXPECT_TRUE(TestSupport::waitUntil([&] { return received.size() == commands.size(); }));
    EXPECT_EQ(received, commands);
    // Every command was handled on the application's main thread, not on the sender's.
    for (QThread *thread : threads)
        EXPECT_EQ(thread, QCoreApplication::instance()->thread());
}

TEST_F(ServingChannelTest, HostileMessagesAreDroppedAndTheServerGoesOn)
{
    QSignalSpy spy(&m_server, &CommandServer::commandReceived);
    const QString path = channelPath();

    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"length over the limit", OversizeMessage() + QByteArray(1000, 'A')},
        {"length far over the limit", QByteArray("\xff\xff\xff\xff", 4) + "1"},
        {"not UTF-8", NotUtf8Message()},
        {"bytes after the message", CommandChannel::Frame(QStringLiteral("1")) + "trailing"},
        {"stalled before the end of the message", CommandChannel::Frame(QStringLiteral("12345")).left(6)},
        {"header cut short", QByteArray("\0\0", 2)},
    };
    // For each malformed input, the client still connects, but the server closes without writing a
    // byte.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::future<RawReply> client = RawClient(path, c.bytes);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return Ready(client); }));
        const RawReply reply = client.get();
        EXPECT_TRUE(reply.connected);
        EXPECT_TRUE(reply.reply.isEmpty());
    }
    // Events are processed so that any queued signal is delivered before the spy is counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);

    // Once all the hostile inputs have been dropped, a proper frame still gets the one-byte reply
    // and its command arrives, which shows the server kept serving.
    std::future<RawReply> good = RawClient(path, CommandChannel::Frame(QStringLiteral("1")));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return Ready(good); }));
    EXPECT_EQ(good.get().reply, QByteArray("\x06"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return spy.count() == 1; }));
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("1"));
}

// Every way a connection ends gives its place back: many more connections than the server
// serves at once, one after another over each way, all get their receipt or are closed.
TEST_F(ServingChannelTest, EveryEndedConnectionGivesItsPlaceBack)
{
    // A 50 ms server timeout closes the stalled "timed out" case quickly, well inside the client's
    // five seconds of patience.
    m_server.setTimeout(50);
    QStringList received;
    QObject::connect(&m_server, &CommandServer::commandReceived, [&](const QString &command) { received << command; });
    const QString path = channelPath();

    const struct {
        const char *name;
        QByteArray bytes;
        bool foreign;
        QByteArray reply;
    } ways[] = {
        {"answered", CommandChannel::Frame(QStringLiteral("1")), false, "\x06"},
        {"malformed", NotUtf8Message(), false, ""},
        {"oversize", OversizeMessage() + "A", false, ""},
        {"timed out", CommandChannel::Frame(QStringLiteral("12345")).left(6), false, ""},
        {"other user", CommandChannel::Frame(QStringLiteral("1")), true, ""},
    };
    // There are MaxConnections + 4 rounds of five ways each. If any way kept its connection slot,
    // a later connection would be left unanswered and ended would be false.
    const int rounds = CommandChannel::MaxConnections + 4;
    int ended = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const auto &way : ways) {
            SCOPED_TRACE(testing::Message() << way.name << ", round " << round);
            // With the served user set to 65534, this process's own connection counts as another
            // user's and is closed without a reply.
            m_server.setServedUser(way.foreign ? Nobody : ::getuid());
            std::future<RawReply> client = RawClient(path, way.bytes);
            // The wait allows twice the client's own patience, so a client that gives up is still
            // collected here rather than timing out the wait.
            ASSERT_TRUE(TestSupport::waitUntil([&] { return Ready(client); }, 2 * ClientPatienceSeconds * 1000));
            const RawReply reply = client.get();
            ASSERT_TRUE(reply.connected);
            ASSERT_TRUE(reply.ended) << "the server left the connection unanswered";
            ASSERT_EQ(reply.reply, way.reply);
            ++ended;
        }
    }
    EXPECT_EQ(ended, rounds * static_cast<int>(std::size(ways)));
    // Afterwards no connection stays open, and only the answered way, once per round, delivered a
    // command.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return m_server.connectionCount() == 0; }));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return received.size() == rounds; }));
    EXPECT_EQ(received, QStringList(rounds, QStringLiteral("1")));
}

TEST_F(ServingChannelTest, SenderWithAnotherUserIdIsClosedUnread)
{
    QSignalSpy spy(&m_server, &CommandServer::commandReceived);

    // The child has CAP_DAC_OVERRIDE, so it passes the 0700 folder. The server then sees a foreign
    // uid and closes without reading, which the child reports as Refused.
    const int result = WaitForChild(ConnectAsNobody(channelPath(),
                                                    CommandChannel::Frame(QStringLiteral("1"))));
    if (result == NoOtherUser)
        GTEST_SKIP() << "this machine does not let a test process change its user";
    EXPECT_EQ(result, Refused);
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);

    // Without the folder right, another user does not even reach the socket.
    const pid_t child = ::fork();
    // This child has no capability, so the private folder stops it before it reaches the socket.
    // It runs only when the first child could change its user.
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(Nobody, Nobody, Nobody) != 0
            || ::setresuid(Nobody, Nobody, Nobody) != 0)
            ::_exit(NoOtherUser);
        const int fd = ConnectUnix(QFile::encodeName(channelPath()));
        ::_exit(fd < 0 ? NoConnection : Answered);
    }
    EXPECT_EQ(WaitForChild(child), NoConnection);
}

TEST_F(ChannelTest, OneLiveInstanceAtATime)
{
    auto first = std::make_unique<InstanceLock>(Program);
    ASSERT_TRUE(first->tryLock());
    // While the first lock is held, the program counts as running. The second lock fails, knows
    // the lock is held elsewhere, and cannot serve.
    EXPECT_TRUE(CommandChannel::IsRunning(Program));
    InstanceLock second(Program);
    EXPECT_FALSE(second.tryLock());
    EXPECT_TRUE(second.heldElsewhere());
    CommandServer server;
    EXPECT_FALSE(server.listen(second));
    // Destroying the first lock releases it, after which the second lock can take it.
    first.reset();
    EXPECT_FALSE(CommandChannel::IsRunning(Program));
    EXPECT_TRUE(second.tryLock());
    EXPECT_TRUE(second.isLocked());
}

TEST_F(ChannelTest, SocketLeftByADeadServerIsReplaced)
{
    InstanceLock lock(Program);
    ASSERT_TRUE(lock.tryLock());
    const QString path = CommandChannel::ChannelPath(Program);
    {
        // A socket file with no one behind it, as a killed server leaves it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        std::copy_n(native.constData(), native.size(), address.sun_path);
        // Closing a bound socket does not remove its file, so a path with no listener stays
        // behind, and listen() must replace it.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
    }
    ASSERT_TRUE(QFileInfo::exists(path));
    CommandServer server;
    ASSERT_TRUE(server.listen(lock));
    QSignalSpy spy(&server, &CommandServer::commandReceived);
    auto sender = SendInBackground(QStringLiteral("1"));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return spy.count() == 1; }));
    sender->wait();
}

TEST_F(ChannelTest, SenderRetriesWhileTheProgramStartsServing)
{
    InstanceLock lock(Program);
    ASSERT_TRUE(lock.tryLock());
    CommandServer server;
    QSignalSpy spy(&server, &CommandServer::commandReceived);
    auto sender = SendInBackground(QStringLiteral("1"));
    // A fixed 300 ms wait with events running. The sender has not finished yet, so it is still
    // trying while nothing listens.
    TestSupport::waitUntil([] { return false; }, 300);
    ASSERT_FALSE(sender->isFinished());
    ASSERT_TRUE(server.listen(lock));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return spy.count() == 1; }));
    sender->wait();
}

TEST_F(ChannelTest, SendingToAProgramThatDoesNotRunReturnsQuietly)
{
    // The call returns although nothing serves that name; a hanging call would stop the test here.
    CommandChannel::SendCommand(QStringLiteral("Close"), QStringLiteral("NotRunning"));
    EXPECT_FALSE(CommandChannel::IsRunning(QStringLiteral("NotRunning")));
}

// A command is framed up to exactly the limit of its UTF-8 bytes, and refused beyond it.
TEST(ChannelFrame, ACommandUpToTheLimitIsFramedAndOneByteMoreIsNot)
{
    constexpr qsizetype Limit = CommandChannel::MaxMessageBytes;
    const struct {
        QString command;
        bool framed;
    } rows[] = {
        {QString(Limit - 1, u'a'), true},
        {QString(Limit, u'a'), true},
        {QString(Limit + 1, u'a'), false},
        {QString(Limit / 2, u'\u00fc'), true},
        {QString(Limit / 2, u'\u00fc') + u'a', false},
    };
    int reached = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.command.toUtf8().size());
        const QByteArray frame = CommandChannel::Frame(row.command);
        EXPECT_EQ(frame.size(), row.framed ? 4 + row.command.toUtf8().size() : 0);
        ++reached;
    }
    EXPECT_EQ(reached, 5);
}

TEST(ChannelFrame, IsTheBigEndianLengthAndTheUtf8Text)
{
    // ü is two UTF-8 bytes, so the header holds 2 as a big-endian 32-bit length, followed by those
    // two bytes.
    EXPECT_EQ(CommandChannel::Frame(QStringLiteral("ü")), QByteArray("\0\0\0\x02\xc3\xbc", 6));
}

} // namespace

namespace {

// Takes every free descriptor number below the highest one in use and returns the limit that
// then leaves none free (poll() refuses more descriptors than the limit, so the limit may not
// fall below the number in use).
rlim_t LimitLeavingNoneFree(std::vector<int> &fillers)
{
    // The highest open descriptor is found from the entries of /proc/self/fd.
    int highest = 0;
    for (const QString &name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System))
        highest = std::max(highest, name.toInt());
    for (int fd = 0; fd < highest; ++fd) {
        // F_DUPFD_CLOEXEC returns the lowest free number at or above fd. That number is fd itself,
        // so each gap below the highest descriptor gets filled.
        if (::fcntl(fd, F_GETFD) < 0)
            fillers.push_back(::fcntl(highest, F_DUPFD_CLOEXEC, fd));
    }
    // With the limit at highest + 1, every number from 0 to highest is in use, so the next
    // descriptor asked for fails.
    return static_cast<rlim_t>(highest + 1);
}

} // namespace

// Peers holding connections open are served at most MaxConnections at a time; the rest wait in
// the socket's queue. Once they are gone, the channel answers.
TEST_F(ServingChannelTest, HeldConnectionsStayWithinTheCapAndTheChannelAnswersAfterThem)
{
    const QByteArray native = QFile::encodeName(channelPath());
    std::vector<int> held;
    // All MaxConnections + 12 connects succeed, because connections past those the server serves
    // wait in the listen queue.
    for (int i = 0; i < CommandChannel::MaxConnections + 12; ++i) {
        const int fd = ConnectUnix(native);
        ASSERT_GE(fd, 0) << i;
        held.push_back(fd);
    }
    EXPECT_TRUE(TestSupport::waitUntil([&] { return m_server.connectionCount() == CommandChannel::MaxConnections; }));
    // The count is still at the cap after a further 200 ms, so the server does not take more while
    // the first ones are held.
    TestSupport::waitUntil([] { return false; }, 200);
    EXPECT_EQ(m_server.connectionCount(), CommandChannel::MaxConnections);

    for (const int fd : held)
        ::close(fd);
    std::future<RawReply> good = RawClient(channelPath(), CommandChannel::Frame(QStringLiteral("1")));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return Ready(good); }));
    EXPECT_EQ(good.get().reply, QByteArray("\x06"));
}

// A server whose accept fails for want of descriptors is closed by Qt; it listens again once
// descriptors are free, on the same socket path, and answers.
TEST_F(ServingChannelTest, ServerListensAgainAfterRunningOutOfDescriptors)
{
    const QString path = channelPath();
    // This connection is queued before the limit drops, so the server's accept runs when no
    // descriptor is free.
    const int waiting = ConnectUnix(QFile::encodeName(path));
    ASSERT_GE(waiting, 0);

    rlimit original {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    // No descriptor left: the next accept fails inside Qt. (The sanitizers' own checks need
    // free descriptors, so none of this program's code may run an accepted connection here.)
    std::vector<int> fillers;
    rlimit low = original;
    low.rlim_cur = LimitLeavingNoneFree(fillers);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const bool closed = TestSupport::waitUntil([&] { return !m_server.isListening(); }, 3000);
    // The limit is restored and the fillers are closed before the result is checked, so a failure
    // does not leave the process without descriptors.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &original), 0);
    for (const int fd : fillers)
        ::close(fd);
    EXPECT_TRUE(closed) << "the accept did not run out of descriptors";

    ::close(waiting);
    // Once descriptors are free again, listening must resume within three of the server's
    // listen-check periods.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return m_server.isListening(); }, 3 * CommandChannel::ListenCheckMs));
    std::future<RawReply> good = RawClient(path, CommandChannel::Frame(QStringLiteral("1")));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return Ready(good); }));
    EXPECT_EQ(good.get().reply, QByteArray("\x06"));
}
