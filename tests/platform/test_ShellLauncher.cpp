#include "platform/ShellLauncher.h"

#include "common/ModalAnswer.h"
#include "common/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

// The program chooser lists the programs of the system's program folder.
TEST(ShellLauncher, ChooserListsPrograms)
{
    int rows = -1;
    QElapsedTimer clock;
    clock.start();
    // The list fills as the folder is read: the dialog is left open until it shows a row, or 5 s.
    const TestSupport::ModalAnswer answerer(
        [&](QWidget &modal, int) {
            auto *dialog = qobject_cast<QFileDialog *>(&modal);
            ASSERT_NE(dialog, nullptr);
            auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
            rows = list != nullptr ? list->model()->rowCount(list->rootIndex()) : -1;
            if (rows > 0 || clock.elapsed() > 5000)
                QMetaObject::invokeMethod(dialog, "reject");
        },
        10000);
    QtShellLauncher launcher;
    EXPECT_TRUE(launcher.chooseProgram(QStringLiteral("/tmp/notes.txt"), QStringLiteral("Choose"), nullptr).isEmpty());
    EXPECT_GT(rows, 0);
}

namespace {

QString writeScript(const QTemporaryDir &dir, const QString &name, const QByteArray &body)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
        return {};
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

// Binaries and "#!" scripts run themselves; a script without "#!" runs through /bin/sh.
TEST(ShellLauncher, ScriptsWithoutAnInterpreterLineRunThroughTheShell)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = writeScript(dir, QStringLiteral("plain"), "echo hi\n");
    const QString marked = writeScript(dir, QStringLiteral("marked"), "#!/bin/sh\necho hi\n");
    const QStringList args{QStringLiteral("--wait"), QStringLiteral("a b")};
    const struct {
        QString program;
        QStringList expected;
    } rows[] = {
        {plain, QStringList{QStringLiteral("/bin/sh"), plain} + args},
        {marked, QStringList{marked} + args},
        {QStringLiteral("/bin/sh"), QStringList{QStringLiteral("/bin/sh")} + args},
        {dir.filePath(QStringLiteral("missing")), QStringList{dir.filePath(QStringLiteral("missing"))} + args},
    };
    for (const auto &row : rows)
        EXPECT_EQ(QtShellLauncher::CommandLine(row.program, args), row.expected) << row.program.toStdString();
}

// A started program gets its arguments and the default handling of the signals this process
// ignores; once it ends it is reaped, so no zombie stays behind.
TEST(ShellLauncher, StartedProgramRunsAndIsReapedWhenItEnds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString script = writeScript(dir, QStringLiteral("editor"),
                                       "echo \"$$ $1 $2\" > \"$3.tmp\"\n"
                                       "grep '^SigIgn' /proc/$$/status >> \"$3.tmp\"\n"
                                       "mv \"$3.tmp\" \"$3\"\n");
    ASSERT_FALSE(script.isEmpty());
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
    QtShellLauncher launcher;
    const bool started = launcher.startProgram(script, {QStringLiteral("--wait"), QStringLiteral("x y"), out});
    ::sigaction(SIGXFSZ, &previous, nullptr);
    ASSERT_TRUE(started);
    EXPECT_FALSE(launcher.startProgram(dir.filePath(QStringLiteral("missing")), {}));

    ASSERT_TRUE(TestSupport::waitUntil([&] { return QFileInfo::exists(out); }));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    const QList<QByteArray> first = lines[0].split(' ');
    ASSERT_EQ(first.size(), 4);
    EXPECT_EQ(first[1], "--wait");
    EXPECT_EQ(first[2] + ' ' + first[3], "x y");
    bool ok = false;
    const qulonglong ignored = lines[1].mid(lines[1].indexOf('\t') + 1).trimmed().toULongLong(&ok, 16);
    ASSERT_TRUE(ok) << lines[1].toStdString();
    EXPECT_EQ(ignored & (1ULL << (SIGXFSZ - 1)), 0U);

    const QString proc = QStringLiteral("/proc/") + QString::fromLatin1(first[0]);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return launcher.runningChildren() == 0; }));
    EXPECT_FALSE(QFileInfo::exists(proc)) << "the ended program was not reaped";
}
