/*
 * Keeps copies of database contents in recovery folders owned by the user, for writes that may not
 * finish. WriteUnfinishedWriteCopy takes the first folder that can be made private, writes a small
 * record naming the database and then the copy. A copy with a readable record therefore counts as
 * one of an unfinished write. RemoveFinishedWriteCopy and ForgetUnfinishedWrite drop the record
 * once the write is over. UnfinishedWriteCopiesOf finds marked copies again by their database,
 * newest first, and RecoveryFiles lists the unmarked files. SweepRecoveryLeftovers removes old
 * temporary files and records whose copy is gone.
 */
#include "database/Recovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

#include <cerrno>
#include <unistd.h>

namespace Database {
namespace {

// The time goes between the database's base name and its suffixes in a recovery file's name.
const QString Stamp = QStringLiteral("yyyyMMdd-HHmmss");

// The record beside the copy of an unfinished write in place: ".<copy's name>.unfinished-write",
// holding its first line and the path of the database the copy is of. A recovery file's own name
// never starts with a dot, so no record is ever taken for one.
const QString RecordEnding = QStringLiteral(".unfinished-write");
// On reading, a record must start with exactly these bytes.
const QByteArray RecordHeading = "Korvanlet: copy of a database written in place\n";

// A temporary file untouched for this long belongs to no write still running.
constexpr qint64 LeftoverAgeSeconds = 10 * 60;

// The name of a recovery file of the database without its time: what comes before and after it.
struct NameParts {
    QString base;
    QString suffix;
};

NameParts nameParts(const QString &databasePath)
{
    const QFileInfo database(databasePath);
    const QString suffix = database.completeSuffix();
    // baseName stops at the first dot and completeSuffix follows it: "notes.backup.db" gives
    // "notes" and ".backup.db", so the time goes before every dot.
    return {database.baseName(), suffix.isEmpty() ? QString() : u'.' + suffix};
}

QString recordPath(const QString &copy)
{
    const QFileInfo file(copy);
    // The record sits in the copy's folder, hidden by its leading dot.
    return file.absolutePath() + QStringLiteral("/.") + file.fileName() + RecordEnding;
}

// A regular file of this user, not a link: the only kind the recovery folders' sweeps remove.
bool ownRegularFile(const QFileInfo &file)
{
    return file.isFile() && !file.isSymLink() && file.ownerId() == ::getuid();
}

// The database a record names; empty when path holds no record.
QString recordedDatabase(const QString &path)
{
    QFile file;
    // A file that cannot be opened or is over 64 KiB counts as holding no record.
    if (!api::OpenRegularFile(file, path) || file.size() > 64 * 1024)
        return QString();
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith(RecordHeading) || !bytes.endsWith('\n'))
        return QString();
    // The database path is the bytes between the heading and the final newline.
    return QString::fromUtf8(bytes.mid(RecordHeading.size(), bytes.size() - RecordHeading.size() - 1));
}

bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    // Cleaned absolute paths are compared first. Canonical paths then resolve links; an empty
    // canonical path, as for a missing file, never matches.
    if (QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath()))
        return true;
    const QString canonical = first.canonicalFilePath();
    return !canonical.isEmpty() && canonical == second.canonicalFilePath();
}

// Why folder could not be made a private recovery folder.
QString folderReason(const QString &folder, int error)
{
    const QFileInfo info(folder);
    // A path taken by something other than a folder gives ENOTDIR; otherwise the given errno, or
    // EACCES when it is 0.
    if (info.exists() && !info.isDir())
        return qt_error_string(ENOTDIR);
    return qt_error_string(error != 0 ? error : EACCES);
}

// The copies in the recovery folders that have a record, with the database each is of.
struct MarkedCopy {
    QString copy;
    QString database;
};

QList<MarkedCopy> markedCopies()
{
    QList<MarkedCopy> found;
    for (const QString &folder : RecoveryFolders()) {
        const QFileInfoList entries = QDir(folder).entryInfoList({u'*' + RecordEnding}, QDir::Files | QDir::Hidden);
        for (const QFileInfo &entry : entries) {
            const QString name = entry.fileName();
            // The name must be a dot, at least one character and the ending.
            if (!name.startsWith(u'.') || name.size() <= RecordEnding.size() + 1)
                continue;
            // The copy's name is what lies between the leading dot and the ending.
            const QString copy = folder + u'/' + name.mid(1, name.size() - 1 - RecordEnding.size());
            const QString database = recordedDatabase(entry.absoluteFilePath());
            // A record that holds no path, or whose copy is not a file, is left out.
            if (!database.isEmpty() && QFileInfo(copy).isFile())
                found.append({copy, database});
        }
    }
    return found;
}

} // namespace

QStringList RecoveryFolders()
{
    QStringList folders;
    const std::pair<QStandardPaths::StandardLocation, QString> places[] = {
        {QStandardPaths::GenericDataLocation, QStringLiteral("/Korvanlet/recovery")},
        {QStandardPaths::GenericCacheLocation, QStringLiteral("/Korvanlet/recovery")},
        {QStandardPaths::RuntimeLocation, QStringLiteral("/Korvanlet-recovery")},
    };
    for (const auto &[location, leaf] : places) {
        // Without XDG_RUNTIME_DIR the session names no runtime folder; the stand-in that Qt
        // would make under /tmp is not tried.
        if (location == QStandardPaths::RuntimeLocation && !qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
            continue;
        const QString base = QStandardPaths::writableLocation(location);
        // When two locations give the same folder, it is listed once.
        if (!base.isEmpty() && !folders.contains(base + leaf))
            folders.append(base + leaf);
    }
    return folders;
}

bool PrepareRecoveryFolder(const QString &folder)
{
    // The permissions are then set to read, write and search for the owner only.
    return api::MakePrivateFolder(folder)
           && QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString FreeRecoveryPath(const QString &folder, const QString &databasePath, const QDateTime &now)
{
    const NameParts parts = nameParts(databasePath);
    const QString name = parts.base + u'-' + now.toString(Stamp) + parts.suffix;
    QString path = folder + u'/' + name;
    const auto taken = [](const QString &candidate) {
        // A name is taken when the copy or its record exists, or when either is a link, even a
        // dangling one.
        return QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink()
               || QFileInfo(recordPath(candidate)).isSymLink() || QFileInfo::exists(recordPath(candidate));
    };
    for (int n = 2; taken(path); ++n)
        path = folder + u'/' + QString::number(n) + u'-' + name;
    return path;
}

RecoveryWrite WriteUnfinishedWriteCopy(const QString &databasePath, const QByteArray &bytes)
{
    // The cleaned absolute path lets sameFile match the database later from any working folder.
    const QByteArray record = RecordHeading + QDir::cleanPath(QFileInfo(databasePath).absoluteFilePath()).toUtf8() + '\n';
    RecoveryWrite written;
    for (const QString &folder : RecoveryFolders()) {
        written.folder = folder;
        // Cleared so that folderReason sees only an error from this folder's preparation.
        errno = 0;
        if (!PrepareRecoveryFolder(folder)) {
            written.reason = folderReason(folder, errno);
            continue;
        }
        const QString path = FreeRecoveryPath(folder, databasePath, QDateTime::currentDateTime());
        // The record is written before the copy. If the copy is never written, the record has no
        // copy: markedCopies skips it and the sweep removes it.
        api::WriteResult result = api::WriteFileSafely(recordPath(path), record);
        if (result) {
            result = api::WriteFileSafely(path, bytes);
            if (result) {
                written.path = path;
                written.reason.clear();
                return written;
            }
            // The copy failed, so its record goes and the next folder is tried.
            QFile::remove(recordPath(path));
        }
        // The reason, like folder, describes the last folder tried when none succeeds.
        written.reason = result.reason;
    }
    return written;
}

void RemoveFinishedWriteCopy(const QString &copy)
{
    // The record is removed only once the copy is gone, so a copy that could not be removed stays
    // marked.
    if (QFile::remove(copy) || !QFileInfo::exists(copy))
        QFile::remove(recordPath(copy));
}

void ForgetUnfinishedWrite(const QString &copy)
{
    // The copy stays but is no longer marked, so RecoveryFiles lists it.
    QFile::remove(recordPath(copy));
}

bool IsUnfinishedWriteCopy(const QString &copy)
{
    return QFileInfo(copy).isFile() && !recordedDatabase(recordPath(copy)).isEmpty();
}

QStringList UnfinishedWriteCopiesOf(const QString &databasePath)
{
    QList<QFileInfo> copies;
    if (databasePath.isEmpty())
        return {};
    for (const MarkedCopy &marked : markedCopies()) {
        if (sameFile(marked.database, databasePath))
            copies.append(QFileInfo(marked.copy));
    }
    // The newest copy comes first; copies with equal times keep their folder order.
    std::stable_sort(copies.begin(), copies.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() > b.lastModified();
    });
    QStringList paths;
    for (const QFileInfo &copy : copies)
        paths.append(copy.absoluteFilePath());
    return paths;
}

QStringList RecoveryFiles()
{
    QStringList files;
    for (const QString &folder : RecoveryFolders()) {
        for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
            // Temporary files and copies of unfinished writes are not listed.
            if (api::IsTemporaryFileName(file.fileName()) || IsUnfinishedWriteCopy(file.absoluteFilePath()))
                continue;
            files.append(file.absoluteFilePath());
        }
    }
    return files;
}

void SweepRecoveryLeftovers()
{
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString &folder : RecoveryFolders()) {
        // Hidden and System let dot-named records and other entries show up for the checks below.
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo &entry : entries) {
            if (!ownRegularFile(entry))
                continue;
            const QString name = entry.fileName();
            if (api::IsTemporaryFileName(name)) {
                // A temporary file is removed after ten minutes without change.
                if (entry.lastModified().secsTo(now) >= LeftoverAgeSeconds)
                    QFile::remove(entry.absoluteFilePath());
            } else if (name.startsWith(u'.') && name.endsWith(RecordEnding) && name.size() > RecordEnding.size() + 1) {
                const QString copy = folder + u'/' + name.mid(1, name.size() - 1 - RecordEnding.size());
                // A record whose copy neither exists nor is a link is removed.
                if (!QFileInfo::exists(copy) && !QFileInfo(copy).isSymLink())
                    QFile::remove(entry.absoluteFilePath());
            }
        }
    }
}

} // namespace Database
