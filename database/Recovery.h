#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "foundation/api_paths.h"

// Recovery files: whole database files, written where the database itself could not be written
// safely, in folders private to the user. They are named after their database and their time.
//
// A copy made before a write in place has a record beside it (a hidden file) that names the
// database it copies: while that record is there, the write in place is unfinished and the
// database may be cut part-way. Such a copy is no recovery file of changes that could not be
// saved; it is told when its database is opened.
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

// How a copy was written to the first folder of RecoveryFolders that took it: its path, or, when
// no folder took it, the last folder tried and the system's reason.
struct RecoveryWrite {
    QString path;
    QString folder;
    QString reason;
};

// Writes bytes, the complete new database about to be written in place over databasePath, as a
// recovery file marked as the copy of that unfinished write: the record naming the database is
// written first, so that no copy is ever without it.
[[nodiscard]] RecoveryWrite WriteUnfinishedWriteCopy(const QString &databasePath, const QByteArray &bytes);

// The write in place that copy was made for is on disk: the copy goes, then its record.
void RemoveFinishedWriteCopy(const QString &copy);

// The copy of an unfinished write becomes a plain recovery file: its record goes (the user has
// opened the copy, or a later write of the same records finished).
void ForgetUnfinishedWrite(const QString &copy);

// True when copy is the copy of an unfinished write in place.
[[nodiscard]] bool IsUnfinishedWriteCopy(const QString &copy);

// The copies of unfinished writes in place over the database at databasePath, the newest first.
[[nodiscard]] QStringList UnfinishedWriteCopiesOf(const QString &databasePath);

// Every finished recovery file in RecoveryFolders, by path: neither a temporary file of a write
// that was cut nor the copy of an unfinished write in place.
[[nodiscard]] QStringList RecoveryFiles();

// Removes what cut writes left in the recovery folders: temporary files of the program's own
// safe writes (untouched for a while, so that none being written now goes) and records whose copy
// is gone. Only regular files of this user with the program's own names are removed.
void SweepRecoveryLeftovers();

} // namespace Database
