#pragma once

#include "app/WindowMode.h"

#include <QByteArray>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <utility>

// Test messages name the mode.
std::ostream &operator<<(std::ostream &out, WindowMode mode);

namespace TestSupport {

// Path of a fixture file under tests/data.
QString dataPath(const QString &relative);

// The program's own sources (not the tests'), each as its path and its text.
QList<std::pair<QString, QString>> programSources();

// Reads a whole file; empty when it cannot be read.
QByteArray readAll(const QString &path);

// Writes bytes to a file, creating folders; false on failure.
bool writeAll(const QString &path, const QByteArray &bytes);

// Makes a FIFO (named pipe) at path, owner-only; false on failure. Opening it for reading
// blocks until a writer comes, which is what hostile-input tests need.
bool makeFifo(const QString &path);

// Runs the event loop until condition holds or limitMs has passed; returns the condition.
bool waitUntil(const std::function<bool()> &condition, int limitMs = 10000);

// What runUnderFileSizeLimit adds to the number of the signal that ended the child.
inline constexpr int EndedBySignal = 100;

// Runs road in a forked child whose files may not grow past limitBytes, the way a full disk
// refuses a write, and which leaves no core file. SIGXFSZ keeps its default action (the kernel
// ends the child at the first byte past the limit) unless road changes it. Returns road's result
// as the child's exit code, EndedBySignal + the signal that ended the child, or -1 when no child
// could be started or waited for.
int runUnderFileSizeLimit(qint64 limitBytes, const std::function<int()> &road);

// Sets an environment variable for its lifetime and puts back what was there before.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char *name, const QByteArray &value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    const char *m_name;
    QByteArray m_saved;
    bool m_wasSet;
};

// A private XDG_RUNTIME_DIR, in a temporary folder of its own, for the command channel and the
// instance lock of the programs a test runs or plays; set for the object's lifetime.
class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder();
    [[nodiscard]] bool isValid() const { return m_dir.isValid(); }
    [[nodiscard]] QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    ScopedEnvironment m_variable;
};

// The user's data, cache and runtime folders ("data", "cache", "run") in one fresh temporary
// folder for the object's lifetime, so that recovery files go nowhere but there. The runtime
// folder is not made: a test makes it where it wants one.
class PrivateUserFolders {
public:
    PrivateUserFolders();
    [[nodiscard]] bool isValid() const { return m_dir.isValid(); }
    [[nodiscard]] QString path() const { return m_dir.path(); }
    [[nodiscard]] QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    ScopedEnvironment m_data;
    ScopedEnvironment m_cache;
    ScopedEnvironment m_runtime;
};

// Counts the paint events a widget gets.
class PaintCount : public QObject {
public:
    explicit PaintCount(QObject *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace TestSupport
