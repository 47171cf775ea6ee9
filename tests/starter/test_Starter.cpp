/*
 * Tests the starter both as a form object and as the built program. The form takes text commands
 * through Form_LinkExecute and accepts two kinds. The exact word Close emits closeRequested. The
 * sibling's exact path followed by '|' and a path makes the form wait, and each later tmrRun_Timer
 * tick checks that path, starting the sibling once it exists. The program tests copy the built
 * starter into the temporary bin folder, start it with QProcess and talk to it through
 * CommandChannel, whose lock and channel file show whether a copy is serving.
 */
#include "platform/CommandChannel.h"
#include "starter/frmCmd.h"

#include "common/TestSupport.h"

#include "BuildSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

// The name under which the starter's channel, lock and channel file are looked up; the version
// output also begins with it.
const QString StarterName = QString::fromLatin1(CommandChannel::StarterProgram);

// A program folder in a temporary place: a stand-in sibling "Korvanlet" that records its start
// in a marker file, a second script that must never run, and a private XDG_RUNTIME_DIR.
class StarterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_runtime.isValid());
        ASSERT_TRUE(QDir().mkpath(binDir()));
        writeScript(sibling(), marker());
        writeScript(intruder(), intruderMarker());
    }

    static void writeScript(const QString &path, const QString &markerFile)
    {
        // The script writes "started " and its argument count to its marker file, so a marker
        // reading "started 0\n" shows the script ran with no arguments; the marker path is
        // single-quoted for the shell.
        const QByteArray script = "#!/bin/sh\necho \"started $#\" > '" + QFile::encodeName(markerFile) + "'\n";
        ASSERT_TRUE(TestSupport::writeAll(path, script));
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    QString binDir() const { return m_dir.filePath(QStringLiteral("bin")); }
    QString sibling() const { return binDir() + QStringLiteral("/Korvanlet"); }
    QString intruder() const { return binDir() + QStringLiteral("/intruder"); }
    QString marker() const { return m_dir.filePath(QStringLiteral("sibling-started")); }
    QString intruderMarker() const { return m_dir.filePath(QStringLiteral("intruder-started")); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    TestSupport::PrivateRuntimeFolder m_runtime;
};

TEST_F(StarterTest, OnlyExactCloseAndSiblingRunCommandsAreTaken)
{
    const QString db = path(QStringLiteral("notes.db"));
    // The text splits at its first '|' only: "/media/a|b|c.db" stays whole as the path, and the
    // sibling followed by a bare '|' still waits, with an empty path. The part before the '|' must
    // equal the sibling's path exactly, so a bare name, a path through "..", added arguments or
    // any other program leave the form idle.
    const struct {
        QString text;
        bool closes;
        bool waits;
        QString startPath;
    } cases[] = {
        {QStringLiteral("Close"), true, false, {}},
        {QStringLiteral("close"), false, false, {}},
        {QStringLiteral(" Close"), false, false, {}},
        {QStringLiteral("Close "), false, false, {}},
        {QStringLiteral("CLOSE"), false, false, {}},
        {QString(), false, false, {}},
        {QStringLiteral("Close|") + db, false, false, {}},
        {sibling() + QLatin1Char('|') + db, false, true, db},
        {sibling() + QStringLiteral("|/media/a|b|c.db"), false, true, QStringLiteral("/media/a|b|c.db")},
        {sibling() + QLatin1Char('|'), false, true, QString()},
        {QLatin1Char('|') + db, false, false, {}},
        {intruder() + QLatin1Char('|') + db, false, false, {}},
        {QStringLiteral("/bin/sh -c 'touch x'|") + db, false, false, {}},
        {sibling() + QStringLiteral(" --lock|") + db, false, false, {}},
        {sibling() + QStringLiteral("x|") + db, false, false, {}},
        {QStringLiteral("Korvanlet|") + db, false, false, {}},
        {binDir() + QStringLiteral("/../bin/Korvanlet|") + db, false, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // A fresh form for each case, so nothing left waiting by one case carries into the next.
        Starter::frmCmd form(sibling());
        QSignalSpy closed(&form, &Starter::frmCmd::closeRequested);
        form.Form_LinkExecute(c.text);
        EXPECT_EQ(closed.count(), c.closes ? 1 : 0);
        EXPECT_EQ(form.IsWaiting(), c.waits);
        EXPECT_EQ(form.StartPath(), c.startPath);
        // StartCommand holds the sibling's path exactly when the form waits, and is empty
        // otherwise.
        EXPECT_EQ(form.StartCommand(), c.waits ? sibling() : QString());
    }
}

TEST_F(StarterTest, WaitsForThePathThenStartsTheSiblingOnce)
{
    Starter::frmCmd form(sibling());
    const QString first = path(QStringLiteral("first.db"));
    const QString db = path(QStringLiteral("drive/notes.db"));
    form.Form_LinkExecute(sibling() + QLatin1Char('|') + first);
    // A second accepted command replaces the awaited path, and the refused intruder command after
    // it leaves that path alone, so db is awaited and first is not.
    form.Form_LinkExecute(sibling() + QLatin1Char('|') + db);
    form.Form_LinkExecute(intruder() + QLatin1Char('|') + first);
    EXPECT_EQ(form.StartPath(), db);

    ASSERT_TRUE(TestSupport::writeAll(first, "x"));
    // Only the awaited path counts: first now exists, yet the tick neither starts the sibling nor
    // stops waiting.
    form.tmrRun_Timer();
    EXPECT_TRUE(form.IsWaiting());
    EXPECT_FALSE(QFileInfo::exists(marker()));

    ASSERT_TRUE(TestSupport::writeAll(db, "x"));
    // Once db exists, the tick starts the sibling with no arguments and clears both the command
    // and the path.
    form.tmrRun_Timer();
    EXPECT_FALSE(form.IsWaiting());
    EXPECT_TRUE(form.StartCommand().isEmpty());
    EXPECT_TRUE(form.StartPath().isEmpty());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return TestSupport::readAll(marker()) == "started 0\n"; }));
    EXPECT_FALSE(QFileInfo::exists(intruderMarker()));

    // The command is gone: a further tick starts nothing again.
    QFile::remove(marker());
    form.tmrRun_Timer();
    // The condition never holds, so this is a fixed 300 ms pause in which a wrongly started script
    // could write its marker.
    TestSupport::waitUntil([] { return false; }, 300);
    EXPECT_FALSE(QFileInfo::exists(marker()));
}

TEST_F(StarterTest, PathTestTakesFilesAndFoldersButNotNothing)
{
    ASSERT_TRUE(TestSupport::writeAll(path(QStringLiteral("file.db")), "x"));
    EXPECT_TRUE(Starter::frmCmd::IsPathExists(path(QStringLiteral("file.db"))));
    EXPECT_TRUE(Starter::frmCmd::IsPathExists(m_dir.path()));
    // A folder named with a trailing slash still counts as present.
    EXPECT_TRUE(Starter::frmCmd::IsPathExists(m_dir.path() + QLatin1Char('/')));
    EXPECT_FALSE(Starter::frmCmd::IsPathExists(path(QStringLiteral("missing.db"))));
    EXPECT_FALSE(Starter::frmCmd::IsPathExists(QString()));
}

// The real starter program, copied beside the stand-in sibling.
class StarterProgramTest : public StarterTest {
protected:
    void SetUp() override
    {
        StarterTest::SetUp();
        const QString built = QStringLiteral(KORVANLET_BIN_DIR "/KorvanletStarter");
        ASSERT_TRUE(QFile::copy(built, starter()));
        ASSERT_TRUE(QFile::setPermissions(starter(), QFile::ReadOwner | QFile::ExeOwner));
    }
    void TearDown() override
    {
        // Any copy still running is killed and reaped, so no starter outlives its test.
        for (auto &process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    QString starter() const { return binDir() + QStringLiteral("/KorvanletStarter"); }

    QProcess *start(bool groupLeader = false)
    {
        auto process = std::make_unique<QProcess>();
        // Standard error goes to the test's own, while standard output stays in the process object
        // for reading.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (groupLeader)
            process->setChildProcessModifier([] { ::setpgid(0, 0); });
        process->start(starter(), {});
        // m_processes owns the process object so that TearDown can reach it; the returned pointer
        // stays valid until the fixture ends.
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    static bool serving()
    {
        // Both must hold: CommandChannel reports a running copy, and its channel file exists for
        // commands to be sent to.
        return CommandChannel::IsRunning(StarterName)
               && QFileInfo::exists(CommandChannel::ChannelPath(StarterName));
    }

    static void send(const QString &command) { CommandChannel::SendCommand(command, StarterName); }

    std::vector<std::unique_ptr<QProcess>> m_processes;
};

TEST_F(StarterProgramTest, SecondCopyEndsAtOnceAndCloseEndsTheFirst)
{
    QProcess *first = start();
    ASSERT_TRUE(TestSupport::waitUntil(serving));
    QProcess *second = start();
    // The second copy finds the first serving and ends by itself with code 0, while the first
    // keeps running.
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);

    send(QStringLiteral("close"));
    // Lowercase close is no command: after 300 ms the first copy is still running.
    EXPECT_FALSE(first->waitForFinished(300));
    send(QStringLiteral("Close"));
    ASSERT_TRUE(first->waitForFinished(10000));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    // Once the copy has ended, none is reported running.
    EXPECT_FALSE(CommandChannel::IsRunning(StarterName));
}

TEST_F(StarterProgramTest, StartsTheSiblingWhenTheMissingPathAppears)
{
    QProcess *starterProcess = start();
    ASSERT_TRUE(TestSupport::waitUntil(serving));
    // The awaited path holds a '|' itself and its folder does not exist yet; only the first '|' of
    // the command separates program from path.
    const QString db = path(QStringLiteral("stick/my|notes.db"));
    send(sibling() + QLatin1Char('|') + db);
    // For 1.5 seconds, with the path still missing, nothing must start.
    TestSupport::waitUntil([] { return false; }, 1500);
    EXPECT_FALSE(QFileInfo::exists(marker()));

    ASSERT_TRUE(TestSupport::writeAll(db, "x"));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return TestSupport::readAll(marker()) == "started 0\n"; }));
    // Starting the sibling does not end the starter; Close is still needed.
    EXPECT_EQ(starterProcess->state(), QProcess::Running);
    send(QStringLiteral("Close"));
    EXPECT_TRUE(starterProcess->waitForFinished(10000));
}

// Asked for its version, wherever the switch stands, the starter prints its name and version and
// ends at once, serving no channel.
TEST_F(StarterProgramTest, VersionSwitchPrintsTheVersionAndEnds)
{
    // The switch is tried alone and after another argument.
    for (const QStringList &arguments : {QStringList{QStringLiteral("--version")},
                                         QStringList{QStringLiteral("/hdn"), QStringLiteral("--version")}}) {
        QProcess process;
        process.start(starter(), arguments);
        ASSERT_TRUE(process.waitForFinished(10000)) << arguments.join(u' ').toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_EQ(process.readAllStandardOutput(),
                  QByteArray(CommandChannel::StarterProgram) + ' ' + BuildSettings::ProgramVersion + '\n');
        EXPECT_FALSE(serving());
    }
}

TEST_F(StarterProgramTest, RefusesAnyOtherCommandLine)
{
    QProcess *starterProcess = start();
    ASSERT_TRUE(TestSupport::waitUntil(serving));
    const QString db = path(QStringLiteral("present.db"));
    // The path exists, so only the refused program can keep these commands from running.
    ASSERT_TRUE(TestSupport::writeAll(db, "x"));
    send(intruder() + QLatin1Char('|') + db);
    send(QStringLiteral("/bin/sh -c '") + intruder() + QStringLiteral("'|") + db);
    // Two polls' time: an accepted command would have run by then.
    TestSupport::waitUntil([] { return false; }, 2500);
    EXPECT_FALSE(QFileInfo::exists(intruderMarker()));
    EXPECT_EQ(starterProcess->state(), QProcess::Running);
    send(QStringLiteral("Close"));
    EXPECT_TRUE(starterProcess->waitForFinished(10000));
}

TEST_F(StarterProgramTest, LockOfAKilledCopyDoesNotBlockTheNextStart)
{
    QProcess *killed = start();
    ASSERT_TRUE(TestSupport::waitUntil(serving));
    // A killed copy leaves its lock file behind; the file stays while IsRunning reports no running
    // copy, and the next start must get past it.
    killed->kill();
    ASSERT_TRUE(killed->waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(CommandChannel::LockPath(StarterName)));
    ASSERT_FALSE(CommandChannel::IsRunning(StarterName));

    QProcess *next = start();
    ASSERT_TRUE(TestSupport::waitUntil(serving));
    EXPECT_EQ(next->state(), QProcess::Running);
    send(QStringLiteral("Close"));
    ASSERT_TRUE(next->waitForFinished(10000));
    EXPECT_EQ(next->exitCode(), 0);
}

TEST_F(StarterProgramTest, LeavesTheSessionItWasStartedIn)
{
    // A group leader, as a shell with job control starts it: it forks, and the original ends.
    QProcess *leader = start(true);
    // The started process itself ends with code 0; the copy that serves is another process, found
    // below through the pid in the lock file.
    ASSERT_TRUE(leader->waitForFinished(10000));
    EXPECT_EQ(leader->exitCode(), 0);
    ASSERT_TRUE(TestSupport::waitUntil(serving));
    qint64 pid = 0;
    QString host;
    QString application;
    ASSERT_TRUE(QLockFile(CommandChannel::LockPath(StarterName)).getLockInfo(&pid, &host, &application));
    EXPECT_NE(pid, leader->processId());
    // A session id equal to the pid makes that copy a session leader, in a session other than the
    // test's own.
    EXPECT_EQ(::getsid(static_cast<pid_t>(pid)), pid);
    EXPECT_NE(::getsid(static_cast<pid_t>(pid)), ::getsid(0));

    send(QStringLiteral("Close"));
    EXPECT_TRUE(TestSupport::waitUntil([] { return !QFileInfo::exists(CommandChannel::LockPath(StarterName)); }));
    // The forked copy is no QProcess of this fixture, so TearDown would not end it; it is killed
    // here if Close did not remove its lock.
    if (QFileInfo::exists(CommandChannel::LockPath(StarterName)))
        ::kill(static_cast<pid_t>(pid), SIGKILL);

    // Started normally it opens its own session too.
    QProcess *child = start();
    ASSERT_TRUE(TestSupport::waitUntil(serving));
    // Here the started process itself is the session leader: its session id is its own pid.
    EXPECT_EQ(::getsid(static_cast<pid_t>(child->processId())), child->processId());
    send(QStringLiteral("Close"));
    EXPECT_TRUE(child->waitForFinished(10000));
}

} // namespace

TEST(StarterBinary, LinksNeitherQtWidgetsNorGui)
{
    // The dynamic section names every library the program needs; the starter needs no window system.
    const QByteArray binary = TestSupport::readAll(QStringLiteral(KORVANLET_BIN_DIR "/KorvanletStarter"));
    ASSERT_FALSE(binary.isEmpty());
    // The names are looked for as raw bytes anywhere in the file: Core must appear, and neither
    // window library nor X11 may.
    EXPECT_TRUE(binary.contains("libQt6Core.so"));
    EXPECT_FALSE(binary.contains("libQt6Widgets.so"));
    EXPECT_FALSE(binary.contains("libQt6Gui.so"));
    EXPECT_FALSE(binary.contains("libX11.so"));
}
