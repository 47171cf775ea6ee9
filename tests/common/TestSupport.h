#pragma once

#include "app/WindowMode.h"

#include <QByteArray>
#include <QList>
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

} // namespace TestSupport
