#include "platform/ShellLauncher.h"

#include "platform/FileDialogPresenter.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

// How often ended children are looked for while any run.
constexpr int ReapIntervalMs = 1000;

} // namespace

bool QtShellLauncher::openUrl(const QUrl &url, std::function<void()> failed)
{
    // The desktop's opener runs as a child here, so that its exit status is seen: one that finds
    // no program or whose program fails ends with an error, which QDesktopServices never reports.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url);
    return spawn({opener, url.toString(QUrl::FullyEncoded)}, std::move(failed));
}

QString QtShellLauncher::chooseProgram(const QString &, const QString &title, QWidget *owner)
{
    const QString chosen = chooseWithQt(title, owner);
    ForgetFileDialogHistory();
    return chosen;
}

QString QtShellLauncher::chooseWithQt(const QString &title, QWidget *owner)
{
    QFileDialog dialog(owner, title, QStringLiteral("/usr/bin"));
    ShapeFileDialog(dialog, owner);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The file model's executable filter hides every file: the choice is checked below instead.
    dialog.setFilter(QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QFileInfo program(dialog.selectedFiles().first());
    return program.isFile() && program.isExecutable() ? program.absoluteFilePath() : QString();
}

QStringList QtShellLauncher::CommandLine(const QString &program, const QStringList &arguments)
{
    QFile file(program);
    QByteArray start;
    if (file.open(QIODevice::ReadOnly))
        start = file.read(4);
    // The kernel runs "#!" scripts and binaries; any other file it refuses, and a shell would
    // hand it to /bin/sh.
    if (start.isEmpty() || start.startsWith("#!") || start == "\x7f" "ELF")
        return QStringList{program} + arguments;
    return QStringList{QStringLiteral("/bin/sh"), program} + arguments;
}

QtShellLauncher::QtShellLauncher() : m_reaper(std::make_unique<QTimer>())
{
    m_reaper->setInterval(ReapIntervalMs);
    QObject::connect(m_reaper.get(), &QTimer::timeout, m_reaper.get(), [this] { reapChildren(); });
}

QtShellLauncher::~QtShellLauncher() = default;

bool QtShellLauncher::startProgram(const QString &program, const QStringList &arguments)
{
    return spawn(CommandLine(program, arguments), {});
}

bool QtShellLauncher::spawn(const QStringList &command, std::function<void()> failed)
{
    std::vector<QByteArray> encoded;
    encoded.reserve(static_cast<std::size_t>(command.size()));
    for (const QString &part : command)
        encoded.push_back(QFile::encodeName(part));
    std::vector<char *> argv;
    for (QByteArray &part : encoded)
        argv.push_back(part.data());
    argv.push_back(nullptr);

    // The program gets the default handling of the signals this process ignores, and no
    // blocked signals.
    posix_spawnattr_t attributes;
    if (::posix_spawnattr_init(&attributes) != 0)
        return false;
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    sigaddset(&defaults, SIGPIPE);
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int result = ::posix_spawn(&pid, argv.front(), nullptr, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    if (result != 0)
        return false;
    m_children.append({pid, std::move(failed)});
    m_reaper->start();
    return true;
}

qsizetype QtShellLauncher::runningChildren() const
{
    return m_children.size();
}

void QtShellLauncher::reapChildren()
{
    QList<std::function<void()>> failures;
    m_children.removeIf([&failures](const Child &child) {
        int status = 0;
        const pid_t result = ::waitpid(static_cast<pid_t>(child.pid), &status, WNOHANG);
        if (result == 0)
            return false;
        if (result > 0 && child.failed && WIFEXITED(status) && WEXITSTATUS(status) != 0)
            failures.append(child.failed);
        return true;
    });
    if (m_children.isEmpty())
        m_reaper->stop();
    // A handler may show a box that runs the event loop, and with it this timer: the list is
    // settled before any handler runs.
    for (const std::function<void()> &failed : failures)
        failed();
}

bool FakeShellLauncher::openUrl(const QUrl &url, std::function<void()>)
{
    opened.append(url);
    return openSucceeds;
}

QString FakeShellLauncher::chooseProgram(const QString &target, const QString &title, QWidget *owner)
{
    chooserTargets.append(target);
    chooserTitles.append(title);
    chooserOwners.append(owner);
    return chosenProgram;
}

bool FakeShellLauncher::startProgram(const QString &program, const QStringList &arguments)
{
    started.append({program, arguments});
    return true;
}
