#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace TestSupport {

// Path of a fixture file under tests/data.
QString dataPath(const QString &relative);

// Reads a whole file; empty when it cannot be read.
QByteArray readAll(const QString &path);

// Writes bytes to a file, creating folders; false on failure.
bool writeAll(const QString &path, const QByteArray &bytes);

} // namespace TestSupport
