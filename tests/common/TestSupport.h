#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace TestSupport {

// Path of a fixture file under tests/data.
QString dataPath(const QString &relative);

// Reads a whole file; empty when it cannot be read.
QByteArray readAll(const QString &path);

// Writes bytes to a file, creating folders; false on failure.
bool writeAll(const QString &path, const QByteArray &bytes);

// Runs the event loop until condition holds or limitMs has passed; returns the condition.
bool waitUntil(const std::function<bool()> &condition, int limitMs = 10000);

} // namespace TestSupport
