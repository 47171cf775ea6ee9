#pragma once

#include <functional>
#include <optional>

#include <QFile>
#include <QStringList>
#include <QLocale>
#include <QString>
#include <QStringView>

// Paths, folders and files. Paths use "/" as separator; nothing here normalises case or
// resolves relative paths.
namespace api {

inline constexpr QChar PathSeparator = u'/';

// Folder of the program and its data files (language, templates, help, skins, sound):
// KORVANLET_PROGRAM_DIR when set, else the folder of the executable.
[[nodiscard]] QString ProgramFolder();

// Split at every separator: the last part; the text before the last separator (empty without
// one); the last part without its last extension ("a.b.c" gives "a.b").
[[nodiscard]] QString GetFileNamePart(QStringView path);
[[nodiscard]] QString GetFolderPart(QStringView path);
[[nodiscard]] QString GetBaseName(QStringView path);

// True when a file or folder of that name exists (a folder also with a trailing separator).
// No wildcard matching.
[[nodiscard]] bool PathExists(const QString &path);

// The user's desktop and documents folders, or empty.
[[nodiscard]] QString GetDesktopFolder();
[[nodiscard]] QString GetDocumentsFolder();

// Creates folder and every missing folder above it, each new one owner-only (0700). True when
// folder is a folder afterwards; folders that existed keep their rights.
[[nodiscard]] bool MakePrivateFolder(const QString &folder);

// The per-user data folder <config>/<base name of name>, created 0700 when missing; name defaults
// to the program's file name. When the config location is unknown or the folder cannot be
// created, the fallback is returned; an empty fallback is first set to the program folder.
[[nodiscard]] QString GetDataFolder(QString &fallback, const QString &name = {});

// The two folders whose files CompactPath shows by the folder's last name.
struct DisplayFolders {
    QString documents;
    QString desktop;
};
[[nodiscard]] DisplayFolders systemDisplayFolders();

// Display form of a path: "<folder name>/file" for a file directly in the documents or desktop
// folder; with shorten and at least four parts "part0/.../second-to-last/last"; else the path
// trimmed of blanks.
[[nodiscard]] QString CompactPath(QStringView path, bool shorten,
                                  const DisplayFolders &folders = systemDisplayFolders());

// Inverse of the documents/desktop forms of CompactPath (names compared exactly).
[[nodiscard]] QString FriendlyPath(QStringView path,
                                   const DisplayFolders &folders = systemDisplayFolders());

// Outcome of a file write: on failure, the operating system's reason ("No space left on device").
struct WriteResult {
    bool ok = false;
    QString reason;
    // A failure of the cipher library that kept an encrypted file from being written: its
    // message for the user.
    QString cipherError{};
    explicit operator bool() const { return ok; }
};

// A failure message followed by the system's reason, when there is one.
[[nodiscard]] QString WithReason(const QString &message, const QString &reason);

// Access rights of a file written by WriteFileSafely: readable and writable by its owner only,
// or, for a file that already exists, the rights it had (a new file is still owner-only).
enum class FileMode { Private, KeepExisting };

// Why path cannot be written over as a file: it names a folder, a FIFO, a device or a socket.
// Empty for a regular file (a link to one included) and for a path that names nothing.
[[nodiscard]] QString IrregularFileReason(const QString &path);

// Replaces a file's contents without risk to the old ones: the bytes go to a temporary file
// beside it ("<file>.korvanlet-XXXXXX"), are flushed and synced, the temporary file is renamed
// over the old one and the folder is synced, so that the rename too is on disk. A symbolic link
// is followed: the file it names is replaced. Only a regular file is ever replaced. After a
// success the temporary files of earlier, interrupted writes of the same file are removed.
// beforeReplace, when given, runs once the new bytes are safely on disk and can still cancel.
// On any failure the old file is left as it was and no temporary file stays.
[[nodiscard]] WriteResult WriteFileSafely(const QString &path, const QByteArray &bytes,
                                          const std::function<bool()> &beforeReplace = {},
                                          FileMode mode = FileMode::Private);

// The temporary files that writes of path by WriteFileSafely left when their process was killed:
// regular files of this user named exactly "<file>.korvanlet-" and six letters or digits.
[[nodiscard]] QStringList LeftoverTemporaryFiles(const QString &path);

// True when name is that of a temporary file of WriteFileSafely: "<file>.korvanlet-" and six
// letters or digits.
[[nodiscard]] bool IsTemporaryFileName(QStringView name);

// Opens path for reading when it names a regular file (a link to one included). A FIFO, a device,
// a socket or a folder is refused without waiting for a writer or a device. False, file closed,
// when refused or unreadable.
[[nodiscard]] bool OpenRegularFile(QFile &file, const QString &path);

// The largest settings, language or templates file that is read: far beyond any the program writes
// or ships (tens of kilobytes). A larger one is taken for damaged without being read.
inline constexpr qint64 MaxProgramFileBytes = 16 * 1024 * 1024;

// The whole of a regular file of at most maxBytes; nothing when it is larger, unreadable or not a
// regular file. The size is checked before anything is read.
[[nodiscard]] std::optional<QByteArray> ReadBoundedFile(const QString &path, qint64 maxBytes);

// A file's bytes as UTF-16LE text, a leading byte-order mark dropped; empty when unreadable, not
// a regular file or larger than MaxProgramFileBytes.
[[nodiscard]] QString ReadUnicodeFile(const QString &path);

// The file's size for display: "<n> B" below 1024, else KB below 2^20, else MB, rounded to two
// decimals (half to even) and written with the locale's decimal point, without trailing zeros.
[[nodiscard]] QString FormatFileSize(const QString &path, const QLocale &locale = QLocale());

// A stable signed 32-bit value identifying this machine (0 when the system gives no id).
[[nodiscard]] qint32 MachineSerial();

// A new GUID as 32 upper-case hexadecimal digits without braces or dashes.
[[nodiscard]] QString NewGUID();

} // namespace api
