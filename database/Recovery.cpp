#include "database/Recovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <unistd.h>

namespace Database {
namespace {

const QString Stamp = QStringLiteral("yyyyMMdd-HHmmss");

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
    return {database.baseName(), suffix.isEmpty() ? QString() : u'.' + suffix};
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
        if (!base.isEmpty() && !folders.contains(base + leaf))
            folders.append(base + leaf);
    }
    return folders;
}

bool PrepareRecoveryFolder(const QString &folder)
{
    return api::MakePrivateFolder(folder)
           && QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString FreeRecoveryPath(const QString &folder, const QString &databasePath, const QDateTime &now)
{
    const NameParts parts = nameParts(databasePath);
    const QString name = parts.base + u'-' + now.toString(Stamp) + parts.suffix;
    QString path = folder + u'/' + name;
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = folder + u'/' + QString::number(n) + u'-' + name;
    return path;
}

RecoveryWrite WriteRecoveryBytes(const QString &databasePath, const QByteArray &bytes)
{
    RecoveryWrite written;
    for (const QString &folder : RecoveryFolders()) {
        if (!PrepareRecoveryFolder(folder))
            continue;
        const QString path = FreeRecoveryPath(folder, databasePath, QDateTime::currentDateTime());
        const api::WriteResult result = api::WriteFileSafely(path, bytes);
        if (result) {
            written.path = path;
            written.reason.clear();
            return written;
        }
        written.reason = result.reason;
    }
    return written;
}

QStringList RecoveryFiles()
{
    QStringList files;
    for (const QString &folder : RecoveryFolders()) {
        for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
            if (!api::IsTemporaryFileName(file.fileName()))
                files.append(file.absoluteFilePath());
        }
    }
    return files;
}

void SweepRecoveryLeftovers()
{
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString &folder : RecoveryFolders()) {
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo &entry : entries) {
            if (entry.isFile() && !entry.isSymLink() && entry.ownerId() == ::getuid()
                && api::IsTemporaryFileName(entry.fileName()) && entry.lastModified().secsTo(now) >= LeftoverAgeSeconds)
                QFile::remove(entry.absoluteFilePath());
        }
    }
}

QStringList RecoveryCopiesOf(const QString &databasePath)
{
    const NameParts parts = nameParts(databasePath);
    const QRegularExpression copyName(QStringLiteral("^(\\d+-)?") + QRegularExpression::escape(parts.base)
                                      + QStringLiteral("-\\d{8}-\\d{6}") + QRegularExpression::escape(parts.suffix)
                                      + u'$');
    QStringList copies;
    for (const QString &file : RecoveryFiles()) {
        if (copyName.match(QFileInfo(file).fileName()).hasMatch())
            copies.append(file);
    }
    return copies;
}

} // namespace Database
