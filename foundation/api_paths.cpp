/*
 * Splits file names, finds the program's folders and writes and reads files with care. Name
 * splitting works on the last PathSeparator and the last dot. CompactPath shortens paths in the
 * documents and desktop folders for display, and FriendlyPath expands them back. WriteFileSafely
 * writes a temporary file beside the target, syncs it, renames it over the target and syncs the
 * folder, then removes the leftovers that LeftoverTemporaryFiles and IsTemporaryFileName recognise
 * by their shared name mark. Reads go through OpenRegularFile, which accepts only a regular file,
 * and ReadBoundedFile, which caps the size.
 */
#include "foundation/api_paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace api {

QString ProgramFolder()
{
    // A non-empty KORVANLET_PROGRAM_DIR replaces the executable's folder.
    const QString overridden = qEnvironmentVariable("KORVANLET_PROGRAM_DIR");
    if (!overridden.isEmpty())
        return overridden;
    return QCoreApplication::applicationDirPath();
}

QString GetFileNamePart(QStringView path)
{
    // With no separator the index is -1, so mid(0) gives the whole path as the name.
    const qsizetype cut = path.lastIndexOf(PathSeparator);
    return path.mid(cut + 1).toString();
}

QString GetFolderPart(QStringView path)
{
    const qsizetype cut = path.lastIndexOf(PathSeparator);
    // With no separator the folder is empty; "/a" also gives an empty folder, as the cut is at 0.
    return cut < 0 ? QString() : path.left(cut).toString();
}

QString GetBaseName(QStringView path)
{
    const QString name = GetFileNamePart(path);
    // Only the last dot counts: "a.tar.gz" gives "a.tar", and ".profile" gives an empty name.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

bool PathExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

QString GetDesktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString GetDocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString GetDataFolder(QString &fallback, const QString &name)
{
    // Without a name, the executable's file name is used; GetBaseName later cuts any extension.
    const QString programName =
        name.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName() : name;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // fallback is filled in place, so the caller sees the program folder even when the data folder
    // is made.
    if (fallback.isEmpty())
        fallback = ProgramFolder();
    if (base.isEmpty())
        return fallback;
    const QString folder = base + PathSeparator + GetBaseName(programName);
    // The folder is the config location joined with the base name; when it cannot be made,
    // fallback is returned.
    return MakePrivateFolder(folder) ? folder : fallback;
}

bool MakePrivateFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QFileInfo info(folder);
    // An existing folder is accepted with whatever rights it has.
    if (info.isDir())
        return true;
    if (info.exists())
        return false;
    const QString parent = info.absolutePath();
    // Parents are made first, by recursion. The root is its own parent, so the recursion stops
    // there with failure rather than running on.
    if (parent == info.absoluteFilePath() || !MakePrivateFolder(parent))
        return false;
    // Each folder made here, parents included, gets owner-only rights.
    return QDir().mkdir(info.absoluteFilePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

DisplayFolders systemDisplayFolders()
{
    return {GetDocumentsFolder(), GetDesktopFolder()};
}

QString CompactPath(QStringView path, bool shorten, const DisplayFolders &folders)
{
    const QString trimmed = path.trimmed().toString();
    const QString folder = GetFolderPart(trimmed);
    // Example: with documents "/home/u/Documents", "/home/u/Documents/a.txt" becomes
    // "Documents/a.txt". Only files directly in the folder match.
    for (const QString &special : {folders.documents, folders.desktop}) {
        if (!special.isEmpty() && folder == special)
            return GetFileNamePart(special) + PathSeparator + GetFileNamePart(trimmed);
    }
    if (shorten) {
        const QStringList parts = trimmed.split(PathSeparator);
        // Example: parts a, b, c, d and e give a, "...", d and e joined by the separator; fewer
        // than four parts stay whole.
        if (parts.size() >= 4)
            return parts.first() + PathSeparator + QStringLiteral("...") + PathSeparator + parts[parts.size() - 2]
                   + PathSeparator + parts.last();
    }
    return trimmed;
}

QString FriendlyPath(QStringView path, const DisplayFolders &folders)
{
    const QString trimmed = path.trimmed().toString();
    const QString folder = GetFolderPart(trimmed);
    for (const QString &special : {folders.documents, folders.desktop}) {
        // A folder part equal to the last name of documents or desktop is expanded to that full
        // folder, undoing CompactPath.
        if (!special.isEmpty() && folder == GetFileNamePart(special))
            return special + PathSeparator + GetFileNamePart(trimmed);
    }
    return trimmed;
}

namespace {

// After a rename the new name lives in the folder's entries: syncing the folder makes the rename
// itself survive a power loss. Best effort: some file systems cannot sync a folder, and the file
// has been replaced by then either way.
void syncFolder(const QString &folder)
{
    // O_DIRECTORY makes the open fail when the path is not a folder.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    static_cast<void>(::fsync(fd));
    ::close(fd);
}

// Marks the temporary file of a write: "<file>.korvanlet-" and six random letters or digits.
constexpr char TemporaryMark[] = ".korvanlet-";
constexpr qsizetype TemporaryRandomLength = 6;

// The file a write replaces: the target of a symbolic link (the link stays), else the path.
QString replacedFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString target = info.canonicalFilePath();
    // A dangling link has no canonical path; its target text is used, so the write creates the
    // file the link points at.
    return target.isEmpty() ? info.symLinkTarget() : target;
}

} // namespace

QString WithReason(const QString &message, const QString &reason)
{
    // Example: "Cannot save" and "No space" give "Cannot save (No space)".
    return reason.isEmpty() ? message : message + QStringLiteral(" (") + reason + QLatin1Char(')');
}

QString IrregularFileReason(const QString &path)
{
    const QFileInfo info(path);
    // A missing path gives no reason, so a write may create it.
    if (!info.exists() || info.isFile())
        return QString();
    return info.isDir() ? qt_error_string(EISDIR) : QStringLiteral("Not a regular file");
}

WriteResult WriteFileSafely(const QString &path, const QByteArray &bytes, const std::function<bool()> &beforeReplace,
                            FileMode mode)
{
    const auto failed = [](const QString &reason) { return WriteResult{false, reason}; };
    const auto systemError = [&failed] { return failed(qt_error_string(errno)); };
    // Resolved first, so the check, the temporary file and the rename all act on a link's target
    // and the link stays.
    const QString target = replacedFile(path);
    const QFileInfo old(target);
    // Only a regular file is ever replaced, never a folder, a FIFO or a device.
    if (const QString irregular = IrregularFileReason(target); !irregular.isEmpty())
        return failed(irregular);
    // KeepExisting keeps an existing file's rights; a new file, or the other mode, gets owner read
    // and write.
    const QFileDevice::Permissions rights = mode == FileMode::KeepExisting && old.exists()
                                                ? old.permissions()
                                                : QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Created owner-only; removed again by its destructor unless it replaced the target.
    QTemporaryFile file(target + QLatin1String(TemporaryMark) + QStringLiteral("XXXXXX"));
    if (!file.open())
        return failed(file.errorString());
    // Rights are set before any data is written.
    if (!file.setPermissions(rights))
        return failed(file.errorString());
    // Written straight to the descriptor, so that a short write keeps the system's reason.
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(file.handle(), bytes.constData() + done, size_t(bytes.size() - done));
        // An interrupted write is retried; a zero or negative result stops with errno's text.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return systemError();
        done += n;
    }
    // The data reaches the disk before the rename puts it under the target's name.
    if (::fsync(file.handle()) != 0)
        return systemError();
    // A false from the callback abandons the write with an empty reason; the target is untouched
    // and the temporary file is removed with its object.
    if (beforeReplace && !beforeReplace())
        return failed(QString());
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return systemError();
    // After the rename the temporary name is gone; this stops the destructor from acting on it.
    file.setAutoRemove(false);
    syncFolder(old.absolutePath());
    // What earlier runs killed in the middle of a write left beside this file.
    for (const QString &leftover : LeftoverTemporaryFiles(target))
        QFile::remove(leftover);
    return WriteResult{true, QString()};
}

QStringList LeftoverTemporaryFiles(const QString &path)
{
    const QFileInfo target(replacedFile(path));
    // Example: target "notes.txt" gives the prefix "notes.txt.korvanlet-".
    const QString prefix = target.fileName() + QLatin1String(TemporaryMark);
    QStringList found;
    const QFileInfoList entries = target.absoluteDir().entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        // Only regular files owned by the current user, not links, with the exact mark and tail
        // count as leftovers; anything else is left alone.
        if (!name.startsWith(prefix) || !IsTemporaryFileName(name) || entry.isSymLink() || !entry.isFile()
            || entry.ownerId() != ::getuid())
            continue;
        found.append(entry.absoluteFilePath());
    }
    return found;
}

bool IsTemporaryFileName(QStringView name)
{
    // mark is where ".korvanlet-" must begin: length minus 6 minus 11. "a.korvanlet-Ab12Cd" has 18
    // characters, so mark is 1; mark < 1 means no name before the mark.
    const qsizetype mark = name.size() - TemporaryRandomLength - qsizetype(sizeof(TemporaryMark) - 1);
    if (mark < 1 || name.mid(mark, sizeof(TemporaryMark) - 1) != QLatin1String(TemporaryMark))
        return false;
    const QStringView random = name.mid(name.size() - TemporaryRandomLength);
    // Only ASCII letters and digits are accepted in the tail.
    return std::all_of(random.begin(), random.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    });
}

bool OpenRegularFile(QFile &file, const QString &path)
{
    // Closed first, so every failure leaves the file closed.
    file.close();
    if (path.isEmpty())
        return false;
    // Without O_NONBLOCK, opening a FIFO waits for a writer; the type is then checked on the
    // descriptor itself, so nothing can swap the file in between.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    // The flags are read so that blocking mode can be restored after the type check.
    const int flags = ::fcntl(fd, F_GETFL);
    // On any failure the descriptor is closed here; on success the QFile owns it through
    // AutoCloseHandle.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0
        || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

std::optional<QByteArray> ReadBoundedFile(const QString &path, qint64 maxBytes)
{
    QFile file;
    // The size is checked before reading; the read below enforces the bound again.
    if (!OpenRegularFile(file, path) || file.size() > maxBytes)
        return std::nullopt;
    // A file that grows after the check is still read no further than one byte past the bound.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > maxBytes)
        return std::nullopt;
    return bytes;
}

QString ReadUnicodeFile(const QString &path)
{
    // A missing, irregular or oversized file gives empty text. Two bytes make one little-endian
    // character, and an odd last byte is dropped.
    const QByteArray bytes = ReadBoundedFile(path, MaxProgramFileBytes).value_or(QByteArray());
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype k = 0; k < text.size(); ++k)
        text[k] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * k));
    // A leading byte-order mark is removed.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QString FormatFileSize(const QString &path, const QLocale &locale)
{
    const qint64 size = QFileInfo(path).size();
    // Below 1024 the exact count is shown, such as "512 B".
    if (size < 1024)
        return QString::number(size) + QStringLiteral(" B");
    // Example: 1536 bytes scale to 1.5 and give "1.5 KB"; 1048576 gives "1 MB".
    const bool kilo = size < 1048576;
    const double scaled = static_cast<double>(size) / (kilo ? 1024.0 : 1048576.0);
    // nearbyint rounds half to even under the default rounding mode.
    const double rounded = std::nearbyint(scaled * 100.0) / 100.0;
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    // FloatingPointShortest drops trailing zeros, so 2.50 shows as "2.5".
    return plain.toString(rounded, 'f', QLocale::FloatingPointShortest) + (kilo ? QStringLiteral(" KB") : QStringLiteral(" MB"));
}

qint32 MachineSerial()
{
    // Without a machine id the serial is 0.
    const QByteArray id = QSysInfo::machineUniqueId();
    if (id.isEmpty())
        return 0;
    const QByteArray digest = QCryptographicHash::hash(id, QCryptographicHash::Sha256);
    // The first four digest bytes, read little-endian; the same machine id always gives the same
    // value.
    return qFromLittleEndian<qint32>(digest.constData());
}

QString NewGUID()
{
    // Id128 gives 32 hex digits without braces or hyphens, upper-cased here.
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

} // namespace api
