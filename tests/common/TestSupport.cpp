/*
 * Implements the helpers declared in TestSupport.h: whole-file reads and writes, a FIFO maker, an
 * event-pumping wait, a forked run under a file-size limit, and scoped environment overrides. The
 * private-folder classes depend on member order: the QTemporaryDir is built before the
 * ScopedEnvironment members that read its path, and on destruction the variables are put back
 * before the folder is removed. programSources reads each file through readAll, so an unreadable
 * file appears with empty text.
 */
#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <cstdio>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

QList<std::pair<QString, QString>> programSources()
{
    QList<std::pair<QString, QString>> sources;
    const QString root = QStringLiteral(KORVANLET_SOURCE_DIR);
    // Only these program folders are scanned, so the tests' own sources never appear in the list.
    for (const char *folder : {"platform", "foundation", "database", "tools", "app", "mainwindow", "starter", "program"}) {
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            sources.append({path, QString::fromUtf8(TestSupport::readAll(path))});
        }
    }
    return sources;
}


QString dataPath(const QString &relative)
{
    return QDir(QStringLiteral(KORVANLET_TEST_DATA_DIR)).filePath(relative);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write returns false, but the file has already been truncated and may hold part of
    // the bytes.
    return file.write(bytes) == bytes.size();
}

bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool waitUntil(const std::function<bool()> &condition, int limitMs)
{
    const QDeadlineTimer deadline(limitMs);
    // The condition is checked before the deadline, so a condition that already holds returns true
    // even when limitMs is 0.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Pumping events for up to 10 ms lets timers such as ModalAnswer's tick run while the test
        // waits.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

int runUnderFileSizeLimit(qint64 limitBytes, const std::function<int()> &road)
{
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        // A parent that ignores SIGXFSZ would pass that setting to the child, so the default
        // action is restored.
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit small{static_cast<rlim_t>(limitBytes), static_cast<rlim_t>(limitBytes)};
        ::setrlimit(RLIMIT_FSIZE, &small);
        const int code = road();
        // _exit skips the stdio flush and static destructors of the copied process, so output is
        // flushed here.
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return -1;
    // For example, road returning 0 gives 0, and a kill at the size limit gives EndedBySignal +
    // SIGXFSZ.
    return WIFEXITED(status) ? WEXITSTATUS(status) : EndedBySignal + WTERMSIG(status);
}

ScopedEnvironment::ScopedEnvironment(const char *name, const QByteArray &value)
    : m_name(name), m_saved(qgetenv(name)), m_wasSet(qEnvironmentVariableIsSet(name))
{
    qputenv(name, value);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (m_wasSet)
        qputenv(m_name, m_saved);
    else
        qunsetenv(m_name);
}

PrivateRuntimeFolder::PrivateRuntimeFolder()
    : m_variable("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()))
{
}

PrivateUserFolders::PrivateUserFolders()
    : m_data("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data")))),
      m_cache("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache")))),
      m_runtime("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.filePath(QStringLiteral("run"))))
{
}

} // namespace TestSupport

std::ostream &operator<<(std::ostream &out, WindowMode mode)
{
    switch (mode) {
    case WindowMode::None:
        return out << "None";
    case WindowMode::Start:
        return out << "Start";
    case WindowMode::New:
        return out << "New";
    case WindowMode::Lock:
        return out << "Lock";
    case WindowMode::Main:
        return out << "Main";
    case WindowMode::Edit:
        return out << "Edit";
    case WindowMode::Change:
        return out << "Change";
    }
    // A value outside the listed modes prints nothing.
    return out;
}
