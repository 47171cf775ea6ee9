#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "foundation/api_paths.h"

// Recovery files: whole database files, written where the database itself could not be written
// safely, in folders private to the user. They are named after their database and their time.
namespace Database {

// The folders a recovery file may go to, in the order they are tried: the program's data folder,
// then its cache folder and the session's runtime folder ($XDG_RUNTIME_DIR, cleared at logout),
// which often lie on other file systems. A place the system does not name is left out.
[[nodiscard]] QStringList RecoveryFolders();

// A folder of RecoveryFolders made private to the user (0700); false when it cannot be.
[[nodiscard]] bool PrepareRecoveryFolder(const QString &folder);

// A path in folder that names no file yet, for a recovery file of the database at databasePath
// made at now: "<name>-<yyyyMMdd-HHmmss>.<suffix>", with "<n>-" in front while that is taken.
[[nodiscard]] QString FreeRecoveryPath(const QString &folder, const QString &databasePath, const QDateTime &now);

// Writes bytes as a new private recovery file of the database at databasePath in the first folder
// of RecoveryFolders that takes it. Its path, or, when none took it, the system's reason of the
// last write tried.
struct RecoveryWrite {
    QString path;
    QString reason;
};
[[nodiscard]] RecoveryWrite WriteRecoveryBytes(const QString &databasePath, const QByteArray &bytes);

// Every finished recovery file in RecoveryFolders, by path: no temporary file of a write that
// was cut.
[[nodiscard]] QStringList RecoveryFiles();

// Removes what cut writes left in the recovery folders: temporary files of the program's own
// safe writes, untouched for a while, so that none being written now goes. Only regular files of
// this user with the program's own names are removed.
void SweepRecoveryLeftovers();

// The recovery files whose names say they were made of a database with the name of databasePath.
[[nodiscard]] QStringList RecoveryCopiesOf(const QString &databasePath);

} // namespace Database
